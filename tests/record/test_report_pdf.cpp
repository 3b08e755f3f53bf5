// The report's real output read back with real tools: PDF files exported for tables of
// several sizes, checked with poppler's pdfinfo and pdftotext; velor-cli report on the
// record files the program writes; exports that fail or are cancelled.
#include "RecordFileWriter.h"
#include "RecordReport.h"
#include "RecordReportPainter.h"
#include "ReportTestSupport.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <ostream>

#include <sys/stat.h>

namespace {

// The header line's words in column order, as pdftotext yields them; each page's first line below
// the title block must equal this list.
const QStringList headerWords = {"NO.",   "Time",   "MMode", "MValue", "MUnit",
                                 "SMode", "SValue", "SUnit", "Freq"};

// The words pdftotext finds on a row's line (the empty SUnit cell leaves none).
QStringList rowWords(int i) {
    // Row i counts from 1; the date and time come out as two words. For i = 7 this gives "7",
    // "2026-12-12", "10:07:00", "Cp", "v7", "nF", "D", "0.07", "1KHz". For i = 86 it gives
    // "10:26:00", "0.06" and "100Hz".
    return {QString::number(i),
            QStringLiteral("2026-12-12"),
            QStringLiteral("10:%1:00").arg(i % 60, 2, 10, QChar(u'0')),
            QStringLiteral("Cp"),
            QStringLiteral("v%1").arg(i),
            QStringLiteral("nF"),
            QStringLiteral("D"),
            QStringLiteral("0.0%1").arg(i % 10),
            i % 2 ? QStringLiteral("1KHz") : QStringLiteral("100Hz")};
}

// An unopenable or missing file reads as an empty array, so it never equals any expected non-empty
// content.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the open succeeds and every byte is written.
bool writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A table size paired with the page count its exported PDF must have.
struct PdfCase {
    int rows;
    int pages;
};

// gtest prints a parameter through PrintTo, so a failing instance is named by its row count.
void PrintTo(const PdfCase& c, std::ostream* os) {
    *os << c.rows << " rows";
}

class ReportPdf : public ::testing::TestWithParam<PdfCase> {
protected:
    // reportTestApp runs before every parameterised case, since each case builds its own fixture.
    ReportPdf() { reportTestApp(); }
};

TEST_P(ReportPdf, PagesHoldTheTitleHeadersRowsAndFooters) {
    const PdfCase& c = GetParam();
    RecordTable table;
    fillReportRows(table, c.rows);
    const RecordReport report(table, QLocale(QStringLiteral("en_US")),
                              QDateTime(QDate(2026, 12, 12), QTime(14, 7)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    // On failure the assertion prints result.error as the reason.
    const ReportExportResult result = exportRecordReportPdf(report, file);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const PdfInfo info = pdfInfo(file);
    EXPECT_EQ(info.pages, c.pages);
    // 595 x 842 points is A4 with its long side upright.
    EXPECT_EQ(info.pageSize, QStringLiteral("595 x 842 pts (A4)")); // portrait
    // One face, Arial or its metric twin, embedded.
    const QStringList fonts =
        runPoppler(QStringLiteral("pdffonts"), {file}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 1);
    EXPECT_TRUE(
        fonts[0].contains(QRegularExpression(QStringLiteral("^(Arial|LiberationSans|Arimo)"))))
        << fonts[0].toStdString();
    // The padded " yes " is pdffonts' column saying the font is embedded.
    EXPECT_TRUE(fonts[0].contains(QStringLiteral(" yes "))) << "embedded";
    for (int page = 1; page <= c.pages; ++page) {
        SCOPED_TRACE(page);
        QStringList lines = pdfPageLines(file, page);
        // Page 1 carries a title and a date line above the header, so it needs at least four
        // lines. Later pages need at least the header and the footer.
        ASSERT_GE(lines.size(), page == 1 ? 4 : 2);
        if (page == 1) {
            EXPECT_EQ(lines.takeFirst(), "Data");
            // The en_US short date and time of the report's 14:07 on 12 December.
            EXPECT_EQ(words(lines.takeFirst()), (QStringList{"12/12/26", "14:07"}));
        }
        EXPECT_EQ(words(lines.takeFirst()), headerWords);
        // The footer reads page/pages, e.g. "2/3" on the second of three pages.
        EXPECT_EQ(lines.takeLast(), QStringLiteral("%1/%2").arg(page).arg(c.pages));
        const ReportPageRows rows = report.pageRows(page);
        // With title, date, header and footer taken off, only data lines remain. rows.first counts
        // from 0 and rowWords from 1, hence the +1 and first + count.
        ASSERT_EQ(lines.size(), rows.count);
        if (rows.count > 0) {
            EXPECT_EQ(words(lines.first()), rowWords(rows.first + 1));
            EXPECT_EQ(words(lines.last()), rowWords(rows.first + rows.count));
        }
    }
}

// Zero rows still make one page. With 41 rows on page 1 and 44 on each later page, 42 rows need 2
// pages and 86 (41 + 44 + 1) need 3.
INSTANTIATE_TEST_SUITE_P(Report, ReportPdf,
                         ::testing::Values(PdfCase{0, 1}, PdfCase{42, 2}, PdfCase{86, 3}));

// A date wider than its box (the C locale's "12 Dec 2026") keeps clear of the time.
TEST(ReportPdfFile, ALongDateDoesNotRunIntoTheTime) {
    reportTestApp();
    RecordTable table;
    // An empty table in the C locale, whose date form is the wide "12 Dec 2026".
    const RecordReport report(table, QLocale::c(), QDateTime(QDate(2026, 12, 12), QTime(9, 7)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("date.pdf"));
    ASSERT_TRUE(exportRecordReportPdf(report, file).ok);
    const QStringList lines = pdfPageLines(file, 1);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(words(lines[1]), (QStringList{"12", "Dec", "2026", "09:07"}));
}

// The same long date on the page itself: drawn whole, its first digit left of its box
// rather than cut off at the box's edge.
TEST(ReportPdfFile, ALongDateIsDrawnWholeLeftOfItsBox) {
    reportTestApp();
    RecordTable table;
    const RecordReport report(table, QLocale::c(), QDateTime(QDate(2026, 12, 12), QTime(9, 7)));
    // The page is rendered at 8 pixels per paper unit, so layout rectangles scale to pixels by the
    // same factor.
    const double pxPerMm = 8;
    QImage page(qRound(reportlayout::paperWidth * pxPerMm),
                qRound(reportlayout::paperHeight * pxPerMm), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // Painting into the full image rectangle keeps layout coordinates times pxPerMm equal to pixel
    // positions.
    paintRecordReportPage(painter, report, 1, QRectF(QPointF(0, 0), QSizeF(page.size())));
    painter.end();
    const std::vector<ReportText> items = report.pageItems(1);
    const auto date = std::find_if(items.begin(), items.end(), [](const ReportText& t) {
        return t.text == QStringLiteral("12 Dec 2026");
    });
    ASSERT_NE(date, items.end());
    const QRect box = QRectF(date->rect.topLeft() * pxPerMm, date->rect.size() * pxPerMm)
                          .toAlignedRect();
    int inkLeftOfBox = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        // Counts dark pixels (gray below 128) in a strip 6 units (48 px) wide just left of the
        // box, over the box's height. Any ink there means the text runs past the box's left edge.
        for (int x = box.left() - qRound(6 * pxPerMm); x < box.left(); ++x) {
            inkLeftOfBox += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inkLeftOfBox, 0) << "the date's first digit is cut off at its box";
}

TEST(ReportPdfFile, ACancelledExportLeavesNoPartialFileAndKeepsTheOldOne) {
    reportTestApp();
    RecordTable table;
    // 200 rows make 5 pages (41 + 3 × 44 = 173 < 200), which the callback checks as total.
    fillReportRows(table, 200);
    const RecordReport report(table, QLocale::c(), QDateTime::currentDateTime());
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    ASSERT_TRUE(writeAll(kept, "old contents"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.pdf"));
    int calls = 0;
    for (const QString& file : {kept, fresh}) {
        const ReportExportResult result =
            exportRecordReportPdf(report, file, [&calls](int done, int total) {
                ++calls;
                EXPECT_EQ(total, 5);
                return done < 2;
            });
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.cancelled);
    }
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(readAll(kept), "old contents");
    EXPECT_FALSE(QFile::exists(fresh));
    // Hidden files are listed too, so no leftover temporary file can hide from this check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
}

TEST(ReportPdfFile, AnUnwritableTargetIsAnErrorWithAReason) {
    reportTestApp();
    RecordTable table;
    const RecordReport report(table, QLocale::c(), QDateTime::currentDateTime());
    QTemporaryDir dir;
    // One target lies in a directory that does not exist, and the other is the directory itself.
    for (const QString& file : {dir.filePath(QStringLiteral("missing/out.pdf")), dir.path()}) {
        const ReportExportResult result = exportRecordReportPdf(report, file);
        EXPECT_FALSE(result.ok) << file.toStdString();
        EXPECT_FALSE(result.cancelled);
        EXPECT_FALSE(result.error.isEmpty());
    }
    // The failed export must not have created the missing directory.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
}

struct CliRun {
    // Stays -1 when the process times out or does not exit normally.
    int exitCode = -1;
    QString err;
};

CliRun runCli(const QStringList& args) {
    QProcess cli;
    // VELOR_CLI supplies the program's path. Only stderr is collected, waiting at most 60 seconds.
    cli.start(QStringLiteral(VELOR_CLI), args);
    CliRun run;
    if (!cli.waitForFinished(60000)) {
        ADD_FAILURE() << "velor-cli did not finish";
        return run;
    }
    // A crash counts as -1, never as an exit code.
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// The lines velor-cli itself wrote (Qt's own warnings about the environment left out).
QStringList cliLines(const QString& err) {
    // Keeps only lines prefixed "velor-cli:", dropping any other stderr output.
    QStringList lines;
    for (const QString& line : err.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("velor-cli:"))) {
            lines << line;
        }
    }
    return lines;
}

TEST(ReportCli, MakesTheSameReportFromEveryRecordFileForm) {
    RecordTable table;
    fillReportRows(table, 86);
    QTemporaryDir dir;
    // The same 86-row table is saved under three suffixes. Each file must yield an identical
    // three-page PDF.
    for (const char* name : {"rows.xls", "rows.txt", "rows.xml"}) {
        SCOPED_TRACE(name);
        const QString input = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(saveRecordFile(table, input).ok);
        const QString pdf = input + QStringLiteral(".pdf");
        const CliRun run = runCli({QStringLiteral("report"), input, QStringLiteral("--pdf"), pdf});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(pdfInfo(pdf).pages, 3);
        const QStringList last = pdfPageLines(pdf, 3);
        // The last page has no title: header, row 86 alone, then the "3/3" footer.
        ASSERT_EQ(last.size(), 3);
        EXPECT_EQ(words(last[1]), rowWords(86));
        EXPECT_EQ(last[2], "3/3");
    }
}

// The closing line counts in words that agree with their numbers.
TEST(ReportCli, SaysHowManyRowsOnHowManyPages) {
    QTemporaryDir dir;
    const struct {
        int rows;
        const char* says;
    } cases[] = {{0, "0 rows on 1 page"}, {1, "1 row on 1 page"}, {42, "42 rows on 2 pages"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        RecordTable table;
        fillReportRows(table, c.rows);
        const QString input = dir.filePath(QStringLiteral("rows%1.txt").arg(c.rows));
        ASSERT_TRUE(saveRecordFile(table, input).ok);
        const QString pdf = input + QStringLiteral(".pdf");
        const CliRun run = runCli({QStringLiteral("report"), input, QStringLiteral("--pdf"), pdf});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // A success prints exactly one velor-cli line, naming the counts and the output path.
        EXPECT_EQ(cliLines(run.err),
                  QStringList{QStringLiteral("velor-cli: %1 written to %2")
                                  .arg(QString::fromLatin1(c.says), pdf)});
    }
}

TEST(ReportCli, UnreadableInputOrUnwritableOutputFailsWithOneLine) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    RecordTable table;
    fillReportRows(table, 3);
    ASSERT_TRUE(saveRecordFile(table, good).ok);
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    // A header followed by a line whose first field is not a number.
    ASSERT_TRUE(writeAll(bad, "NO\tTime\r\nnot a number\tx\r\n"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    // out starts as "old" so every failing case can be checked to leave it untouched.
    ASSERT_TRUE(writeAll(out, "old"));
    // A FIFO nobody writes to: an open that waits for a writer would never return.
    const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
    // mkfifo returns 0 on success; 0600 keeps it to the owner.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        QString input;
        QString output;
        const char* says;
    } cases[] = {
        {dir.filePath(QStringLiteral("absent.xls")), out, "cannot read"},
        {bad, out, "not a readable record file"},
        {fifo, out, "not a regular file"},
        {QStringLiteral("/dev/zero"), out, "not a regular file"},
        {QStringLiteral("/dev/null"), out, "not a regular file"},
        {dir.path(), out, "not a regular file"},
        {good, dir.filePath(QStringLiteral("no/such/dir/out.pdf")), "cannot write"},
        {good, dir.path(), "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const CliRun run =
            runCli({QStringLiteral("report"), c.input, QStringLiteral("--pdf"), c.output});
        // Every failure exits with 1 and prints exactly one message line naming its cause.
        EXPECT_EQ(run.exitCode, 1);
        const QStringList lines = cliLines(run.err);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.says))) << lines[0].toStdString();
        EXPECT_EQ(readAll(out), "old");
    }
    // A missing --pdf, or --pdf with no file after it, exits with 2, apart from the failures
    // above.
    EXPECT_EQ(runCli({QStringLiteral("report"), good}).exitCode, 2);
    EXPECT_EQ(runCli({QStringLiteral("report"), QStringLiteral("--pdf")}).exitCode, 2);
}

// A record file cut short while velor-cli reads it: said so, and nothing is written.
TEST(ReportCli, AFileThatShrinksWhileItIsReadIsSaidToHaveChanged) {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("big.txt"));
    const QByteArray line = "1\t2026-12-12 10:00:00\tCs\t100.5\tnF\tD\t0.029\t\t1KHz\r\n";
    // A million data lines make the read last long enough to be cut partway.
    ASSERT_TRUE(writeAll(input, "NO\tTime\r\n" + line.repeated(1000000)));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    QProcess cli;
    cli.start(QStringLiteral(VELOR_CLI), {QStringLiteral("report"), input, QStringLiteral("--pdf"), out});
    ASSERT_TRUE(cli.waitForStarted());
    // Cut once the command has the file open, as another program might.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(cli.processId());
    const auto hasItOpen = [&] {
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
            // Compared against the canonical path because fd links point to resolved paths.
            if (fd.symLinkTarget() == QFileInfo(input).canonicalFilePath()) {
                return true;
            }
        }
        return false;
    };
    // Polls every millisecond until the child holds the file or has already exited.
    while (cli.state() == QProcess::Running && !hasItOpen()) {
        QThread::msleep(1);
    }
    QFile file(input);
    // Truncating to half the size while the read runs cuts the file short under the reader.
    ASSERT_TRUE(file.resize(file.size() / 2));
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.exitCode(), 1);
    const QStringList lines = cliLines(QString::fromUtf8(cli.readAllStandardError()));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"changed while it was read")) << lines[0].toStdString();
    // No output file may exist at all, not even a partial one.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
