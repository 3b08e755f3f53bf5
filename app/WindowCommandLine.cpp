/*
 * Builds velor's or velor-demo's help and options, removes from argv the options Qt's application
 * objects read themselves, and hands the rest to CommandLine. isQtOption decides which arguments
 * to drop and whether the argument after one is its value and goes too. parseWindowCommandLine
 * then parses what is left, copies the positional arguments out and, for velor-demo only, the
 * --parts value.
 */
#include "WindowCommandLine.h"

#include "CommandLine.h"

#include <QString>

namespace {

// The options QGuiApplication and QApplication read themselves, by whether a value follows.
constexpr const char* qtOptionsWithValue[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowtitle", "qwindowicon",        "session",       "style",  "stylesheet",
    "display",      "geometry",           "title",         "name"};
// Qt options that never take a value, so nothing after them is skipped.
constexpr const char* qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The Qt option the argument names, if any ("-style", "--style", "-style=fusion").
bool isQtOption(const QString& argument, bool* takesValue) {
    if (!argument.startsWith(u'-')) {
        return false;
    }
    // One or two leading dashes name the same option, so "-style" and "--style" both become
    // "style".
    QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    // For "-style=fusion" the value is inline, so takesValue is false and the next argument stays;
    // for "-style fusion" takesValue is true and the caller drops "fusion" too.
    const bool hasInlineValue = name.contains(u'=');
    name = name.section(u'=', 0, 0);
    for (const char* option : qtOptionsWithValue) {
        if (name == QLatin1String(option)) {
            *takesValue = !hasInlineValue;
            return true;
        }
    }
    for (const char* option : qtFlags) {
        if (name == QLatin1String(option)) {
            *takesValue = false;
            return true;
        }
    }
    // Anything else stays for CommandLine, including "-" alone (its name is empty) and this
    // program's own options such as --help.
    return false;
}

// Text of the help's Files section, shared by velor and velor-demo.
const QString filesSection = QStringLiteral(
    "  ~/.local/share/VELOR/journal/\n"
    "                      the session journals: every recorded reading, kept until\n"
    "                      Clear or Quit and offered for restoring after a crash\n"
    "                      (in XDG_DATA_HOME when that is set)\n"
    "  /usr/lib/udev/rules.d/70-velor-cp2110.rules\n"
    "                      gives the user at the seat access to the meter's cable\n"
    "                      (USB 10C4:EA80)\n");

} // namespace

std::optional<int> parseWindowCommandLine(WindowProgram program, int argc, char** argv,
                                          QStringList* positionals, QString* parts) {
    const bool demo = program == WindowProgram::VelorDemo;
    CommandLine line(
        demo ? QStringLiteral("velor-demo") : QStringLiteral("velor"), QString(),
        demo ? QStringLiteral("[OPTION]... [PORT|FILE]...")
             : QStringLiteral("[OPTION]... [FILE]..."),
        demo ? QStringLiteral(
                   "The VELOR window with its USB link on a simulated meter: click \"Connection\"\n"
                   "and the simulated meter's readings appear on the LCD, the chart and the\n"
                   "record table, as from a real one. Serial ports named as PORT (such as the\n"
                   "pseudo-terminal that 'velor-cli simulate' prints) are offered among the\n"
                   "machine's own ports; record files named are opened into the table.")
             : QStringLiteral(
                   "The VELOR window: reads a handheld LCR meter through its USB cable (a\n"
                   "CP2110 HID-to-UART bridge) or a serial port, mirrors the meter's display,\n"
                   "plots every reading on a paged chart, records readings into a table, saves\n"
                   "and opens it as tab-separated text or XML, and prints it. Record files\n"
                   "named as FILE are opened into the table. Click \"Connection\" to connect\n"
                   "to the meter."));
    line.setMaxPositionals(-1);
    if (demo) {
        line.addOption(QCommandLineOption(
            QStringLiteral("parts"),
            QStringLiteral("the simulated meter plays a sorting session: parts around NOMINAL "
                           "(100nF:5%), OPEN between them"),
            QStringLiteral("NOMINAL:TOL%")));
    }
    line.addSection(QStringLiteral("Files"), filesSection);
    line.addSection(QStringLiteral("Exit status"),
                    QStringLiteral("0 when the window was closed; 2 for a bad option.\n"));

    QStringList arguments;
    // Starts at 1 to skip the program's name.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        bool takesValue = false;
        // The loop copies from i, so the "--" itself is kept and CommandLine still sees where the
        // positional arguments begin.
        if (argument == u"--") { // the rest are positional, whatever they look like
            for (; i < argc; ++i) {
                arguments << QString::fromLocal8Bit(argv[i]);
            }
            break;
        }
        if (isQtOption(argument, &takesValue)) {
            // A Qt option with a separate value drops the next argument as well; when it is the
            // last argument, i passes argc and the loop ends.
            i += takesValue ? 1 : 0;
            continue;
        }
        arguments << argument;
    }
    // A value means help, version or a usage error has already been handled; it is passed on so
    // the caller exits before creating the application.
    if (const std::optional<int> code = line.parse(arguments)) {
        return code;
    }
    positionals->append(line.positionalArguments());
    // parts may be null (its default), and only velor-demo registers --parts, so the option is
    // asked about only then.
    if (demo && parts && line.isSet(QStringLiteral("parts"))) {
        *parts = line.value(QStringLiteral("parts"));
    }
    return std::nullopt;
}
