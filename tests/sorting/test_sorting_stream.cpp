// A record file read as a stream of rows (as velor-cli stats and sort read it) gives what
// the same file read into a table gives: the same outcome, the same rows with the same
// stored texts, and the same statistics and lot, for good files and bad ones alike.
#include "ReadingStatistics.h"
#include "RecordFileReader.h"
#include "RecordFileWriter.h"
#include "RecordRowSink.h"
#include "RecordTable.h"
#include "RowReader.h"
#include "SortingLot.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using Outcome = RecordLoadResult::Outcome;
// One encoding is used for the table, the stream and the XML writer, so both reading paths decode
// the same bytes alike.
constexpr auto utf8 = QStringConverter::Utf8;

// One row as a table stores it, without its time stamp (a stream keeps none).
struct StoredRow {
    // Empty when the row carries no number, so a missing number differs from every value.
    std::optional<std::int32_t> number;
    std::array<std::optional<QString>, recordFieldCount - 2> texts; // aMMode … aFreq

    // Rows compare field by field, so one EXPECT_EQ checks a whole list of rows.
    bool operator==(const StoredRow&) const = default;
};

// Maps the table's null text id to nullopt and any other id to its pooled string. The two paths
// use different pools, so only texts are compared, never ids, and an absent field differs from one
// stored empty.
std::optional<QString> poolText(const RecordTable& pool, RecordTable::TextId id) {
    return id == RecordTable::nullText ? std::nullopt : std::optional<QString>(pool.poolText(id));
}

// Nine tab-separated column names ending in CR LF, as the text form begins.
const QByteArray textHeader = "NO\tTime\tMMode\tMValue\tMUnit\tSMode\tSValue\tSUnit\tFreq\r\n";

// Writes rows in the program's own XML form, the form the XML fast path reads. Each row supplies
// mode, value, unit, secondary mode and secondary value, with a fixed time, a blank secondary unit
// and 1KHz.
QByteArray ownXml(const std::vector<std::array<const char*, 6>>& rows) {
    RecordTable table(utf8);
    for (const auto& r : rows) {
        RecordValues v;
        v.aNO = table.rowCount() + 1;
        v.texts = {QStringLiteral("2026-12-13 10:00:00"), QString::fromUtf8(r[0]),
                   QString::fromUtf8(r[1]), QString::fromUtf8(r[2]), QString::fromUtf8(r[3]),
                   QString::fromUtf8(r[4]), QString(), QStringLiteral("1KHz")};
        table.append(v);
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    writeRecordXml(table, &out, utf8);
    return out.data();
}

// Parts around 100 nF with OPEN, OL and "-" between them, values with either separator,
// and one value text with two units.
const std::vector<std::array<const char*, 6>> lotRows = {
    {"Cs", "OPEN", "", "", ""},          {"Cs", "93.00", "nF", "D", "0.005"},
    {"Cs", "100.50", "nF", "D", "0,005"}, {"Cs", "100,50", "nF", "D", "0.005"},
    {"Cs", "100.50", "nF", "D", "0.005"}, {"Cs", "OL", "", "", ""},
    {"Cs", "101,00", "nF", "D", "0.004"}, {"Cs", "101.00", "nF", "D", "0.004"},
    {"Cs", "101.", "nF", "D", "0.004"},   {"Cs", "-", "", "", ""},
    {"Lp", "4,700", "mH", "Q", "12.5"},   {"Lp", "4.700", "mH", "Q", "12.5"},
    {"Lp", "4.70", "mH", "Q", "12,5"},    {"Lp", "4.700", "uH", "Q", "12.5"},
    {"Rs", "1.0000", "KOhm", "θ", "-1.5"},
};

// The lot in the text form: the header, then one line per row numbered from 1, nine fields each,
// ended with the given line end.
QByteArray lotText(const char* lineEnd) {
    QByteArray bytes = textHeader;
    int n = 0;
    for (const auto& r : lotRows) {
        bytes += QByteArray::number(++n) + "\t2026-12-13 10:00:00\t" + r[0] + '\t' + r[1] + '\t' +
                 r[2] + '\t' + r[3] + '\t' + r[4] + "\t\t1KHz" + lineEnd;
    }
    return bytes;
}

// One file to read. outcome and rows are what reading it into a table must give.
struct Fixture {
    const char* name;
    RecordFileFormat format;
    QByteArray bytes;
    Outcome outcome;
    int rows;
    bool startsOver; // the XML fast path gives way to the general reader
};

// Lets googletest name the fixture in messages instead of printing its bytes.
void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.name;
}

// Inserts before the first occurrence of the marker, for example a row before </ROWDATA>.
QByteArray withRowBefore(QByteArray xml, const QByteArray& marker, const QByteArray& insert) {
    return xml.insert(xml.indexOf(marker), insert);
}

std::vector<Fixture> fixtures() {
    const QByteArray xml = ownXml(lotRows);
    const int n = static_cast<int>(lotRows.size());
    // The fifth row written in a form the fast path does not know (blanks before "/>").
    QByteArray foreign = xml;
    // Two blanks before the fifth row's "/>" keep the row well-formed XML, but outside the fast
    // path's form.
    const qsizetype fifth = foreign.indexOf("aNO=\"5\"");
    foreign.insert(foreign.indexOf("/>", fifth), "  ");
    // A value longer than the 20 characters a field keeps: stored cut, it is a number.
    const QByteArray longValue =
        textHeader + "1\t\tCs\t100.000000000000000000001\tnF\tD\t0.005\t\t1KHz\r\n";
    // Text files load whatever their line ends, and short rows load too. A row without a number,
    // or with a tenth field, stops the reading as Damaged and keeps only the rows before it. A NUL
    // ends the text with Loaded. Any XML outside the own form makes the stream start over.
    return {
        {"text, CR LF", RecordFileFormat::Text, lotText("\r\n"), Outcome::Loaded, n, false},
        {"text, LF, no line end at the end", RecordFileFormat::Text,
         lotText("\n").chopped(1), Outcome::Loaded, n, false},
        {"text, CR", RecordFileFormat::Text, lotText("\r"), Outcome::Loaded, n, false},
        {"text, short rows", RecordFileFormat::Text,
         textHeader + "1\t\tCs\t12.5\tnF\n2\t\tCs\n3\n", Outcome::Loaded, 3, false},
        {"text, a row of no number third", RecordFileFormat::Text,
         textHeader + "1\t\tCs\t1.0\tnF\n2\t\tCs\t2.0\tnF\nx\t\tCs\t3.0\tnF\n4\t\tCs\t4\tnF\n",
         Outcome::Damaged, 2, false},
        {"text, a tenth piece", RecordFileFormat::Text,
         textHeader + "1\t\tCs\t1.0\tnF\n2\t\tCs\t2\tnF\t\t\t\t\t\t\n", Outcome::Damaged, 1, false},
        {"text, invalid UTF-8 in a mode", RecordFileFormat::Text,
         textHeader + "1\t\tC\xff\t1.0\tnF\n2\t\tCs\t2.0\tnF\n", Outcome::Loaded, 2, false},
        {"text, a NUL ends it", RecordFileFormat::Text,
         textHeader + "1\t\tCs\t1.0\tnF\n2\t\tCs\t2.0\tnF\n\0003\t\tCs\t3\tnF\n",
         Outcome::Loaded, 2, false},
        {"text, a value cut to 20 characters", RecordFileFormat::Text, longValue,
         Outcome::Loaded, 1, false},
        {"empty text", RecordFileFormat::Text, QByteArray(), Outcome::Damaged, 0, false},
        {"XML, the program's own form", RecordFileFormat::Xml, xml, Outcome::Loaded, n, false},
        {"XML, a row in another form", RecordFileFormat::Xml, foreign, Outcome::Loaded, n, true},
        {"XML, cut short", RecordFileFormat::Xml, xml.left(xml.indexOf("aNO=\"7\"")),
         Outcome::Damaged, 6, true},
        {"XML, a row of no number", RecordFileFormat::Xml,
         withRowBefore(xml, "</ROWDATA>", "<ROW RowState=\"4\" aNO=\"x\" aMMode=\"Cs\"/>"),
         Outcome::Damaged, n, true},
        {"XML, invalid UTF-8 in a value", RecordFileFormat::Xml,
         withRowBefore(xml, "</ROWDATA>", "<ROW RowState=\"4\" aNO=\"99\" aMValue=\"1\xff\"/>"),
         Outcome::Damaged, n, true},
    };
}

// The file read into a table: its rows, statistics and lot.
struct Read {
    // startedOver counts the start-over calls. The lot is emplaced with the same setup on both
    // paths.
    RecordLoadResult result;
    std::vector<StoredRow> rows;
    ReadingStatistics stats;
    std::optional<SortingLot> lot;
    int startedOver = 0;
};

// Settle 2 and a secondary limit of 0.0045 mean that the 100.50 nF part with D 0.005 goes to AUX,
// while the 101 nF part with D 0.004, at +1 %, goes to the first bin.
SortSetup setup100nF() {
    SortSetupTexts texts;
    texts.nominal = QStringLiteral("100nF");
    texts.tolerances = QStringLiteral("1,2,5");
    texts.secondaryMax = QStringLiteral("0.0045");
    texts.settle = QStringLiteral("2");
    QString error;
    return *parseSortSetup(texts, &error);
}

// Reads the whole file into a table, then walks its rows, storing each one and feeding the
// statistics and the lot through sortRowOf.
Read readIntoTable(const Fixture& f) {
    Read r;
    r.lot.emplace(setup100nF());
    RecordTable table(utf8);
    RecordReadOptions options;
    options.encoding = utf8;
    r.result = readRecordBytes(f.bytes, f.format, &table, options);
    for (int row = 0; row < table.rowCount(); ++row) {
        StoredRow s;
        s.number = table.number(row);
        for (int field = aMMode; field <= aFreq; ++field) {
            s.texts[static_cast<std::size_t>(field - aMMode)] =
                poolText(table, table.textId(row, static_cast<RecordField>(field)));
        }
        r.rows.push_back(s);
        r.stats.addRow(sortRowOf(table, row));
        r.lot->addRow(sortRowOf(table, row));
    }
    return r;
}

// The stream hands each row to the first callback as it is read. The second callback empties
// everything, so after a start-over only the general reader's rows count.
Read readAsStream(const Fixture& f) {
    Read r;
    r.lot.emplace(setup100nF());
    RowReader reader;
    // The row callback needs the stream's pool, but the stream is built from that callback. The
    // pointer is therefore filled in after construction and before any row is read.
    RecordRowStream* stream = nullptr;
    RecordRowStream rows(
        [&](const RecordTable::EncodedRow& row) {
            StoredRow s;
            s.number = row.hasNumber ? std::optional<std::int32_t>(row.number) : std::nullopt;
            for (std::size_t i = 0; i < s.texts.size(); ++i) {
                s.texts[i] = poolText(stream->pool(), row.texts[i]);
            }
            r.rows.push_back(s);
            // One RowReader conversion feeds both the statistics and the lot.
            const ReadRow read = reader.read(stream->pool(), row);
            r.stats.add(read);
            r.lot->add(read);
        },
        [&] {
            ++r.startedOver;
            r.rows.clear();
            r.stats.clear();
            r.lot->reset();
        },
        utf8);
    stream = &rows;
    RecordReadOptions options;
    options.encoding = utf8;
    r.result = readRecordBytes(f.bytes, f.format, &rows, options);
    // Every row the stream counts must have reached the callback since the last start-over.
    EXPECT_EQ(rows.rowCount(), static_cast<int>(r.rows.size()));
    return r;
}

class StreamedRead : public ::testing::TestWithParam<Fixture> {};

TEST_P(StreamedRead, GivesWhatTheTableGets) {
    const Fixture& f = GetParam();
    const Read table = readIntoTable(f);
    const Read stream = readAsStream(f);

    EXPECT_EQ(table.result.outcome, f.outcome);
    EXPECT_EQ(stream.result.outcome, table.result.outcome);
    EXPECT_EQ(static_cast<int>(table.rows.size()), f.rows);
    EXPECT_EQ(stream.rows, table.rows);
    // Files the fast path reads never start over; the others start over exactly once.
    EXPECT_EQ(stream.startedOver, f.startsOver ? 1 : 0);

    // Statistics and lot, bit for bit.
    EXPECT_EQ(stream.stats.rows(), table.stats.rows());
    ASSERT_EQ(stream.stats.groups().size(), table.stats.groups().size());
    for (std::size_t g = 0; g < table.stats.groups().size(); ++g) {
        const auto& a = stream.stats.groups()[g];
        const auto& b = table.stats.groups()[g];
        EXPECT_EQ(a.display, b.display);
        EXPECT_EQ(a.mode, b.mode);
        EXPECT_EQ(a.unit, b.unit);
        EXPECT_EQ(a.stats.count(), b.stats.count());
        // The figures are compared exactly only where the group has values.
        if (b.stats.count() > 0) {
            EXPECT_EQ(a.stats.min(), b.stats.min());
            EXPECT_EQ(a.stats.max(), b.stats.max());
            EXPECT_EQ(a.stats.mean(), b.stats.mean());
            EXPECT_EQ(a.stats.stdev(), b.stats.stdev());
        }
    }
    // The lot must capture the same parts at the same rows, with the same values, secondaries and
    // bins.
    ASSERT_EQ(stream.lot->parts().size(), table.lot->parts().size());
    for (std::size_t p = 0; p < table.lot->parts().size(); ++p) {
        const SortedPart& a = stream.lot->parts()[p];
        const SortedPart& b = table.lot->parts()[p];
        EXPECT_EQ(a.captured.row, b.captured.row);
        EXPECT_EQ(a.captured.value, b.captured.value);
        EXPECT_EQ(a.captured.secondary, b.captured.secondary);
        EXPECT_EQ(a.bin, b.bin);
    }
    EXPECT_EQ(stream.lot->unsettled(), table.lot->unsettled());
}

// Test names may hold only letters, digits and underscores, so every other character becomes "_".
// For example, "text, CR LF" becomes "text__CR_LF".
INSTANTIATE_TEST_SUITE_P(RecordFiles, StreamedRead, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& param) {
                             QString name = QString::fromLatin1(param.param.name);
                             for (QChar& c : name) {
                                 c = c.isLetterOrNumber() ? c : u'_';
                             }
                             return name.toStdString();
                         });

// The lot fixture is no empty test: its parts are captured and binned.
TEST(StreamedRead, LotFixtureHasPartsInSeveralBins) {
    // The first fixture is the CR LF text lot. Bin 0 and the AUX bin each get a part, so the
    // comparisons above run on real parts.
    const Read r = readAsStream(fixtures().front());
    ASSERT_GE(r.lot->parts().size(), 3u);
    EXPECT_GE(r.stats.groups().size(), 4u);
    EXPECT_GT(r.lot->count(0), 0);
    EXPECT_GT(r.lot->count(r.lot->auxBin()), 0);
}

} // namespace
