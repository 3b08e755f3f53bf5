// velor-cli stats: count, minimum, maximum, mean and standard deviation per quantity of a
// record file, every value in its base unit.
#include "StatsCommand.h"

#include "ReadingJson.h"
#include "ReadingStatistics.h"
#include "SortOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace {

// Printed as it stands on --help. The exit statuses it names match this function: 2 from the
// argument checks below, 0 after printing, and 1 when the output cannot be written.
const char* statsHelp =
    "usage: velor-cli stats FILE [--format text|json]\n"
    "Statistics of the readings in a record file (\".xml\" the XML data packet, any other\n"
    "name tab-separated text): for the primary and the secondary display, per mode and\n"
    "unit dimension, the count, minimum, maximum, mean and sample standard deviation, in\n"
    "the base unit (F, H, Ohm, %, deg; none for D and Q). Readings without a number\n"
    "(OPEN, OL, -, …) are not counted.\n"
    "  --format text|json   text: a tab-separated table (default); json: one object\n"
    "  --help               show this help\n"
    "Exit status: 0 done; 1 FILE cannot be read as a record file; 2 bad arguments.\n";

} // namespace

int runStatsCommand(int argc, char** argv) {
    // The command builds its own plain application object rather than going through main's shared
    // setup, since it only reads files.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velor-cli"));
    QStringList args = QCoreApplication::arguments();
    // argv[1] is "stats". Removing it leaves the program name first, which
    // QCommandLineParser::parse takes as the program, so FILE is the only positional argument.
    args.removeAt(1); // the command
    QCommandLineParser parser;
    // The value name "form" with default "text" makes value() return "text" when --format is
    // absent.
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("form"),
                                    QStringLiteral("text"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(format);
    parser.addOption(help);
    parser.addPositionalArgument(QStringLiteral("file"), {});
    // An unknown option or a missing value is reported with Qt's message and exit status 2.
    if (!parser.parse(args)) {
        std::fprintf(stderr, "velor-cli: %s (see velor-cli stats --help)\n",
                     qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(statsHelp, stdout);
        return 0;
    }
    const QString form = parser.value(format);
    // Both checks share exit 2, and the file count is tested first. For example, "stats a b
    // --format xml" reports the FILE count, not the format.
    if (parser.positionalArguments().size() != 1 || (form != u"text" && form != u"json")) {
        std::fputs(parser.positionalArguments().size() != 1
                       ? "velor-cli: stats takes one FILE (see velor-cli stats --help)\n"
                       : "velor-cli: --format is text or json\n",
                   stderr);
        return 2;
    }
    ReadingStatistics stats;
    // Each row read goes to stats.add; the second callback empties the statistics when the reader
    // calls it. A nonzero status from the reader is returned as it stands, with nothing written to
    // standard output.
    if (const int status = streamRecordFileForCli(
            parser.positionalArguments().front(), [&](const ReadRow& row) { stats.add(row); },
            [&] { stats.clear(); })) {
        return status;
    }
    std::string out;
    if (form == u"json") {
        appendStatisticsJson(out, stats);
        out += '\n';
    } else {
        // The text form is a "rows" line with the total, then a header, then one line per group.
        out += "rows\t" + std::to_string(stats.rows()) + '\n';
        out += "display\tmode\tunit\tcount\tmin\tmax\tmean\tstdev\n";
        for (const ReadingStatistics::Group& g : stats.groups()) {
            out += displayName(g.display);
            out += '\t';
            out += g.mode.toUtf8().toStdString();
            out += '\t';
            out += g.unit.toUtf8().toStdString();
            out += '\t';
            out += std::to_string(g.stats.count());
            // These four figures use the same number writer as the JSON form, so both forms show
            // equal digits.
            for (double v : {g.stats.min(), g.stats.max(), g.stats.mean(), g.stats.stdev()}) {
                out += '\t';
                appendJsonNumber(out, v);
            }
            out += '\n';
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The whole output is buffered in out and written once. Exit status 1 when flushing it to
    // standard output fails.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
