#include "RecordCommand.h"

#include "CliFileSink.h"
#include "CliOptions.h"
#include "RecordSession.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr std::int64_t maxSeconds = 2000000;

} // namespace

void addRecordOptions(CommandLine* line) {
    line->addOption(QCommandLineOption(
        {QStringLiteral("d"), QStringLiteral("device")},
        QStringLiteral("record from the bridge with this serial number or device path (see "
                       "'velor-cli list'; default: the bridge whose serial number sorts first)"),
        QStringLiteral("SERIAL|PATH")));
    line->addOption(QCommandLineOption(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("record from the serial port NAME (ttyUSB0, /dev/pts/3) at 9600 baud, "
                       "8-N-1, not a bridge"),
        QStringLiteral("NAME")));
    addBridgeOptions(line);
    line->addOption(QCommandLineOption({QStringLiteral("n"), QStringLiteral("frames")},
                                       QStringLiteral("stop after N decoded frames"),
                                       QStringLiteral("N")));
    line->addOption(QCommandLineOption({QStringLiteral("s"), QStringLiteral("seconds")},
                                       QStringLiteral("stop after S seconds"),
                                       QStringLiteral("S")));
    line->addOption(QCommandLineOption(
        QStringLiteral("silence"),
        QStringLiteral("no data for S seconds means the link is lost (default 10)"),
        QStringLiteral("S")));
    addRowOptions(line,
                  QStringLiteral("also write the rows to FILE, in the form its extension names: "
                                 ".txt or .xls the tab-separated record file and .csv or .jsonl, "
                                 "each grown row by row and on disk within a second; .xml the XML "
                                 "data packet, written at the end; - is standard output"));
    line->addSection(
        QStringLiteral("Ending"),
        QStringLiteral("Ctrl-C, SIGTERM, a hang-up and a closed standard output end the "
                       "recording\nand write out what was recorded.\n"));
    line->addSection(
        QStringLiteral("Exit status"),
        QStringLiteral("0 when a limit or an interrupt ended the recording; 1 when no bridge was\n"
                       "found or none matches --device, the bridge or port could not be opened,\n"
                       "the link was lost, or the output could not be written (reported at the\n"
                       "start when it cannot be created); 2 for bad arguments.\n"));
}

std::unique_ptr<CommandLine> recordCommandLine() {
    auto line = std::make_unique<CommandLine>(
        QStringLiteral("velor-cli"), QStringLiteral("record"), QStringLiteral("[OPTION]..."),
        QStringLiteral("Connects to the meter's bridge (or the serial port given with --port)\n"
                       "and prints one line per recorded frame, as 'velor-cli decode' does,\n"
                       "until a limit is reached, the program is interrupted (Ctrl-C) or the\n"
                       "link is lost."));
    addRecordOptions(line.get());
    return line;
}

int runRecordCommand(const QStringList& args) {
    const std::unique_ptr<CommandLine> command = recordCommandLine();
    CommandLine& line = *command;
    if (const std::optional<int> code = line.parse(args)) {
        return *code;
    }
    CliRowOptions rows;
    CliBridgeOptions bridges;
    if (const int code = readRowOptions(line, &rows); code != 0) {
        return code;
    }
    if (const int code = readBridgeOptions(line, &bridges); code != 0) {
        return code;
    }
    RecordSession::Settings settings;
    settings.library = bridges.library;
    settings.decimalSeparator = rows.decimalSeparator;
    settings.changesOnly = rows.changes;
    settings.format = rows.format;
    settings.port = line.value(QStringLiteral("port"));
    settings.device = line.value(QStringLiteral("device"));
    if (line.isSet(QStringLiteral("port")) && settings.port.isEmpty()) {
        return line.usageError(QStringLiteral("--port needs a port name"));
    }
    if (line.isSet(QStringLiteral("device")) && settings.device.isEmpty()) {
        return line.usageError(QStringLiteral("--device needs a serial number or a path"));
    }
    if (!settings.port.isEmpty() && !settings.device.isEmpty()) {
        return line.usageError(QStringLiteral("--port and --device exclude each other"));
    }
    // Timers count milliseconds in an int: at most about 24 days.
    const struct {
        const char* name;
        std::int64_t max;
    } limits[] = {{"frames", INT64_MAX}, {"seconds", maxSeconds}, {"silence", maxSeconds}};
    for (const auto& limit : limits) {
        const QString name = QString::fromLatin1(limit.name);
        if (!line.isSet(name)) {
            continue;
        }
        const std::optional<qint64> v = CommandLine::wholeNumber(line.value(name), 1, limit.max);
        if (!v) {
            return line.usageError(QStringLiteral("--%1 needs a whole number from 1 to %2")
                                       .arg(name)
                                       .arg(limit.max));
        }
        if (name == u"frames") {
            settings.frames = *v;
        } else if (name == u"seconds") {
            settings.seconds = *v;
        } else {
            settings.silenceMs = static_cast<int>(*v * 1000);
        }
    }
    std::unique_ptr<CliFileSink> fileSink;
    if (rows.outputForm == CliFileForm::Csv || rows.outputForm == CliFileForm::Jsonl) {
        fileSink = std::make_unique<CliFileSink>(
            rows.output,
            rows.outputForm == CliFileForm::Csv ? CliRowFormat::Csv : CliRowFormat::Jsonl,
            rows.decimalSeparator);
        settings.sinks.push_back(fileSink.get());
    } else if (rows.outputForm) {
        settings.output = rows.output;
    }
    if (settings.port.isEmpty()) {
        prepareSimulatedBridges(bridges);
    }
    RecordSession session(settings);
    return session.run();
}
