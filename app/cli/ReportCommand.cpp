#include "ReportCommand.h"

#include "RecordFileReader.h"
#include "RecordReport.h"
#include "RecordReportPainter.h"
#include "RecordTable.h"

#include <QDateTime>
#include <QFile>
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

    QFile probe(input);
    if (!probe.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "velor-cli: cannot read %s: %s\n", qPrintable(input),
                     qPrintable(probe.errorString()));
        return 1;
    }
    probe.close();
    RecordTable table;
    if (!loadRecordFile(input, &table)) {
        std::fprintf(stderr, "velor-cli: %s is not a readable record file (failed after %d rows)\n",
                     qPrintable(input), table.rowCount());
        return 1;
    }

    const RecordReport report(table, QLocale::system(), QDateTime::currentDateTime());
    const ReportExportResult written = exportRecordReportPdf(report, output);
    if (!written.ok) {
        std::fprintf(stderr, "velor-cli: cannot write %s: %s\n", qPrintable(output),
                     qPrintable(written.error));
        return 1;
    }
    const int rows = table.rowCount();
    const int pages = report.pageCount();
    std::fprintf(stderr, "velor-cli: %d %s on %d %s written to %s\n", rows,
                 rows == 1 ? "row" : "rows", pages, pages == 1 ? "page" : "pages",
                 qPrintable(output));
    return 0;
}
