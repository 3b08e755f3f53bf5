// The forms for scripts: CSV and JSON lines read back by Python's csv and json modules hold
// every field of the tab-separated row, with "." for decimals and ISO 8601 times whatever
// the locale (C and German); --output picks the form by extension and "-" is standard
// output, the PDF report included.
#include "BaseUnit.h"
#include "CliProcess.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString cli = QStringLiteral(VELOR_CLI);
const QString sample = QStringLiteral(VELOR_SAMPLE_FRAMES);

// The rows of a file as Python's csv or json module reads them, fields split.
std::vector<QStringList> readWithPython(const char* form, const QString& file) {
    // Runs the VELOR_READ_ROWS script under VELOR_PYTHON with the form and file. Each line it
    // prints is one row, with its fields separated by tabs.
    const ProgramRun r =
        runProgram(QStringLiteral(VELOR_PYTHON), {QStringLiteral(VELOR_READ_ROWS), form, file});
    EXPECT_EQ(r.exitCode, 0) << form << ": " << r.err.toStdString();
    std::vector<QStringList> rows;
    for (const QString& line : r.outLines()) {
        rows.push_back(line.split(u'\t'));
    }
    return rows;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    // The QFile closes when the function returns, so the file is complete before the caller hands
    // it to the reader.
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// The value text of a tab-separated row with "." for its decimal separator.
QString pointDecimal(QString text, QChar separator) {
    // For example, "0,029" with ',' gives "0.029". With '.' the text is unchanged.
    return text.replace(separator, u'.');
}

// A base-unit number as text reads back as the number the tab-separated row stands for.
void expectBaseValue(const QString& number, const QString& unit, const QString& tsvValue,
                     const QString& tsvUnit, const std::string& where) {
    // When baseUnitValue gives no number for the row's value and unit, the base-unit field must be
    // empty. Otherwise the text must parse as a double exactly equal to it, with the base unit
    // that baseUnitScale gives for the row's unit.
    const std::optional<double> expected = baseUnitValue(tsvValue, tsvUnit);
    if (!expected) {
        EXPECT_TRUE(number.isEmpty()) << where << ": " << number.toStdString();
        return;
    }
    bool ok = false;
    EXPECT_EQ(number.toDouble(&ok), *expected) << where << ": " << number.toStdString();
    EXPECT_TRUE(ok) << where;
    EXPECT_EQ(unit, baseUnitScale(tsvUnit)->unit) << where;
}

// The ISO time of a CSV or JSON row against the row's local time stamp: the same moment to
// within a minute (the runs are apart), with milliseconds and Berlin's winter offset.
void expectIsoTime(const QString& iso, const QString& tsvTime, const std::string& where) {
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\+01:00$"))
                    .match(iso)
                    .hasMatch())
        << where << ": " << iso.toStdString();
    const QDateTime a = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // The row's stamp carries no zone. It is read as Berlin time, the TZ given to the program, so
    // both stamps name the same moment before they are compared as seconds since the epoch.
    QDateTime b = QDateTime::fromString(tsvTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    b.setTimeZone(QTimeZone("Europe/Berlin"));
    ASSERT_TRUE(a.isValid() && b.isValid()) << where;
    EXPECT_LT(std::abs(a.toSecsSinceEpoch() - b.toSecsSinceEpoch()), 60) << where;
}

} // namespace

// The parameter is the LC_ALL value for every run of the test.
class CliFormatsInLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(CliFormatsInLocale, CsvAndJsonLinesHoldEveryFieldOfTheTabSeparatedRow) {
    const std::map<QString, QString> env{
        {QStringLiteral("LC_ALL"), QString::fromLatin1(GetParam())},
        {QStringLiteral("TZ"), QStringLiteral("Europe/Berlin")}};
    // The tab-separated rows should use ',' for the German locale names and '.' for the others.
    const QChar separator = QString::fromLatin1(GetParam()).startsWith(u"de") ? u',' : u'.';
    QTemporaryDir dir;
    const ProgramRun tsv = runProgram(cli, {"decode", "--hex", sample}, env);
    const ProgramRun csv = runProgram(cli, {"decode", "--hex", "--format=csv", sample}, env);
    const QString jsonFile = dir.filePath(QStringLiteral("rows.jsonl"));
    // No --format is given, so the .jsonl extension of -o has to select JSON lines.
    const ProgramRun jsonl = runProgram(cli, {"decode", "--hex", "-o", jsonFile, sample}, env);
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err.toStdString();
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    ASSERT_EQ(jsonl.exitCode, 0) << jsonl.err.toStdString();
    EXPECT_TRUE(csv.out.endsWith("\r\n")); // RFC 4180 line ends

    std::vector<QStringList> tsvRows;
    for (const QString& line : tsv.outLines()) {
        tsvRows.push_back(line.split(u'\t'));
    }
    const std::vector<QStringList> csvRows =
        readWithPython("csv", writeFile(dir, QStringLiteral("rows.csv"), csv.out));
    const std::vector<QStringList> jsonRows = readWithPython("jsonl", jsonFile);
    ASSERT_EQ(tsvRows.size(), 5u);
    ASSERT_EQ(csvRows.size(), tsvRows.size());
    ASSERT_EQ(jsonRows.size(), tsvRows.size());
    // The locale's own separator is in the tab-separated rows, "." in the others.
    EXPECT_EQ(tsvRows[0][3], QStringLiteral("123") + separator + QStringLiteral("45"));
    EXPECT_EQ(csvRows[0][3], QStringLiteral("123.45"));

    for (std::size_t i = 0; i < tsvRows.size(); ++i) {
        const QStringList& t = tsvRows[i];
        const QStringList& c = csvRows[i];
        const QStringList& j = jsonRows[i];
        const std::string where = GetParam() + std::string(" row ") + std::to_string(i + 1);
        ASSERT_EQ(t.size(), 9) << where;
        // Fields 0 to 8 mirror the row, and 9 to 12 hold both values in base units with their
        // units. JSON field 13 is checked against OL below, and its last two fields are not
        // checked here.
        ASSERT_EQ(c.size(), 13) << where;
        ASSERT_EQ(j.size(), 16) << where;
        EXPECT_EQ(c[0], t[0]) << where;
        EXPECT_EQ(j[0], t[0]) << where;
        expectIsoTime(c[1], t[1], where);
        expectIsoTime(j[1], t[1], where);
        for (int f = 2; f <= 8; ++f) {
            // Only fields 3 and 6, the primary and secondary values, have their decimal separator
            // turned into '.'. All other fields must match exactly.
            const QString expected = f == 3 || f == 6 ? pointDecimal(t[f], separator) : t[f];
            EXPECT_EQ(c[f], expected) << where << " field " << f;
            EXPECT_EQ(j[f], expected) << where << " field " << f;
        }
        expectBaseValue(c[9], c[10], t[3], t[4], where + " csv primary");
        expectBaseValue(c[11], c[12], t[6], t[7], where + " csv secondary");
        expectBaseValue(j[9], j[10], t[3], t[4], where + " json primary");
        expectBaseValue(j[11], j[12], t[6], t[7], where + " json secondary");
        // JSON field 13 holds "OL" exactly when the primary value is OL, and is empty otherwise.
        EXPECT_EQ(j[13], t[3] == u"OL" ? QStringLiteral("OL") : QString()) << where;
    }
}

// Runs the whole test once under C.UTF-8 and once under de_DE.UTF-8. Only the second gives ',' in
// the tab-separated rows.
INSTANTIATE_TEST_SUITE_P(Locales, CliFormatsInLocale, ::testing::Values("C.UTF-8", "de_DE.UTF-8"));

TEST(CliFormats, OutputFileAndStandardOutputByName) {
    QTemporaryDir dir;
    // The upper-case ".CSV" must still select CSV, so extensions match without regard to case.
    const QString csvFile = dir.filePath(QStringLiteral("x.CSV"));
    const ProgramRun toFile = runProgram(cli, {"decode", "--hex", "--output", csvFile, sample});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    EXPECT_TRUE(toFile.out.isEmpty());
    EXPECT_TRUE(toFile.err.contains("5 rows written to " + csvFile.toUtf8()));
    EXPECT_EQ(readWithPython("csv", csvFile).size(), 5u);
    // No ".xls" name is made beside the given one, so the path is used as given.
    EXPECT_FALSE(QFile::exists(csvFile + QStringLiteral(".xls")));

    const ProgramRun dash =
        runProgram(cli, {"decode", "--hex", "--output=-", "--format=jsonl", sample});
    ASSERT_EQ(dash.exitCode, 0) << dash.err.toStdString();
    EXPECT_EQ(dash.outLines().size(), 5);
    EXPECT_TRUE(dash.out.startsWith("{\"seq\":1,\"time\":"));

    // Standard input named "-" and the tab-separated rows to "-".
    QFile hex(sample);
    ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
    // The output and the input are both "-": the rows go to standard output, and the hex text
    // comes from standard input.
    const ProgramRun pipe = runProgram(cli, {"decode", "--hex", "-o", "-", "-"}, {}, hex.readAll());
    EXPECT_EQ(pipe.exitCode, 0);
    EXPECT_EQ(pipe.outLines().size(), 5);
}

TEST(CliFormats, RecordPrintsOneFormAndWritesAnotherRowByRow) {
    QTemporaryDir dir;
    const QString jsonFile = dir.filePath(QStringLiteral("live.jsonl"));
    // --format picks CSV for standard output, while the .jsonl extension picks JSON lines for the
    // file. The message on standard error counts the rows written to that file.
    const ProgramRun r =
        runProgram(cli, {"record", "--sim", "-n", "3", "--format", "csv", "-o", jsonFile});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("3 rows written to " + jsonFile.toUtf8())) << r.err.toStdString();
    const std::vector<QStringList> csvRows =
        readWithPython("csv", writeFile(dir, QStringLiteral("printed.csv"), r.out));
    const std::vector<QStringList> jsonRows = readWithPython("jsonl", jsonFile);
    ASSERT_EQ(csvRows.size(), 3u);
    ASSERT_EQ(jsonRows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(jsonRows[i][0], csvRows[i][0]);
        for (int f = 2; f <= 12; ++f) { // all but the time, taken a moment apart
            EXPECT_EQ(jsonRows[i][f], csvRows[i][f]) << "row " << i << " field " << f;
        }
    }
}

TEST(CliFormats, ReportPdfToStandardOutputReadsInPdfinfo) {
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("run.txt"));
    // Produces a .txt records file from the sample for report to read.
    ASSERT_EQ(runProgram(cli, {"decode", "--hex", "-o", records, sample}).exitCode, 0);
    // bash pipes report's PDF from standard output into pdfinfo. pipefail makes the status
    // non-zero if either side fails. The two paths arrive as $0 and $1 rather than being pasted
    // into the script text, and the run has no window system.
    const ProgramRun r = runProgram(
        QStringLiteral("bash"),
        {"-c", "set -o pipefail; \"$0\" report \"$1\" --pdf - | pdfinfo -", cli, records},
        withoutDisplay());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Pages: +1$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(r.out))
            .hasMatch())
        << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("written to standard output")) << r.err.toStdString();
    // "-" must mean standard output, not a file named "-" in the working directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral("-")));
}
