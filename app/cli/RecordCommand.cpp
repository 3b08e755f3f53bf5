/*
 * Defines and runs velor-cli record. addRecordOptions declares the source, limit, row,
 * live-sorting, parts-simulation and MQTT options. runRecordCommand checks them in turn, each
 * failure returning before anything is opened, and fills RecordSession::Settings. It adds sinks
 * for a CSV or JSONL file, an MQTT broker and live sorting. The sinks are owned by unique_ptrs
 * declared before the session, so they outlive session.run() while settings holds only raw
 * pointers to them. Bad arguments give status 2.
 */
#include "RecordCommand.h"

#include "CliFileSink.h"
#include "CliOptions.h"
#include "MqttRecordSink.h"
#include "RecordSession.h"
// Live sorting and the parts simulator.
#include "PartsModel.h"
#include "SortOptions.h"
#include "SortingSink.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// 2,000,000 seconds are 2,000,000,000 ms, below the int limit of 2,147,483,647, so the silence
// cast to int milliseconds cannot overflow.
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
    // The record-file forms are handed to the session, while CSV and JSONL go to a CliFileSink
    // below.
    addRowOptions(
        line, QStringLiteral(
                  "also write the rows to FILE, in the form its extension names: "
                  ".txt or .xls the tab-separated record file and .csv or .jsonl, "
                  "each grown row by row and on disk within a second; .xml the XML "
                  "data packet, written at the end, its rows kept meanwhile in FILE.partial.txt, "
                  "grown in the same way and removed then; - is standard output"));
    // Live sorting: the options of 'velor-cli sort'.
    const struct {
        const char* name;
        const char* value;
        const char* help;
    } sortOptions[] = {
        {"nominal", "VALUE",
         "sort the parts live against this nominal with its unit: 100nF, "
         "4.7mH, 220Ohm, 1kOhm (prefixes p n u m k M)"},
        {"tolerance", "LIST",
         "tolerance bins in percent, tightest first, each symmetric (1) or "
         "asymmetric (-20:+80); default 1,2,5"},
        {"secondary-max", "X", "a part whose secondary value (D, ESR) is above X goes to AUX"},
        {"secondary-min", "X", "a part whose secondary value (Q) is below X goes to AUX"},
        {"settle", "K", "readings that must agree to capture a part (default 3)"},
        {"band", "B", "the band in percent of their mean they must agree within (default 0.5)"},
    };
    // Names and value names are Latin-1; the help text is read as UTF-8.
    for (const auto& o : sortOptions) {
        line->addOption(QCommandLineOption(QString::fromLatin1(o.name), QString::fromUtf8(o.help),
                                           QString::fromLatin1(o.value)));
    }
    line->addOption(QCommandLineOption(
        QStringLiteral("parts-format"),
        QStringLiteral("the form of the sorted parts' lines: text (default), json or csv"),
        QStringLiteral("FORM")));
    line->addOption(QCommandLineOption(
        QStringLiteral("pdf"),
        QStringLiteral("write the lot report of the sorted parts to LOT.pdf at the end"),
        QStringLiteral("LOT.pdf")));
    line->addOption(QCommandLineOption(
        QStringLiteral("parts"),
        QStringLiteral("the simulated bridge plays a sorting session: parts around NOMINAL "
                       "(100nF:5%), OPEN between them"),
        QStringLiteral("NOMINAL:TOL%")));
    // The same list is read back below, so each MQTT option declared here is also parsed.
    for (const QCommandLineOption& option : PublishOptions::commandLineOptions()) {
        line->addOption(option);
    }
    line->addSection(
        QStringLiteral("Live sorting"),
        QStringLiteral("With --nominal each part is captured and sorted as it is measured,\n"
                       "printed as a line 'PART, part, row, value, unit, secondary, deviation,\n"
                       "bin' (tab-separated, base units) after the row that completed it; the\n"
                       "bin counts follow at the end ('BIN, name, count', 'UNSETTLED, n').\n"
                       "--parts-format json prints each part as one JSON object instead, as in\n"
                       "the parts of 'velor-cli sort --format json', and at the end one object\n"
                       "with the bins and the unsettled count; csv the header and the lines of\n"
                       "'velor-cli sort --format csv'. The rows keep their own --format.\n"));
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
    // An empty value, as in --port=, is rejected rather than taken as no port.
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
    // Each limit that is set must be a whole number from 1 to its maximum: --seconds 3000000 gives
    // a usage error naming 2000000. frames is bounded only by INT64_MAX.
    for (const auto& limit : limits) {
        const QString name = QString::fromLatin1(limit.name);
        if (!line.isSet(name)) {
            continue;
        }
        const std::optional<qint64> v = CommandLine::wholeNumber(line.value(name), 1, limit.max);
        if (!v) {
            return line.usageError(
                QStringLiteral("--%1 needs a whole number from 1 to %2").arg(name).arg(limit.max));
        }
        if (name == u"frames") {
            settings.frames = *v;
        } else if (name == u"seconds") {
            settings.seconds = *v;
        } else {
            // --silence 10 becomes 10000 ms; maxSeconds keeps the product within int.
            settings.silenceMs = static_cast<int>(*v * 1000);
        }
    }
    std::unique_ptr<CliFileSink> fileSink;
    // CSV and JSONL rows are written by a sink as they come. Any other named form goes to the
    // session as settings.output.
    if (rows.outputForm == CliFileForm::Csv || rows.outputForm == CliFileForm::Jsonl) {
        fileSink = std::make_unique<CliFileSink>(
            rows.output,
            rows.outputForm == CliFileForm::Csv ? CliRowFormat::Csv : CliRowFormat::Jsonl,
            rows.decimalSeparator);
        settings.sinks.push_back(fileSink.get());
    } else if (rows.outputForm) {
        settings.output = rows.output;
    }
    // The plan is checked before anything is set. It is then put in the environment before the
    // session starts, and the simulated library replaces any --library.
    if (line.isSet(QStringLiteral("parts"))) {
        const QString plan = line.value(QStringLiteral("parts"));
        if (!hidtouart::parsePartsPlan(plan.toStdString())) {
            return line.usageError(
                QStringLiteral("--parts needs NOMINAL:TOLERANCE%, such as 100nF:5%"));
        }
        // The simulated bridge library reads it when it plugs in its bridge.
        qputenv("VELOR_SIM_SOURCE", "parts:" + plan.toUtf8());
        settings.library = QStringLiteral("libslabhidtouart-sim.so");
    }
    // Publishing to an MQTT broker (--mqtt…): a sink fed every recorded row.
    PublishOptions mqtt;
    for (const QCommandLineOption& option : PublishOptions::commandLineOptions()) {
        // Only an option's first name is looked up. Any value that mqtt.set rejects ends the
        // command with status 2.
        const QString name = option.names().front();
        QString error;
        if (line.isSet(name) && !mqtt.set(name, line.value(name), &error)) {
            std::fprintf(stderr, "velor-cli: %s\n", qPrintable(error));
            return 2;
        }
    }
    QString mqttError;
    // complete is checked even when no MQTT option was given; its failure is an argument error
    // with status 2.
    if (!mqtt.complete(QProcessEnvironment::systemEnvironment(), &mqttError)) {
        std::fprintf(stderr, "velor-cli: %s\n", qPrintable(mqttError));
        return 2;
    }
    std::unique_ptr<MqttRecordSink> mqttSink;
    // The MQTT sink is added only when the options enable publishing.
    if (mqtt.enabled()) {
        mqttSink = std::make_unique<MqttRecordSink>(mqtt.settings());
        settings.sinks.push_back(mqttSink.get());
    }
    SortSetupTexts sortTexts;
    // Each option is looked up by its name past the first two characters, while takeSortOption
    // receives the whole name.
    for (const char* name : sortOptionNames) {
        const QString option = QString::fromLatin1(name + 2);
        if (line.isSet(option)) {
            takeSortOption(QString::fromLatin1(name), line.value(option), &sortTexts);
        }
    }
    const QString partsForm = line.value(QStringLiteral("parts-format"));
    const QString report = line.value(QStringLiteral("pdf"));
    // Both options only act on sorted parts, so each needs --nominal.
    if ((line.isSet(QStringLiteral("parts-format")) || line.isSet(QStringLiteral("pdf"))) &&
        sortTexts.nominal.isEmpty()) {
        return line.usageError(QStringLiteral("--parts-format and --pdf sort parts: give --nominal"));
    }
    if (line.isSet(QStringLiteral("parts-format")) && partsForm != u"text" &&
        partsForm != u"json" && partsForm != u"csv") {
        return line.usageError(QStringLiteral("--parts-format is text, json or csv"));
    }
    if (line.isSet(QStringLiteral("pdf")) && report.isEmpty()) {
        return line.usageError(QStringLiteral("--pdf needs a file name"));
    }
    std::unique_ptr<SortingSink> sorting;
    if (!sortTexts.nominal.isEmpty()) {
        QString error;
        std::optional<SortSetup> setup = parseSortSetup(sortTexts, &error);
        if (!setup) {
            std::fprintf(stderr, "velor-cli: %s\n", qPrintable(error));
            return 2;
        }
        // The report is written at the end: a folder it cannot go to is said at once.
        const QFileInfo folder(QFileInfo(report).absolutePath());
        if (!report.isEmpty() && (!folder.isDir() || !folder.isWritable())) {
            std::fprintf(stderr, "velor-cli: cannot write %s: no writable folder %s\n",
                         qPrintable(report), qPrintable(folder.filePath()));
            return 1;
        }
        // Without --parts-format the value is empty, which falls through to Text.
        const SortingSink::Form form = partsForm == u"json"  ? SortingSink::Form::Json
                                       : partsForm == u"csv" ? SortingSink::Form::Csv
                                                             : SortingSink::Form::Text;
        // Sorted parts are printed to standard output, beside the rows.
        sorting = std::make_unique<SortingSink>(std::move(*setup), stdout, form, report);
        settings.sinks.push_back(sorting.get());
    }
    // The simulated bridges are prepared only when recording from a bridge, not from a --port.
    if (settings.port.isEmpty()) {
        prepareSimulatedBridges(bridges);
    }
    RecordSession session(settings);
    // The session's result is the command's exit status.
    return session.run();
}
