// velor-cli: the meter core on the command line, a headless companion of the window.
#include "CommandLine.h"
#include "DecodeCommand.h"
#include "ListCommand.h"
#include "RecordCommand.h"
#include "ReportCommand.h"
#include "SimulateCommand.h"
#include "SortCommand.h"
#include "SortOptions.h"
#include "StatsCommand.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The short listing under "Commands" in the plain help; programCommandLine gives the man page each
// listed command's own text instead.
const QString commandList = QStringLiteral(
    "  list              the meter cables (bridges) and serial ports present\n"
    "  record            log the meter's readings live from a bridge or a serial port\n"
    "  decode [FILE]     decode the meter's raw bytes into record rows\n"
    "  simulate          a simulated meter on a new pseudo-terminal\n"
    "  report FILE       write the printed report of a record file as PDF\n"
    "  stats FILE        statistics per quantity of a record file\n"
    "  sort FILE         sort the parts in a record file into tolerance bins\n"
    "Run 'velor-cli COMMAND --help' for a command's options.\n");

// Given without a man text, so help and man page show the same lines.
const QString filesSection = QStringLiteral(
    "  ~/.local/share/VELOR/journal/session-*.txt\n"
    "                      the window's session journals, tab-separated record files\n"
    "                      that 'velor-cli report' reads like any other (in\n"
    "                      XDG_DATA_HOME when that is set)\n"
    "  /usr/lib/udev/rules.d/70-velor-cp2110.rules\n"
    "                      gives the user at the seat access to the meter's cable\n"
    "                      (USB 10C4:EA80); without it 'list' shows ACCESS no\n");

const QString examplesSection =
    QStringLiteral("  $ velor-cli list\n"
                   "  $ velor-cli record --device SIM0002 --sim --sim-bridges 2 -n 5\n"
                   "  $ velor-cli record -p ttyUSB0 -s 3600 -o run.csv\n"
                   "  $ velor-cli record --format=jsonl | head -3\n"
                   "  $ velor-cli decode --hex frames.hex --format csv\n"
                   "  $ velor-cli report run.xls --pdf - | lp\n");

// Every command's options and help, in the order of the list above.
std::vector<std::unique_ptr<CommandLine>> commandLines() {
    // Each entry's commandManText() becomes one subsection of the man page's Commands section, in
    // this order.
    std::vector<std::unique_ptr<CommandLine>> all;
    all.push_back(listCommandLine());
    all.push_back(recordCommandLine());
    all.push_back(decodeCommandLine());
    all.push_back(simulateCommandLine());
    all.push_back(reportCommandLine());
    return all;
}

// Built anew each time it is used: the program's own options and help, with no command attached.
// It handles "velor-cli --help", "--version" and "help".
std::unique_ptr<CommandLine> programCommandLine() {
    auto line = std::make_unique<CommandLine>(
        QStringLiteral("velor-cli"), QString(), QStringLiteral("COMMAND [OPTION]..."),
        QStringLiteral("The command line of VELOR, the companion program of a handheld LCR "
                       "meter: lists\nthe meter's cables, records its readings live, decodes "
                       "its raw frames, serves\na simulated meter and prints record files as "
                       "PDF. Options take their value as\n--opt value or --opt=value."));
    // Each command subsection is followed by a blank line.
    QString manCommands;
    for (const auto& command : commandLines()) {
        manCommands += command->commandManText() + u'\n';
    }
    line->addSection(QStringLiteral("Commands"), commandList, manCommands);
    line->addSection(QStringLiteral("Exit status"),
                     QStringLiteral("0 on success; 1 when the command failed (the reason on "
                                    "standard error); 2 for a\nbad command or option.\n"));
    line->addSection(QStringLiteral("Files"), filesSection);
    line->addSection(QStringLiteral("Examples"), examplesSection);
    // No positional arguments are allowed. Here the arguments start with '-', so any word after
    // the options is reported as an unexpected argument.
    line->setMaxPositionals(0);
    return line;
}

} // namespace

int main(int argc, char** argv) {
    // The command is read from argv before any application object exists, because report, sort and
    // stats build their own from argc and argv.
    const char* command = argc > 1 ? argv[1] : "";
    // The report paints text, which needs an application object of its own kind.
    if (std::strcmp(command, "report") == 0) {
        return runReportCommand(argc, argv);
    }
    // So does sort's lot report; stats reads files alone.
    if (std::strcmp(command, "sort") == 0) {
        return runSortCommand(argc, argv);
    }
    if (std::strcmp(command, "stats") == 0) {
        return runStatsCommand(argc, argv);
    }
    // record's lot report (--pdf) paints too.
    const std::unique_ptr<QCoreApplication> app =
        cliApplication(argc, argv, std::strcmp(command, "record") == 0 && asksForPdf(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("velor-cli"));
    QStringList args = QCoreApplication::arguments().mid(1);
    // This branch covers no arguments at all, or a leading option. parse returns a status for
    // --help, --version or a bad option. With nothing to act on, for example a bare "velor-cli",
    // it returns empty and the usage error below ends with status 2.
    if (args.isEmpty() || args.front().startsWith(u'-')) {
        // The program's own options: --help, --version.
        const std::unique_ptr<CommandLine> line = programCommandLine();
        if (const std::optional<int> code = line->parse(args)) {
            return *code;
        }
        return line->usageError(QStringLiteral("no command given; usage: velor-cli COMMAND "
                                               "[OPTION]..."));
    }
    // takeFirst leaves only the command's own arguments; CommandLine::parse puts the program name
    // back in front itself.
    const QString name = args.takeFirst();
    if (name == u"decode") {
        return runDecodeCommand(args);
    }
    if (name == u"record") {
        return runRecordCommand(args);
    }
    if (name == u"list") {
        return runListCommand(args);
    }
    if (name == u"simulate") {
        return runSimulateCommand(args);
    }
    // "help" prints the same text as --help and exits with 0.
    if (name == u"help") {
        std::fputs(qPrintable(programCommandLine()->helpText()), stdout);
        return 0;
    }
    // "velor-cli foo" prints "velor-cli: unknown command 'foo' (see 'velor-cli --help')" and ends
    // with status 2.
    return programCommandLine()->usageError(QStringLiteral("unknown command '%1'").arg(name));
}
