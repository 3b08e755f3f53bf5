#include "ReportCommand.h"

#include "RecordFileReader.h"
#include "RecordReport.h"
#include "RecordReportPainter.h"
#include "RecordTable.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>

#include <cstdio>

namespace {

void printReportHelp(std::FILE* out) {
    std::fputs("usage: velor-cli report FILE --pdf OUT.pdf\n"
               "Writes the printed record report of a record file (\".xml\" the XML data\n"
               "packet, any other name tab-separated text, as the program saves them) as a\n"
               "PDF file: A4, the title with today's date and time, 41 rows on the first\n"
               "page and 44 on every further one. OUT.pdf is replaced only once it is\n"
               "complete. Needs no display.\n"
               "  --pdf OUT.pdf   the PDF file to write\n"
               "  --help          show this help\n"
               "Exit status: 0 when written; 1 when FILE cannot be read as a record file or\n"
               "OUT.pdf cannot be written; 2 for bad arguments.\n",
               out);
}

// One line on why FILE gave no report.
QString reportLoadFailure(const QString& input, const RecordLoadResult& loaded,
                          const RecordTable& table) {
    using Outcome = RecordLoadResult::Outcome;
    switch (loaded.outcome) {
    case Outcome::NotRegular:
        return QStringLiteral("cannot read %1: not a regular file (only a regular file can be "
                              "opened, not a folder, pipe or device)")
            .arg(input);
    case Outcome::Changed:
        return QStringLiteral("cannot read %1: it changed while it was read").arg(input);
    case Outcome::CannotOpen:
    case Outcome::ReadError:
        return QStringLiteral("cannot read %1: %2").arg(input, loaded.reason);
    default:
        return QStringLiteral("%1 is not a readable record file (failed after %2 rows)")
            .arg(input)
            .arg(table.rowCount());
    }
}

} // namespace

int runReportCommand(int argc, char** argv) {
    // No display is needed, nor used if there is one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velor-cli"));
    QStringList args = QCoreApplication::arguments();
    args.remove(0, std::min<qsizetype>(2, args.size())); // program and command

    QString input;
    QString output;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--help" || a == u"-h") {
            printReportHelp(stdout);
            return 0;
        } else if (a == u"--pdf") {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                std::fputs("velor-cli: --pdf needs a file name\n", stderr);
                return 2;
            }
            output = args[++i];
        } else if (a.startsWith(u"--")) {
            std::fprintf(stderr, "velor-cli: unknown option %s (see velor-cli report --help)\n",
                         qPrintable(a));
            return 2;
        } else if (input.isEmpty()) {
            input = a;
        } else {
            std::fputs("velor-cli: report takes one FILE\n", stderr);
            return 2;
        }
    }
    if (input.isEmpty() || output.isEmpty()) {
        std::fputs("velor-cli: report needs FILE and --pdf OUT.pdf (see velor-cli report "
                   "--help)\n",
                   stderr);
        return 2;
    }

    // Read through the safe reader alone: a FIFO, a device or a folder is refused before
    // any open that could block, as the window refuses it.
    RecordTable table;
    const RecordLoadResult loaded = readRecordFile(input, &table);
    if (!loaded.ok()) {
        std::fprintf(stderr, "velor-cli: %s\n", qPrintable(reportLoadFailure(input, loaded, table)));
        return 1;
    }

    const RecordReport report(table, QLocale::system(), QDateTime::currentDateTime());
    const ReportExportResult written = exportRecordReportPdf(report, output);
    if (!written.ok) {
        std::fprintf(stderr, "velor-cli: cannot write %s: %s\n", qPrintable(output),
                     qPrintable(written.error));
        return 1;
    }
    std::fprintf(stderr, "velor-cli: %d rows on %d pages written to %s\n", table.rowCount(),
                 report.pageCount(), qPrintable(output));
    return 0;
}
