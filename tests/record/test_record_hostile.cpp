// Files a user may open by mistake or malice, and files that change while they are read:
// each ends in a stated outcome, and the reader's own counters show that the work and
// memory stayed bounded by the file's size and a fixed amount.
#include "RecordFileReader.h"
#include "RecordFileWriter.h"
#include "RecordTable.h"
#include "RecordTestRows.h"
#include "RecordXmlFastPath.h"
#include "RecordXmlGuard.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

using Outcome = RecordLoadResult::Outcome;

// Every hostile read uses this chunk size. The afterChunk callbacks act when exactly one chunk has
// been read, and the work bounds are counted in chunks.
constexpr qsizetype chunk = 4096;
// The row that textRows' first data line reads back as. numberedRows changes its leading digit.
const QString firstRow = QStringLiteral("1|2011-05-23 17:04:09|Cs|123.45|nF|D|0.029||100Hz");

// Writes a header plus n identical lines numbered 1 to n. textRows(0) is the header alone, so
// mid(textRows(0).size()) leaves only the data lines.
QByteArray textRows(int n) {
    QByteArray bytes = "NO\tTime\tMMode\tMValue\tMUnit\tSMode\tSValue\tSUnit\tFreq\r\n";
    for (int i = 1; i <= n; ++i) {
        bytes += QByteArray::number(i) + "\t2011-05-23 17:04:09\tCs\t123.45\tnF\tD\t0.029\t\t100Hz\r\n";
    }
    return bytes;
}

// Writes in the program's own form with a UTF-8 table and output. The writer's result is not
// checked here.
QByteArray xmlOf(const QStringList& rows) {
    RecordTable table(QStringConverter::Utf8);
    for (const QString& r : rows) {
        appendRowText(&table, r);
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    writeRecordXml(table, &out, QStringConverter::Utf8);
    return out.data();
}

QStringList numberedRows(int n) {
    QStringList rows;
    for (int i = 1; i <= n; ++i) {
        // Replaces only the first character, which works because firstRow starts with the single
        // digit 1. For example, i = 12 gives "12|2011-05-23 ...".
        rows << QString(firstRow).replace(0, 1, QString::number(i));
    }
    return rows;
}

// The packet of the given rows with extra bytes in front of its closing tags.
QByteArray xmlWithBefore(const QStringList& rows, const QByteArray& extra) {
    QByteArray bytes = xmlOf(rows);
    // Inserts before the first closing ROWDATA tag, so the extra bytes follow every real row.
    bytes.insert(bytes.indexOf("</ROWDATA>"), extra);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Unlike the other file's helper, this one also requires that every byte was written.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct HostileCase {
    const char* name;
    const char* fileName;
    // Makes the file (or whatever stands at the path); empty bytes with no maker: none.
    QByteArray bytes;
    std::function<void(const QString& path)> make;
    // Runs after each chunk read, with the path and the bytes read so far.
    std::function<void(const QString& path, qint64 read)> duringRead;
    Outcome outcome;
    QStringList rows; // the rows added; a leading "*N" means N rows with the first one given
};

// Expands "*200" into numberedRows(200). Any other list is returned as it stands.
QStringList expandRows(const QStringList& rows) {
    if (!rows.isEmpty() && rows[0].startsWith(u'*')) {
        return numberedRows(rows[0].mid(1).toInt());
    }
    return rows;
}

TEST(HostileFiles, EachEndsInItsOutcomeWithBoundedWorkAndMemory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One row carrying 80,000 made-up attributes, expected to end the read as Damaged with the
    // earlier row kept.
    QByteArray manyAttributes = R"(<ROW RowState="4" aNO="2")";
    for (int i = 0; i < 80000; ++i) {
        manyAttributes += " a" + QByteArray::number(i) + "=\"1\"";
    }
    manyAttributes += "/>";
    // 8 << 20 is 8,388,608 bytes of 'v', far above the peakHeld bound checked below.
    const QByteArray hugeValue(8 << 20, 'v');
    // Takes one written ROW element up to the closing ROWDATA tag and turns "Cs" into C followed
    // by 0xFF, a byte that never occurs in UTF-8.
    QByteArray badByteRow = xmlOf({QStringLiteral("81|~|Cs|~|~|~|~|~|~")}).mid(0);
    badByteRow = badByteRow.mid(badByteRow.indexOf("<ROW "));
    badByteRow = badByteRow.left(badByteRow.indexOf("</ROWDATA>")).replace("Cs", "C\xFF");
    // The trailing pipe ends the field. Followed by privateUse, this gives aMMode the control
    // characters and aMValue the private-use characters.
    const QString controls = QStringLiteral("a\x01z\x1F\x07|");
    const QString privateUse = QString(QChar(0xE001)) + QChar(0xE000) + u'x';

    const HostileCase cases[] = {
        {"text cut short while it is read", "cut.txt", textRows(2000), nullptr,
         [](const QString& path, qint64 read) {
             // Shrinks the file to 100 bytes once the first chunk is in. The outcome is Changed
             // and no row of the file is kept, unlike a Damaged read.
             if (read == chunk) {
                 QFile::resize(path, 100);
             }
         },
         Outcome::Changed, {}},
        {"XML rewritten at the same size while it is read", "rewritten.xml",
         xmlOf(numberedRows(500)), nullptr,
         [](const QString& path, qint64 read) {
             // Overwrites the start of the file but keeps its size. The modification time is set a
             // minute ahead.
             if (read == chunk) {
                 QFile f(path);
                 ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                 f.write("<!-- another file -->");
                 f.setFileTime(QDateTime::currentDateTime().addSecs(60),
                               QFileDevice::FileModificationTime);
             }
         },
         Outcome::Changed, {}},
        {"a log that grows while it is read is read as it was", "growing.txt", textRows(200),
         nullptr,
         [](const QString& path, qint64 read) {
             // Appends three more data lines after the first chunk. Only the 200 lines present
             // when reading began are expected.
             if (read == chunk) {
                 QFile f(path);
                 ASSERT_TRUE(f.open(QIODevice::Append));
                 f.write(textRows(3).mid(textRows(0).size()));
             }
         },
         Outcome::Loaded, {QStringLiteral("*200")}},
        {"a FIFO is refused at once", "fifo.txt", {},
         [](const QString& path) {
             // Nothing ever opens this FIFO for writing, so a reader that opened it for reading
             // would block and the test would hang.
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         nullptr, Outcome::NotRegular, {}},
        {"a device is refused", "zero.xls", {},
         [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         nullptr, Outcome::NotRegular, {}},
        {"a folder is refused", "folder.xml", {},
         [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, nullptr,
         Outcome::NotRegular, {}},
        {"a missing file", "missing.xls", {}, nullptr, nullptr, Outcome::CannotOpen, {}},
        {"80,000 attributes on one row", "attributes.xml",
         xmlWithBefore({firstRow}, manyAttributes), nullptr, nullptr, Outcome::Damaged,
         {firstRow}},
        {"elements nested 100,000 deep", "deep.xml",
         xmlWithBefore({firstRow}, QByteArray(100000, 'x').replace("x", "<x>")), nullptr,
         nullptr, Outcome::Damaged, {firstRow}},
        {"a text field of 8 MB is cut as it is read", "long.txt",
         textRows(1) + "2\t" + hugeValue + "\r\n", nullptr, nullptr, Outcome::Loaded,
         {firstRow, QStringLiteral("2|vvvvvvvvvvvvvvvvvvvv|~|~|~|~|~|~|~")}},
        {"an XML value of 8 MB is cut as it is read", "long.xml",
         xmlWithBefore({firstRow}, "<ROW aNO=\"2\" aMMode=\"" + hugeValue + "\"/>"), nullptr,
         nullptr, Outcome::Loaded,
         {firstRow, QStringLiteral("2|~|vvvvvvvvvvvvvvvvvvvv|~|~|~|~|~|~")}},
        {"invalid UTF-8 after 80 good rows", "damaged.xml",
         xmlWithBefore(numberedRows(80), badByteRow), nullptr, nullptr, Outcome::Damaged,
         {QStringLiteral("*80")}},
        {"a document type declaration (entities) is refused", "doctype.xml",
         "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaa\">]>" +
             xmlOf({firstRow}).mid(40),
         nullptr, nullptr, Outcome::Damaged, {}},
        {"control bytes written by the program open again", "controls.xml",
         xmlOf({QStringLiteral("5|~|") + controls + privateUse}),
         nullptr, nullptr, Outcome::Loaded,
         {QStringLiteral("5|~|") + controls + privateUse + QStringLiteral("|~|~|~|~|~")}},
    };
    // A case with neither a maker nor bytes leaves nothing at the path, which is the missing-file
    // case.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.fileName));
        if (c.make) {
            c.make(path);
        } else if (!c.bytes.isEmpty()) {
            writeFile(path, c.bytes);
        }
        RecordTable table;
        // Every table starts with this row, so each case also checks that a read appends and never
        // removes.
        appendRowText(&table, QStringLiteral("0|before"));
        RecordReadOptions options;
        options.chunkSize = chunk;
        if (c.duringRead) {
            // Captures c and path by reference. Both outlive the read that calls it.
            options.afterChunk = [&](qint64 read) { c.duringRead(path, read); };
        }
        const RecordLoadResult r = readRecordFile(path, &table, options);
        EXPECT_EQ(static_cast<int>(r.outcome), static_cast<int>(c.outcome));
        EXPECT_EQ(allRows(table), QStringList{QStringLiteral("0|before|~|~|~|~|~|~|~")} +
                                      expandRows(c.rows))
            << "rows before a fault stay; nothing of a file that failed to read";
        // Paths made by a maker have size 0, so for the FIFO, device, folder and missing file,
        // bytesRead may be at most 4096. An endless device read would break this bound.
        const qint64 size = c.bytes.size();
        EXPECT_LE(r.stats.bytesRead, 2 * size + chunk) << "at most a second pass";
        // 3 * 4096 + 8192 is 20,480 bytes, so an 8 MiB value must be cut while it is read rather
        // than held whole.
        EXPECT_LE(r.stats.peakHeld, 3 * chunk + 8192) << "one chunk and one bounded token";
        EXPECT_LE(r.stats.peakNesting, RecordXmlGuard::maxNesting);
        EXPECT_LE(r.stats.peakAttributes, RecordXmlGuard::maxAttributes);
    }
}

// Characters XML does not allow (NUL, U+FFFE, U+FFFF) get the rule of invalid UTF-8 in
// both readers: the file is read up to the row that holds one, and no further. The fast
// reader of the program's own form never takes such a file (it gives way), so both
// readers agree; the first case is the packet that once made them disagree.
TEST(HostileFiles, CharactersXmlDoesNotAllowEndTheFileAtTheirRowInBothReaders) {
    const QByteArray good = xmlOf(numberedRows(3));
    // A single NUL byte. Building it with a length keeps it from ending a C string.
    const QByteArray nul(1, '\0');
    const struct {
        const char* name;
        QByteArray from;
        QByteArray to;
        int rowsKept;
    } cases[] = {
        {"NUL bytes after the number of the first row", R"(aNO="1")",
         "aNO=\"1" + nul + nul + "\"", 0},
        {"NUL bytes after the number of the second row", R"(aNO="2")",
         "aNO=\"2" + nul + nul + "\"", 1},
        {"a NUL in a text field", R"(aNO="2" aTime="2011-05-23 17:04:09" aMMode="Cs")",
         "aNO=\"2\" aTime=\"2011-05-23 17:04:09\" aMMode=\"C" + nul + "s\"", 1},
        {"a NUL in the time stamp", R"(aNO="3" aTime="2011-05-23 17)",
         "aNO=\"3\" aTime=\"2011-05-23 " + nul + "17", 2},
        {"U+FFFE in a text field", R"(aNO="2" aTime="2011-05-23 17:04:09" aMMode="Cs")",
         "aNO=\"2\" aTime=\"2011-05-23 17:04:09\" aMMode=\"C\xEF\xBF\xBE\"", 1},
        {"U+FFFF in the time stamp", R"(aNO="3" aTime="2011)", "aNO=\"3\" aTime=\"\xEF\xBF\xBF", 2},
        {"a NUL between two rows", R"("/><ROW RowState="4" aNO="3")",
         "\"/>" + nul + "<ROW RowState=\"4\" aNO=\"3\"", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        // Makes sure the replaced text is really present in the written packet, so no case passes
        // with the packet unchanged.
        ASSERT_TRUE(bytes.contains(c.from));
        bytes.replace(c.from, c.to);
        const QStringList kept = numberedRows(3).mid(0, c.rowsKept);

        // The fast reader runs inside an append batch and must refuse each of these packets.
        RecordTable own(QStringConverter::Utf8);
        own.beginAppendBatch();
        EXPECT_FALSE(readOwnRecordXml(bytes, &own)) << "the fast reader gives way";
        own.endAppendBatch();

        RecordTable general(QStringConverter::Utf8);
        // The general reader fails but keeps the rows before the one holding the bad character.
        EXPECT_FALSE(readRecordXmlGeneral(bytes, &general, QStringConverter::Utf8));
        EXPECT_EQ(allRows(general), kept);

        // Chunks of 1 and 7 bytes and one whole piece must give the same outcome and the same kept
        // rows.
        for (const qsizetype size : {qsizetype(1), qsizetype(7), bytes.size()}) {
            RecordTable table(QStringConverter::Utf8);
            RecordReadOptions options;
            options.encoding = QStringConverter::Utf8;
            options.chunkSize = size;
            const RecordLoadResult r =
                readRecordBytes(bytes, RecordFileFormat::Xml, &table, options);
            EXPECT_EQ(static_cast<int>(r.outcome), static_cast<int>(Outcome::Damaged)) << size;
            EXPECT_EQ(allRows(table), kept) << "in chunks of " << size;
        }
    }
}

// Where the chunks end must not matter: every form read a byte at a time and in odd
// chunks gives what one piece gives.
TEST(HostileFiles, ChunkBoundariesChangeNothing) {
    // The trailing pipe splits these into an aMMode of control characters and an aMValue of
    // private-use characters.
    const QString controls = QStringLiteral("a\x01z\x1F|") + QChar(0xE001) + QChar(0xE000) + u'q';
    QByteArray general = xmlOf({firstRow, QStringLiteral("2|~|") + controls});
    // What a general XML writer may do that this program never does.
    general.replace(R"(aMMode="Cs")", "aMMode = 'C&#115;'  \n aZZ=\"--&gt;\"");
    // A comment, a CDATA section and an unknown element with text, placed between two rows.
    general.replace("/><ROW", "/>\r\n <!-- c - c --><![CDATA[]]]]><x>text &amp; more</x> <ROW");
    const struct {
        const char* name;
        RecordFileFormat format;
        QByteArray bytes;
    } cases[] = {
        {"text", RecordFileFormat::Text,
         textRows(3) + "4\tx\r5\ty\n6\t" + QByteArray(300, 'l') + "\r\n\r\n"},
        {"own XML", RecordFileFormat::Xml, xmlOf(numberedRows(5) << QStringLiteral("6|~|") + controls)},
        {"general XML", RecordFileFormat::Xml, general},
        {"XML declaring Latin-1", RecordFileFormat::Xml,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
             xmlOf({firstRow, QStringLiteral("2|~|Cs|1")}).mid(40).replace("Cs\" aMValue=\"1", "\xE9t\xE9\" aMValue=\"1")},
    };
    for (const auto& c : cases) {
        RecordTable whole;
        RecordReadOptions options;
        // The whole-piece read is the reference. Its outcome is not fixed here, only required to
        // match the chunked reads.
        options.chunkSize = c.bytes.size();
        const Outcome outcome = readRecordBytes(c.bytes, c.format, &whole, options).outcome;
        EXPECT_GT(whole.rowCount(), 1) << c.name;
        if (c.name == std::string("XML declaring Latin-1")) {
            EXPECT_EQ(allRows(whole).last(), QStringLiteral("2|~|\u00E9t\u00E9|1|~|~|~|~|~"));
        }
        // Sizes down to one byte split every token, escape and UTF-8 sequence somewhere.
        for (const qsizetype size : {1, 2, 3, 7, 64}) {
            RecordTable table;
            options.chunkSize = size;
            const RecordLoadResult r = readRecordBytes(c.bytes, c.format, &table, options);
            EXPECT_EQ(static_cast<int>(r.outcome), static_cast<int>(outcome)) << c.name << size;
            EXPECT_EQ(allRows(table), allRows(whole)) << c.name << " in chunks of " << size;
        }
    }
}

// A saved packet holding control bytes opens again with the same values in any locale
// encoding, through the fast path and through the general reader alike.
TEST(HostileFiles, ControlBytesComeBackThroughEveryReader) {
    // The same row is written and read under each encoding.
    for (const auto encoding : {QStringConverter::Utf8, QStringConverter::Latin1}) {
        RecordTable table(encoding);
        // Twenty characters that the writer escapes into six bytes each fill a field too.
        appendRowText(&table, QStringLiteral("1|\x01\x02|\x1B[0m|\x7F|\x1F\x1F\x1F|") +
                                  QString(20, u'"') + QStringLiteral("|x\x0By|\u00E9|") +
                                  QString(20, u'\t'));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(writeRecordXml(table, &out, encoding));
        // The escape byte and its following text appear in the packet just as they are stored in
        // the row.
        EXPECT_TRUE(out.data().contains("\x1B[0m")) << "written as stored";
        RecordTable fast(encoding);
        RecordTable general(encoding);
        EXPECT_TRUE(readRecordXml(out.data(), &fast, encoding));
        EXPECT_TRUE(readRecordXmlGeneral(out.data(), &general, encoding));
        EXPECT_EQ(allRows(fast), allRows(table));
        EXPECT_EQ(allRows(general), allRows(table));
    }
}

// U+FFFE and U+FFFF are read from a text file as U+FFFD, as bytes that are no character
// are: the rows survive being saved as an XML packet and opened again, all of them.
TEST(HostileFiles, NoncharactersOfATextFileSurviveSavingAsXml) {
    QByteArray text = textRows(3);
    // Puts the UTF-8 bytes of U+FFFE inside "Cs" of the second row.
    text.replace("2\t2011-05-23 17:04:09\tCs", "2\t2011-05-23 17:04:09\tC\xEF\xBF\xBEs");
    // Puts U+FFFF and a stray 0xFF byte before "nF" of the third row. The expected rows turn these
    // into two U+FFFD characters.
    text.replace("3\t2011-05-23 17:04:09\tCs\t123.45\tnF", "3\t2011-05-23 17:04:09\tCs\t123.45\t\xEF\xBF\xBF\xFFnF");
    RecordTable table(QStringConverter::Utf8);
    ASSERT_TRUE(readRecordText(text, &table, QStringConverter::Utf8));
    QStringList expected = numberedRows(3);
    expected[1].replace(QStringLiteral("|Cs|"), QStringLiteral("|C\uFFFDs|"));
    expected[2].replace(QStringLiteral("|nF|"), QStringLiteral("|\uFFFD\uFFFDnF|"));
    EXPECT_EQ(allRows(table), expected);

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeRecordXml(table, &out, QStringConverter::Utf8));
    RecordTable fast(QStringConverter::Utf8);
    RecordTable general(QStringConverter::Utf8);
    // The fast reader and the general reader must both give back all three rows with the
    // replacement characters.
    EXPECT_TRUE(readRecordXml(out.data(), &fast, QStringConverter::Utf8));
    EXPECT_TRUE(readRecordXmlGeneral(out.data(), &general, QStringConverter::Utf8));
    EXPECT_EQ(allRows(fast), expected);
    EXPECT_EQ(allRows(general), expected);
}

} // namespace
