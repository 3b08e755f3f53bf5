#include "RecordCommand.h"

#include "LocaleSeparators.h"
#include "MqttRecordSink.h"
#include "RecordSession.h"
// Live sorting and the parts simulator.
#include "PartsModel.h"
#include "SortOptions.h"
#include "SortingSink.h"

#include <QFileInfo>
#include <QLocale>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

constexpr const char* realLibrary = "libslabhidtouart.so";
constexpr const char* simLibrary = "libslabhidtouart-sim.so";
constexpr std::int64_t maxSeconds = 2000000;

void printRecordHelp(std::FILE* out) {
    std::fputs("usage: velor-cli record [options]\n"
               "Connects to the first bridge found (or the serial port given with --port)\n"
               "and prints one tab-separated line per recorded frame, as 'velor-cli decode'\n"
               "does, until a limit is reached, the program is interrupted (Ctrl-C) or the\n"
               "link is lost.\n"
               "  --port NAME              record from the serial port NAME (ttyUSB0,\n"
               "                           /dev/pts/3) at 9600 baud, 8-N-1, not a bridge"
               "  --library PATH           HID-to-UART library to load (default: the one\n"
               "                           next to velor-cli, libslabhidtouart.so)\n"
               "  --sim                    use the simulated bridge (libslabhidtouart-sim.so)\n"
               "  --frames N               stop after N decoded frames\n"
               "  --seconds S              stop after S seconds\n"
               "  --silence S              no data for S seconds means the link is lost\n"
               "                           (default 10)\n"
               "  --changes                record only frames whose value text changed\n"
               "  --output FILE            also write the rows as a record file: \".txt\"/\".xls\"\n"
               "                           tab-separated text, grown row by row and on disk\n"
               "                           within a second; \".xml\" the XML data packet,\n"
               "                           written at the end, its rows kept meanwhile in\n"
               "                           FILE.partial.txt, grown in the same way and\n"
               "                           removed then (other names get \".xls\")\n"
               "  --decimal-separator C    separator of the value texts (default: locale's)\n"
               "  --help                   show this help\n"
               "Live sorting: with --nominal each part is captured and sorted as it is\n"
               "measured, printed as a line 'PART, part, row, value, unit, secondary,\n"
               "deviation, bin' (tab-separated, base units) after the row that completed it;\n"
               "the bin counts follow at the end ('BIN, name, count', 'UNSETTLED, n').\n",
               out);
    std::fputs(sortOptionsHelp(), out);
    std::fputs(PublishOptions::helpText(), out);
    std::fputs("  --parts NOMINAL:TOL%     the simulated bridge plays a sorting session: parts\n"
               "                           around NOMINAL (100nF:5%), OPEN between them\n"
               "Ctrl-C, SIGTERM, a hang-up and a closed standard output end the recording\n"
               "and write out what was recorded.\n"
               "Exit status: 0 when a limit or an interrupt ended the recording; 1 when no\n"
               "bridge was found, the bridge or port could not be opened, the link was lost,\n"
               "or the output could not be written (reported at the start when it cannot\n"
               "be created).\n",
               out);
}

// A positive whole number, or -1.
std::int64_t positive(const QString& text) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    return ok && v > 0 ? v : -1;
}

} // namespace

int runRecordCommand(const QStringList& args) {
    SortSetupTexts sortTexts;
    RecordSession::Settings settings;
    settings.library = QString::fromLatin1(realLibrary);
    settings.decimalSeparator = localeDecimalSeparator(QLocale::system());
    PublishOptions mqtt;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--help" || a == u"-h") {
            printRecordHelp(stdout);
            return 0;
        } else if (a == u"--changes") {
            settings.changesOnly = true;
        } else if (a == u"--sim") {
            settings.library = QString::fromLatin1(simLibrary);
        } else if (a == u"--port" && hasValue && !args[i + 1].isEmpty()) {
            settings.port = args[++i];
        } else if (a == u"--output" && hasValue) {
            settings.output = args[++i];
        } else if (a == u"--library" && hasValue) {
            settings.library = QFileInfo(args[++i]).absoluteFilePath();
        } else if ((a == u"--frames" || a == u"--seconds" || a == u"--silence") && hasValue) {
            const std::int64_t v = positive(args[++i]);
            // Timers count milliseconds in an int: at most about 24 days.
            if (v < 0 || (a != u"--frames" && v > maxSeconds)) {
                std::fprintf(stderr, "velor-cli: %s needs a whole number from 1 to %lld\n",
                             qPrintable(a),
                             static_cast<long long>(a == u"--frames" ? INT64_MAX : maxSeconds));
                return 2;
            }
            if (a == u"--frames") {
                settings.frames = v;
            } else if (a == u"--seconds") {
                settings.seconds = v;
            } else {
                settings.silenceMs = static_cast<int>(v * 1000);
            }
        } else if (a == u"--decimal-separator" && hasValue && args[i + 1].size() == 1) {
            settings.decimalSeparator = args[++i].front();
        } else if (PublishOptions::isOption(a) && hasValue) {
            QString error;
            if (!mqtt.set(a, args[++i], &error)) {
                std::fprintf(stderr, "velor-cli: %s\n", qPrintable(error));
                return 2;
            }
        } else if (isSortOption(a) && hasValue) {
            takeSortOption(a, args[++i], &sortTexts);
        } else if (a == u"--parts" && hasValue) {
            const QString spec = args[++i];
            if (!hidtouart::parsePartsSpec(spec.toStdString())) {
                std::fprintf(stderr, "velor-cli: --parts needs NOMINAL:TOLERANCE%%, such as "
                                     "100nF:5%%\n");
                return 2;
            }
            // The simulated bridge library reads it when it plugs in its bridge.
            qputenv("VELOR_SIM_SOURCE", "parts:" + spec.toUtf8());
            settings.library = QString::fromLatin1(simLibrary);
        } else {
            std::fprintf(stderr, "velor-cli: bad option %s (see velor-cli record --help)\n",
                         qPrintable(a));
            return 2;
        }
    }
    // Publishing to an MQTT broker (--mqtt…): a sink fed every recorded row.
    QString mqttError;
    if (!mqtt.complete(QProcessEnvironment::systemEnvironment(), &mqttError)) {
        std::fprintf(stderr, "velor-cli: %s\n", qPrintable(mqttError));
        return 2;
    }
    std::unique_ptr<MqttRecordSink> mqttSink;
    if (mqtt.enabled()) {
        mqttSink = std::make_unique<MqttRecordSink>(mqtt.settings());
        settings.sinks.push_back(mqttSink.get());
    }
    std::unique_ptr<SortingSink> sorting;
    if (!sortTexts.nominal.isEmpty()) {
        QString error;
        std::optional<SortSetup> setup = parseSortSetup(sortTexts, &error);
        if (!setup) {
            std::fprintf(stderr, "velor-cli: %s\n", qPrintable(error));
            return 2;
        }
        sorting = std::make_unique<SortingSink>(std::move(*setup), stdout);
        settings.sinks.push_back(sorting.get());
    }
    RecordSession session(settings);
    return session.run();
}
