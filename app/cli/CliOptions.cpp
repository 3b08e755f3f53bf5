/*
 * Registers and reads back the command-line options velor-cli's commands share: the row options
 * (which frames, the decimal separator, the form, the output file) and the bridge options (which
 * HID-to-UART library, how many simulated bridges). Each add function has to run before parsing
 * and its read function after. The read functions fill a struct and return 0, or whatever
 * CommandLine::usageError returns for a bad value. prepareSimulatedBridges then uses the bridge
 * options to plug in extra simulated bridges before the link loads the library.
 */
#include "CliOptions.h"

#include "CommandLine.h"
#include "HidUartLoader.h"
#include "LocaleSeparators.h"
#include "VelorSimControl.h"

#include <QFileInfo>
#include <QLibrary>
#include <QLocale>

namespace {

constexpr const char* realLibrary = "libslabhidtouart.so";
constexpr const char* simLibrary = "libslabhidtouart-sim.so";
// Upper bound of --sim-bridges; with the four-digit names the bridges run from SIM0001 to SIM0009.
constexpr int maxSimBridges = 9;

} // namespace

void addRowOptions(CommandLine* line, const QString& outputHelp) {
    line->addOption(QCommandLineOption(
        QStringLiteral("format"),
        QStringLiteral("form of the rows on standard output: tsv (the default: tab-separated, "
                       "the record file's columns), csv (RFC 4180 with a header line) or jsonl "
                       "(one JSON object a line); csv and jsonl give the time as ISO 8601 with "
                       "milliseconds and zone offset, numbers with \".\", and each value also "
                       "in its base unit (F, H, Ohm, %, deg)"),
        QStringLiteral("FORM")));
    line->addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, outputHelp,
                                       QStringLiteral("FILE")));
    line->addOption(QCommandLineOption(
        QStringLiteral("changes"), QStringLiteral("record only frames whose value text changed")));
    line->addOption(QCommandLineOption(
        QStringLiteral("decimal-separator"),
        QStringLiteral("separator of the value texts in tsv rows and record files (default: "
                       "the locale's)"),
        QStringLiteral("C")));
    line->setValueRequirement(QStringLiteral("decimal-separator"), QStringLiteral("one character"));
    line->setValueRequirement(QStringLiteral("output"),
                              QStringLiteral("a file name, or - for standard output"));
    line->setValueRequirement(QStringLiteral("format"),
                              QStringLiteral("a form: tsv, csv or jsonl"));
}

int readRowOptions(const CommandLine& line, CliRowOptions* o) {
    o->changes = line.isSet(QStringLiteral("changes"));
    // The locale's separator is set first, so it is the one used when --decimal-separator is
    // absent.
    o->decimalSeparator = localeDecimalSeparator(QLocale::system());
    if (line.isSet(QStringLiteral("decimal-separator"))) {
        const QString c = line.value(QStringLiteral("decimal-separator"));
        // Exactly one UTF-16 unit is accepted: an empty value or ".," is refused, and so is a
        // character that needs two units.
        if (c.size() != 1) {
            return line.usageError(QStringLiteral("--decimal-separator needs one character"));
        }
        o->decimalSeparator = c.front();
    }
    if (line.isSet(QStringLiteral("format"))) {
        const QString name = line.value(QStringLiteral("format"));
        const std::optional<CliRowFormat> format = cliRowFormatNamed(name);
        if (!format) {
            return line.usageError(
                QStringLiteral("unknown form '%1'; the forms are tsv, csv and jsonl").arg(name));
        }
        o->format = *format;
        o->formatGiven = true;
    }
    if (line.isSet(QStringLiteral("output"))) {
        o->output = line.value(QStringLiteral("output"));
        // An explicitly empty value such as -o "" is refused, because an empty output means no
        // output file.
        if (o->output.isEmpty()) {
            return line.usageError(QStringLiteral("--output needs a file name"));
        }
        // "-" needs no extension, but any other name must have one that cliFileFormOf knows:
        // "out.CSV" gives Csv, while "out.dat" or "run.d/out" (its dot is before the last slash)
        // is refused.
        if (o->output != u"-") {
            o->outputForm = cliFileFormOf(o->output);
            if (!o->outputForm) {
                return line.usageError(
                    QStringLiteral("cannot tell the form of %1 by its extension; name a %2 "
                                   "file, or - for standard output")
                        .arg(o->output, cliFileFormList()));
            }
        }
    }
    return 0;
}

void addBridgeOptions(CommandLine* line) {
    line->addOption(QCommandLineOption(
        QStringLiteral("sim"),
        QStringLiteral("use the simulated bridge (libslabhidtouart-sim.so) instead of the "
                       "real ones")));
    line->addOption(QCommandLineOption(
        QStringLiteral("sim-bridges"),
        QStringLiteral(
            "with the simulated bridge: offer N of them, SIM0001 to SIM000N (default 1)"),
        QStringLiteral("N")));
    line->addOption(QCommandLineOption(
        QStringLiteral("library"),
        QStringLiteral("HID-to-UART library to load (default: the one next to velor-cli, "
                       "libslabhidtouart.so)"),
        QStringLiteral("PATH")));
}

int readBridgeOptions(const CommandLine& line, CliBridgeOptions* o) {
    // Checked first, because either option alone decides which library is used.
    if (line.isSet(QStringLiteral("sim")) && line.isSet(QStringLiteral("library"))) {
        return line.usageError(QStringLiteral("--sim and --library exclude each other"));
    }
    // A bare file name; the loader looks for it next to the executable.
    o->library = QString::fromLatin1(line.isSet(QStringLiteral("sim")) ? simLibrary : realLibrary);
    if (line.isSet(QStringLiteral("library"))) {
        // --library replaces the default and is resolved against the working directory at the time
        // of parsing.
        o->library = QFileInfo(line.value(QStringLiteral("library"))).absoluteFilePath();
    }
    if (line.isSet(QStringLiteral("sim-bridges"))) {
        const std::optional<qint64> n =
            CommandLine::wholeNumber(line.value(QStringLiteral("sim-bridges")), 1, maxSimBridges);
        // A value outside 1..maxSimBridges and --sim-bridges without --sim get the same message.
        if (!n || !line.isSet(QStringLiteral("sim"))) {
            return line.usageError(
                QStringLiteral("--sim-bridges needs --sim and a whole number from 1 to %1")
                    .arg(maxSimBridges));
        }
        o->simBridges = static_cast<int>(*n);
    }
    return 0;
}

void prepareSimulatedBridges(const CliBridgeOptions& options) {
    // One bridge needs nothing added, because the simulated library offers SIM0001 itself, which
    // is why the loop below starts at 2.
    if (options.simBridges <= 1) {
        return;
    }
    // The same file the link loads next: the loader hands both the same instance.
    static QLibrary library;
    library.setFileName(HidUartLoader::pathNextToExecutable(options.library));
    const auto add =
        reinterpret_cast<decltype(&VelorSim_AddBridge)>(library.resolve("VelorSim_AddBridge"));
    if (add == nullptr) {
        return; // the link reports the library's trouble
    }
    for (int i = 2; i <= options.simBridges; ++i) {
        // With width 4, base 10 and '0' as padding, i = 2 gives "SIM0002"; the qPrintable buffer
        // lives until add returns.
        add(qPrintable(QStringLiteral("SIM%1").arg(i, 4, 10, QLatin1Char('0'))));
    }
}
