/*
 * Checks how record tables are saved and opened, as tab-separated text and as XML data packets.
 * Each case fills a RecordTable from pipe-separated row text, then either compares the bytes that
 * saveRecordFile or the writeRecord* functions produce, or reads them back with loadRecordFile or
 * the readRecord* functions. Fixture tests work in their own temporary directory, so no files
 * carry over between tests. Reader cases check both the returned flag and the rows left in the
 * table, because a failed read keeps the rows read before the fault. The last fixture tests
 * require that a failed or cancelled save leaves an older file unchanged.
 */
#include "FileSizeLimit.h"
#include "QtPrinters.h"
#include "RecordFileReader.h"
#include "RecordFileWriter.h"
#include "RecordTable.h"
#include "RecordTestRows.h"
#include "SplitByDelimiter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

// Row text in the form appendRowText takes: the number, the time, then seven texts. In these tests
// "~" marks a field with no value. The empty eighth piece of the first row is an empty text, not a
// null one; the XML test below writes it as aSUnit="".
const QStringList sampleRows = {
    QStringLiteral("1|2011-05-23 17:04:09|Cs|123.45|nF|D|0.029||100Hz"),
    QStringLiteral("2|2011-05-23 17:04:10|Cp|123|nF|RP|1.234|KOhm|120Hz"),
    QStringLiteral("3|2011-05-23 17:04:11|Rs|OL|Ohm|\u03B8|-|Deg|1KHz"),
};

// The exact bytes a text save of sampleRows gives. There is a header line of field names, then one
// line per row with a tab between fields and CR LF after each line, including the last.
const QByteArray sampleText = "NO\tTime\tMMode\tMValue\tMUnit\tSMode\tSValue\tSUnit\tFreq\r\n"
                              "1\t2011-05-23 17:04:09\tCs\t123.45\tnF\tD\t0.029\t\t100Hz\r\n"
                              "2\t2011-05-23 17:04:10\tCp\t123\tnF\tRP\t1.234\tKOhm\t120Hz\r\n"
                              "3\t2011-05-23 17:04:11\tRs\tOL\tOhm\t\xCE\xB8\t-\tDeg\t1KHz\r\n";

// The fixed start of every XML save in these tests: the declaration, the DATAPACKET root and one
// FIELD per column (aNO as i4, eight strings of width 20). PARAMS and ROWDATA depend on the rows,
// so each test appends them itself.
const QByteArray xmlHead =
    R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
    R"(<FIELD attrname="aNO" fieldtype="i4"/>)"
    R"(<FIELD attrname="aTime" fieldtype="string" WIDTH="20"/>)"
    R"(<FIELD attrname="aMMode" fieldtype="string" WIDTH="20"/>)"
    R"(<FIELD attrname="aMValue" fieldtype="string" WIDTH="20"/>)"
    R"(<FIELD attrname="aMUnit" fieldtype="string" WIDTH="20"/>)"
    R"(<FIELD attrname="aSMode" fieldtype="string" WIDTH="20"/>)"
    R"(<FIELD attrname="aSValue" fieldtype="string" WIDTH="20"/>)"
    R"(<FIELD attrname="aSUnit" fieldtype="string" WIDTH="20"/>)"
    R"(<FIELD attrname="aFreq" fieldtype="string" WIDTH="20"/>)"
    R"(</FIELDS>)";

// Appends in list order after any rows the table already holds. Nothing is cleared first.
void fillTable(RecordTable* table, const QStringList& rows) {
    for (const QString& r : rows) {
        appendRowText(table, r);
    }
}

// Gives a marker text when the file can't be opened, so a missing file never equals an expected
// empty content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on even if
// the file was not made.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each test gets a fresh temporary directory, removed with the fixture. path() names a file inside
// it.
class RecordFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Both .xls and .txt must give the same text form, and the reported name must be the path passed
// in.
TEST_F(RecordFiles, TextFormatByteForByteUnderEitherExtension) {
    RecordTable table;
    fillTable(&table, sampleRows);
    for (const QString& name : {QStringLiteral("data.xls"), QStringLiteral("data.txt")}) {
        const RecordSaveResult r = saveRecordFile(table, path(name));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.fileName, path(name));
        EXPECT_EQ(readAll(path(name)), sampleText) << name.toStdString();
    }
}

TEST_F(RecordFiles, ExtensionRules) {
    RecordTable table;
    fillTable(&table, sampleRows);
    const RecordSaveResult csv = saveRecordFile(table, path(QStringLiteral("data.csv")));
    EXPECT_EQ(csv.fileName, path(QStringLiteral("data.csv.xls")));
    EXPECT_EQ(csv.format, RecordFileFormat::Text);
    EXPECT_EQ(readAll(csv.fileName), sampleText);
    const RecordSaveResult upper = saveRecordFile(table, path(QStringLiteral("DATA.XML")));
    EXPECT_EQ(upper.fileName, path(QStringLiteral("DATA.XML")));
    EXPECT_TRUE(readAll(upper.fileName).startsWith(xmlHead));
    EXPECT_EQ(recordSaveFileName(QStringLiteral("dir.v2/data")), QStringLiteral("dir.v2/data.xls"))
        << "a dot before the last separator is no extension";
    EXPECT_EQ(recordFileFormat(QStringLiteral("a.Xml")), RecordFileFormat::Xml);
    EXPECT_EQ(recordFileFormat(QStringLiteral("a.xml.txt")), RecordFileFormat::Text);
}

// The second row holds values that need escaping. The markup characters become named entities,
// while CR, LF, tab and backslash become three-digit numeric references. The null aSValue leaves
// its attribute out, whereas the empty aSUnit is written as "". Leading blanks and the 0x01 byte
// go out unchanged. With two rows, PARAMS carries two groups of three numbers.
TEST_F(RecordFiles, XmlPacketByteForByteWithEscapesNullsAndLeadingBlanks) {
    RecordTable table;
    fillTable(&table, sampleRows.mid(0, 1));
    RecordValues odd;
    odd.aNO = -5;
    odd.texts = {QStringLiteral("  early"),
                 QStringLiteral("<&>"),
                 QStringLiteral("'\""),
                 QStringLiteral("a\r\nb"),
                 QStringLiteral("\t\\"),
                 std::nullopt,
                 QString(""),
                 QStringLiteral("\u03B8\x01")};
    table.append(odd);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeRecordXml(table, &out, QStringConverter::Utf8));
    const QByteArray expected =
        xmlHead +
        R"(<PARAMS CHANGE_LOG="1 0 4 2 0 4"/></METADATA><ROWDATA>)"
        R"(<ROW RowState="4" aNO="1" aTime="2011-05-23 17:04:09" aMMode="Cs" aMValue="123.45" )"
        R"(aMUnit="nF" aSMode="D" aSValue="0.029" aSUnit="" aFreq="100Hz"/>)"
        R"(<ROW RowState="4" aNO="-5" aTime="  early" aMMode="&lt;&amp;&gt;" )"
        R"(aMValue="&apos;&quot;" aMUnit="a&#013;&#010;b" aSMode="&#009;&#092;" aSUnit="" )"
        "aFreq=\"\xCE\xB8\x01\"/></ROWDATA></DATAPACKET>";
    EXPECT_EQ(out.data(), expected);

    // In the text form, the null aSValue and the empty aSUnit both become nothing between two
    // tabs, so this form cannot tell them apart. Trimming turns "  early" into "early" and "\t\\"
    // into "\\", and it drops the trailing 0x01 after the last character.
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeRecordText(table, defaultRecordHeader(), &text, QStringConverter::Utf8));
    EXPECT_TRUE(text.data().endsWith("-5\tearly\t<&>\t'\"\ta\r\nb\t\\\t\t\t\xCE\xB8\r\n"))
        << "text fields lose leading and trailing characters up to code 32";
}

// An empty table still gives a header line in text. In XML it gives an empty PARAMS element (no
// CHANGE_LOG) and an empty ROWDATA.
TEST_F(RecordFiles, EmptyTableInBothForms) {
    RecordTable table;
    ASSERT_TRUE(saveRecordFile(table, path(QStringLiteral("e.xls"))).ok);
    EXPECT_EQ(readAll(path(QStringLiteral("e.xls"))),
              QByteArray("NO\tTime\tMMode\tMValue\tMUnit\tSMode\tSValue\tSUnit\tFreq\r\n"));
    ASSERT_TRUE(saveRecordFile(table, path(QStringLiteral("e.xml"))).ok);
    EXPECT_EQ(readAll(path(QStringLiteral("e.xml"))),
              xmlHead + "<PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>");
}

// The added rows probe what XML must carry that text cannot: a row of all nulls, the 32-bit
// extremes 2147483647 and -2147483648, and texts with leading blanks, markup characters, tab, CR,
// LF, backslashes and non-ASCII letters. All must come back equal.
TEST_F(RecordFiles, XmlRoundTripKeepsEveryFieldNullsAndEscapes) {
    RecordTable table;
    fillTable(&table, sampleRows);
    fillTable(&table, {QStringLiteral("~|~|~|~|~|~|~|~|~"), QStringLiteral("2147483647|||||||||"),
                       QStringLiteral("-2147483648|  x<y>&'\"|a\tb|c\rd|e\nf|\\\\|~|\u00FCber|")});
    ASSERT_TRUE(saveRecordFile(table, path(QStringLiteral("r.xml"))).ok);
    RecordTable back;
    ASSERT_TRUE(loadRecordFile(path(QStringLiteral("r.xml")), &back));
    EXPECT_EQ(allRows(back), allRows(table));
}

TEST_F(RecordFiles, OwnXmlFormAndGeneralXmlReadTheSame) {
    RecordTable table;
    fillTable(&table, sampleRows);
    fillTable(&table, {QStringLiteral("~|~|~|~|~|~|~|~|~"),
                       QStringLiteral("9|  x<y>&'\"|a\tb|c\rd|e\nf|\\\\|~|\u00FCber|")});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeRecordXml(table, &out, QStringConverter::Utf8));
    // Forms a general XML reader takes but the writer never writes: a blank before "/>",
    // attributes in another order, a character reference, an entity the writer avoids.
    QByteArray general = out.data();
    general.replace(R"(aFreq="100Hz"/>)", R"(aFreq="100Hz" />)");
    // Only the second row has aNO="2", so these two replacements move its aNO attribute from the
    // front to after aMMode. They also spell the C of "Cp" as a character reference.
    general.replace(R"(aNO="2" aTime)", R"(aTime)");
    general.replace(R"(aMMode="Cp")", R"(aMMode="&#67;p" aNO="2")");
    const QByteArray variants[] = {out.data(), general};
    for (const QByteArray& bytes : variants) {
        RecordTable back;
        ASSERT_TRUE(readRecordXml(bytes, &back));
        EXPECT_EQ(allRows(back), allRows(table));
    }
}

// ok is the expected return of readRecordText. rows are the rows the table must hold afterwards,
// which includes those read before a failure.
struct TextReadCase {
    const char* name;
    QByteArray bytes;
    bool ok;
    QStringList rows;
};

TEST_F(RecordFiles, ReadingTextFiles) {
    const QByteArray header = "NO\tTime\tMMode\tMValue\tMUnit\tSMode\tSValue\tSUnit\tFreq\r\n";
    const QByteArray line1 = "1\t2011-05-23 17:04:09\tCs\t123.45\tnF\tD\t0.029\t\t100Hz";
    const QString row1 = sampleRows[0];
    // The first line is always dropped as a header. An empty line fails the read but keeps the
    // rows before it. LF and a lone CR also end a line, and a NUL byte ends the text. More than
    // nine columns fail the read, while fewer leave the rest null. Pieces are cut at 20 characters
    // but not trimmed. Numbers may carry a sign and must fit in 32 bits.
    const TextReadCase cases[] = {
        {"saved file", sampleText, true, sampleRows},
        {"header only", header, true, {}},
        {"zero bytes", "", false, {}},
        {"two trailing line breaks", header + line1 + "\r\n\r\n", false, {row1}},
        {"empty line in the middle", header + "\r\n" + line1 + "\r\n", false, {}},
        {"last line without break", header + line1, true, {row1}},
        {"LF and lone CR", "h\n" + line1 + "\r" + line1 + "\n", true, {row1, row1}},
        {"NUL ends the text",
         header + line1 + "\r\n" + QByteArray("2\0more", 6),
         true,
         {row1, QStringLiteral("2|~|~|~|~|~|~|~|~")}},
        {"ten columns", header + line1 + "\r\n" + line1 + "\tx\r\n" + line1, false, {row1}},
        {"four columns", header + "4\ta\tb\tc\r\n", true, {QStringLiteral("4|a|b|c|~|~|~|~|~")}},
        {"pieces untrimmed, cut at 20",
         header + "5\t  lead\tabcdefghijklmnopqrstuvwxyz\r\n",
         true,
         {QStringLiteral("5|  lead|abcdefghijklmnopqrst|~|~|~|~|~|~")}},
        {"signed numbers",
         header + "+6\r\n-7\r\n",
         true,
         {QStringLiteral("6|~|~|~|~|~|~|~|~"), QStringLiteral("-7|~|~|~|~|~|~|~|~")}},
        {"number out of range", header + "2147483648\r\n", false, {}},
        {"not a number", header + "1\r\nx\r\n3\r\n", false, {QStringLiteral("1|~|~|~|~|~|~|~|~")}},
        {"header is dropped even when it is data", line1 + "\r\n" + line1 + "\r\n", true, {row1}},
    };
    for (const TextReadCase& c : cases) {
        RecordTable table;
        EXPECT_EQ(readRecordText(c.bytes, &table), c.ok) << c.name;
        EXPECT_EQ(allRows(table), c.rows) << c.name;
    }
}

// Five one-field rows are followed by three loaded rows, giving eight. The loaded rows keep their
// own numbers 1 to 3 instead of continuing from 6. The current row moves to the last one, index 7.
// The failed load of a missing file adds nothing.
TEST_F(RecordFiles, OpeningAppendsToTheRowsThere) {
    RecordTable saved;
    fillTable(&saved, sampleRows);
    ASSERT_TRUE(saveRecordFile(saved, path(QStringLiteral("three.txt"))).ok);
    RecordTable table;
    for (int i = 1; i <= 5; ++i) {
        fillTable(&table, {QString::number(i)});
    }
    ASSERT_TRUE(loadRecordFile(path(QStringLiteral("three.txt")), &table));
    ASSERT_EQ(table.rowCount(), 8);
    EXPECT_EQ(allRows(table).mid(5), sampleRows) << "opened rows keep their numbers";
    EXPECT_EQ(table.currentRow(), 7);
    EXPECT_FALSE(loadRecordFile(path(QStringLiteral("missing.xls")), &table));
    EXPECT_EQ(table.rowCount(), 8);
}

// rows is how many rows the table holds after the read, including those read before a failure.
struct XmlReadCase {
    const char* name;
    QByteArray bytes;
    bool ok;
    int rows;
};

// The root must be DATAPACKET and ROWDATA must be present. Rows read before a cut or before
// trailing data stay. A tenth field fails the read only once a row has to be read. A non-numeric
// i4 value fails its row, and a missing attribute leaves its field null. Blanks and comments
// between elements are skipped.
TEST_F(RecordFiles, ReadingXmlPackets) {
    const QByteArray tail = "</ROWDATA></DATAPACKET>";
    const QByteArray start = xmlHead + "<PARAMS/></METADATA><ROWDATA>";
    const QByteArray row = R"(<ROW RowState="4" aNO="1" aMMode="Cs"/>)";
    // The shared head with a tenth FIELD inserted just before the closing FIELDS tag.
    QByteArray tenFields = xmlHead;
    tenFields.replace("</FIELDS>", R"(<FIELD attrname="extra" fieldtype="string" WIDTH="20"/>)"
                                   "</FIELDS>");
    tenFields += "<PARAMS/></METADATA><ROWDATA>";
    const XmlReadCase cases[] = {
        {"two rows", start + row + row + tail, true, 2},
        {"not XML", "hello", false, 0},
        {"another root", "<PACKET/>", false, 0},
        {"no ROWDATA", xmlHead + "<PARAMS/></METADATA></DATAPACKET>", false, 0},
        {"cut short after two rows", start + row + row + "<ROW aNO=", false, 2},
        {"text after the packet", start + row + tail + "<x/>", false, 1},
        {"ten fields with a row", tenFields + row + tail, false, 0},
        {"ten fields without rows", tenFields + tail, true, 0},
        {"i4 value not a number", start + R"(<ROW aNO="x"/>)" + tail, false, 0},
        {"aNO missing", start + R"(<ROW aMMode="Cs"/>)" + tail, true, 1},
        {"blanks and comments", start + "\n <!-- c --> " + row + "\n" + tail + "\n", true, 1},
    };
    for (const XmlReadCase& c : cases) {
        RecordTable table;
        EXPECT_EQ(readRecordXml(c.bytes, &table), c.ok) << c.name;
        EXPECT_EQ(table.rowCount(), c.rows) << c.name;
    }
}

// Fields are matched to columns by their position in FIELDS, not by name, and each value is
// converted to its column. The string "42" in position 1 becomes aNO 42. The i4 "007" in position
// 2 is parsed and stored as the text "7" in aTime. The second row lacks id, so its aNO is null.
TEST_F(RecordFiles, XmlFieldsAreTakenByPositionAndConverted) {
    // A packet of another table: an integer in position 2 and a numeric text in position 1.
    const QByteArray packet =
        R"(<?xml version="1.0"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="id" fieldtype="string" WIDTH="5"/><FIELD attrname="n" fieldtype="i4"/>)"
        R"(</FIELDS><PARAMS/></METADATA><ROWDATA><ROW id="42" n="007"/><ROW n="3"/></ROWDATA>)"
        R"(</DATAPACKET>)";
    RecordTable table;
    ASSERT_TRUE(readRecordXml(packet, &table));
    EXPECT_EQ(allRows(table), (QStringList{QStringLiteral("42|7|~|~|~|~|~|~|~"),
                                           QStringLiteral("~|3|~|~|~|~|~|~|~")}));
}

// The platform's message for an errno value, decoded in the local 8-bit encoding. This is the text
// expected in RecordSaveResult::error.
QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// 6000 rows of about fifty bytes each make either form well over 64 KiB. The save runs only while
// the FileSizeLimit object lives and must fail with EFBIG. The block ends that object before the
// file checks run.
TEST_F(RecordFiles, AFailedSaveLeavesTheOldFileAsItWas) {
    RecordTable table;
    for (int i = 0; i < 2000; ++i) {
        fillTable(&table, sampleRows);
    }
    for (const QString& name : {QStringLiteral("old.xls"), QStringLiteral("old.xml")}) {
        writeFile(path(name), "the old file");
        RecordSaveResult r;
        {
            FileSizeLimit limit(64 * 1024);
            r = saveRecordFile(table, path(name));
        }
        EXPECT_FALSE(r.ok) << name.toStdString();
        EXPECT_EQ(r.error, systemText(EFBIG)) << "the reason, not an unknown error";
        EXPECT_EQ(readAll(path(name)), QByteArray("the old file")) << name.toStdString();
        // One file means the old one alone. The save must not leave a temporary copy in the
        // directory.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left";
        // Removing the file makes the count start from zero again for the next name.
        QFile::remove(path(name));
    }
    // Nothing can be created in /proc; a device that is full fails in place.
    EXPECT_FALSE(saveRecordFile(table, QStringLiteral("/proc/velor-record.xls")).ok);
    // Writes through this link go to /dev/full and fail with ENOSPC. If the save followed the link
    // and replaced its target, /dev/full would become a regular file, which the last check rules
    // out.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path(QStringLiteral("full.xls"))));
    const RecordSaveResult full = saveRecordFile(table, path(QStringLiteral("full.xls")));
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.error, systemText(ENOSPC));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()) << "the device stays a device";
}

// cancel is set before the save starts, so the save is expected to stop at its first look at
// progress. The encoding is passed only because progress is the fifth argument.
TEST_F(RecordFiles, ACancelledSaveLeavesTheOldFile) {
    RecordTable table;
    for (int i = 0; i < 20000; ++i) {
        fillTable(&table, sampleRows);
    }
    for (const QString& name : {QStringLiteral("old.xls"), QStringLiteral("old.xml")}) {
        writeFile(path(name), "the old file");
        RecordFileProgress progress;
        progress.cancel = true;
        const RecordSaveResult r = saveRecordFile(table, path(name), defaultRecordHeader(),
                                                  QStringConverter::System, &progress);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.cancelled);
        EXPECT_TRUE(r.error.isEmpty()) << "a cancel is no failure to report";
        EXPECT_EQ(readAll(path(name)), QByteArray("the old file"));
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left";
        QFile::remove(path(name));
    }
}

// A small file system of its own, where the test may mount one (as root).
class SmallFileSystem {
public:
    // Mounts a 64 KiB tmpfs over the directory. This works only with mount privilege, and
    // m_mounted records whether it did.
    explicit SmallFileSystem(const QString& dir) : m_dir(QFile::encodeName(dir)) {
        m_mounted = ::mount("tmpfs", m_dir.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    // Unmounts only what this object mounted. MNT_DETACH detaches the mount even if it is still
    // busy.
    ~SmallFileSystem() {
        if (m_mounted) {
            ::umount2(m_dir.constData(), MNT_DETACH);
        }
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_dir;
    bool m_mounted = false;
};

// Skipped without privilege. The local fs is destroyed before the fixture's temporary directory,
// so the mount is gone before that directory is removed. 6000 rows cannot fit in 64 KiB, so each
// save must fail with ENOSPC and leave only the old file.
TEST_F(RecordFiles, AFullDiskIsReportedInTheSystemsWordsAndKeepsTheOldFile) {
    RecordTable table;
    for (int i = 0; i < 2000; ++i) {
        fillTable(&table, sampleRows);
    }
    const QString disk = path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkdir(disk));
    const SmallFileSystem fs(disk);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no permission to mount a small file system";
    }
    for (const QString& name : {QStringLiteral("old.xls"), QStringLiteral("old.xml")}) {
        const QString file = disk + u'/' + name;
        writeFile(file, "the old file");
        const RecordSaveResult r = saveRecordFile(table, file);
        EXPECT_FALSE(r.ok) << name.toStdString();
        EXPECT_EQ(r.error, systemText(ENOSPC)) << name.toStdString();
        EXPECT_EQ(readAll(file), QByteArray("the old file")) << name.toStdString();
        EXPECT_EQ(QDir(disk).entryList(QDir::Files).size(), 1) << "no temporary left";
        QFile::remove(file);
    }
}

// The list is replaced, so "previous" must be gone afterwards. n delimiters give n+1 pieces, an
// empty text gives one empty piece, and a delimiter may be longer than one character.
TEST(SplitByDelimiter, PiecesBetweenDelimiters) {
    const struct {
        const char* text;
        const char* delimiter;
        QStringList pieces;
    } cases[] = {
        {"", "\t", {""}},         {"a", "\t", {"a"}},           {"a\tb", "\t", {"a", "b"}},
        {"a\t", "\t", {"a", ""}}, {"\t\t", "\t", {"", "", ""}}, {"a::b::", "::", {"a", "b", ""}},
    };
    for (const auto& c : cases) {
        QStringList list{QStringLiteral("previous")};
        SplitByDelimiter(QString::fromLatin1(c.text), QString::fromLatin1(c.delimiter), list);
        EXPECT_EQ(list, c.pieces) << c.text;
    }
}

} // namespace
