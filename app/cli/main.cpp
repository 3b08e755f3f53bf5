// velor-cli: the meter core on the command line, a headless companion of the window.
#include "DecodeCommand.h"
#include "RecordCommand.h"
#include "ReportCommand.h"
#include "SimulateCommand.h"
#include "SortCommand.h"
#include "StatsCommand.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

void printHelp(std::FILE* out) {
    std::fputs("usage: velor-cli COMMAND [options]\n"
               "commands:\n"
               "  decode [FILE]   decode the meter's raw bytes into record rows\n"
               "  record          log the meter's readings live from its USB bridge or a\n"
               "                  serial port\n"
               "  simulate        a simulated meter on a new pseudo-terminal\n"
               "  report FILE     write the printed report of a record file as PDF\n"
               "  stats FILE      statistics per quantity of a record file\n"
               "  sort FILE       sort the parts in a record file into tolerance bins\n"
               "run 'velor-cli COMMAND --help' for a command's options\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    // The report paints text, which needs an application object of its own kind.
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        return runReportCommand(argc, argv);
    }
    if (argc > 1 && (std::strcmp(argv[1], "stats") == 0 || std::strcmp(argv[1], "sort") == 0)) {
        return std::strcmp(argv[1], "sort") == 0 ? runSortCommand(argc, argv) : runStatsCommand(argc, argv);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velor-cli"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        printHelp(stderr);
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == u"--help" || command == u"-h" || command == u"help") {
        printHelp(stdout);
        return 0;
    }
    if (command == u"decode") {
        return runDecodeCommand(args);
    }
    if (command == u"record") {
        return runRecordCommand(args);
    }
    if (command == u"simulate") {
        return runSimulateCommand(args);
    }
    std::fprintf(stderr, "velor-cli: unknown command %s\n", qPrintable(command));
    printHelp(stderr);
    return 2;
}
