/*
 * Lists the meter's HID-to-UART bridges and the serial ports for velor-cli list, as tab-separated
 * text or one JSON object. runListCommand parses the options, then loads the bridge library from
 * beside the executable. When it loads, listBridges asks for each bridge's strings and tries to
 * open it. A failed load is reported and gives status 1, but the ports are listed all the same.
 * listPorts takes the machine's ports, then the ones named, each checked for access. textList or
 * jsonList renders both lists, which are written at once and flushed.
 */
#include "ListCommand.h"

#include "CliOptions.h"
#include "HidUartLoader.h"
#include "ReadingJson.h"
#include "SerialPorts.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// mayOpen is true only when a trial Open succeeded.
struct BridgeEntry {
    QString serial;
    QString product;
    QString path;
    bool mayOpen = false;
};

// name drops a leading /dev/; path is the system location, or the name as given when Qt reports
// none.
struct PortEntry {
    QString name;
    QString path;
    QString description;
    bool mayOpen = false;
};

// An empty string when GetString fails. The last byte is forced to NUL, so a string that fills the
// buffer still ends inside it.
QString deviceString(const HidUartEntryPoints& lib, std::uint32_t index, std::uint32_t type) {
    char buffer[HID_UART_DEVICE_STRLEN] = {};
    if (lib.GetString(index, 0, 0, buffer, type) != HID_UART_SUCCESS) {
        return {};
    }
    buffer[HID_UART_DEVICE_STRLEN - 1] = '\0';
    return QString::fromLocal8Bit(buffer);
}

// The bridges the library finds, sorted by serial number as the window lists them.
// Whether this user may open one is found out by opening it (and closing it at once): a
// node without the udev rule's permission refuses.
std::vector<BridgeEntry> listBridges(const HidUartEntryPoints& lib) {
    std::vector<BridgeEntry> bridges;
    std::uint32_t count = 0;
    // A failed count leaves the list empty; the text form then prints only its header.
    if (lib.GetNumDevices(&count, 0, 0) != HID_UART_SUCCESS) {
        return bridges;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        BridgeEntry b;
        b.serial = deviceString(lib, i, HID_UART_GET_SERIAL_STR);
        b.product = deviceString(lib, i, HID_UART_GET_PRODUCT_STR);
        b.path = deviceString(lib, i, HID_UART_GET_PATH_STR);
        HID_UART_DEVICE device = nullptr;
        // Opening is the test of permission; the device is closed at once, so the listing leaves
        // no bridge held.
        b.mayOpen = lib.Open(&device, i, 0, 0) == HID_UART_SUCCESS;
        if (b.mayOpen) {
            lib.Close(device);
        }
        bridges.push_back(b);
    }
    // Compares serials without regard to case: "ab12" sorts before "AC01". std::sort is not
    // stable, so serials equal but for case may come out in either order.
    std::sort(bridges.begin(), bridges.end(), [](const BridgeEntry& a, const BridgeEntry& b) {
        return a.serial.compare(b.serial, Qt::CaseInsensitive) < 0;
    });
    return bridges;
}

// On Unix access(2) checks read and write permission for the real user; elsewhere only existence
// is checked.
bool mayReadAndWrite(const QString& path) {
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
#else
    return QFileInfo::exists(path);
#endif
}

// The machine's serial ports, then the ones named on the command line.
std::vector<PortEntry> listPorts(const QStringList& named) {
    std::vector<PortEntry> ports;
    const auto add = [&ports](const QString& name) {
        const QSerialPortInfo info(name);
        PortEntry p;
        // "/dev/ttyUSB0" is shown as "ttyUSB0" and "/dev/pts/3" as "pts/3", the form --port takes.
        p.name = name.startsWith(QStringLiteral("/dev/")) ? name.mid(5) : name;
        p.path = info.systemLocation().isEmpty() ? name : info.systemLocation();
        p.description = info.description();
        // A path that does not exist is shown as not openable.
        p.mayOpen = QFileInfo::exists(p.path) && mayReadAndWrite(p.path);
        ports.push_back(p);
    };
    // Named ports are added without removing duplicates, so a machine port named again appears
    // twice.
    for (const QString& name : availableSerialPortNames()) {
        add(name);
    }
    for (const QString& name : named) {
        add(name);
    }
    return ports;
}

std::string textList(const std::vector<BridgeEntry>& bridges, const std::vector<PortEntry>& ports) {
    // Five header columns, matching the five fields of each bridge and port line.
    QString text = QStringLiteral("KIND\tNAME\tPATH\tACCESS\tPRODUCT\n");
    for (const BridgeEntry& b : bridges) {
        text += QStringLiteral("bridge\t%1\t%2\t%3\t%4\n")
                    .arg(b.serial, b.path, b.mayOpen ? QStringLiteral("yes") : QStringLiteral("no"),
                         b.product);
    }
    for (const PortEntry& p : ports) {
        text += QStringLiteral("port\t%1\t%2\t%3\t%4\n")
                    .arg(p.name, p.path, p.mayOpen ? QStringLiteral("yes") : QStringLiteral("no"),
                         p.description);
    }
    // The whole text is converted to the local 8-bit encoding in one step.
    return text.toLocal8Bit().toStdString();
}

std::string jsonList(const std::vector<BridgeEntry>& bridges, const std::vector<PortEntry>& ports) {
    std::string out = "{\"bridges\":[";
    for (std::size_t i = 0; i < bridges.size(); ++i) {
        const BridgeEntry& b = bridges[i];
        // The first element has no leading comma; an empty list gives [].
        out += i == 0 ? "{\"serial\":" : ",{\"serial\":";
        appendJsonString(out, b.serial);
        out += ",\"product\":";
        appendJsonString(out, b.product);
        out += ",\"path\":";
        appendJsonString(out, b.path);
        out += b.mayOpen ? ",\"access\":true}" : ",\"access\":false}";
    }
    out += "],\"ports\":[";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const PortEntry& p = ports[i];
        out += i == 0 ? "{\"name\":" : ",{\"name\":";
        appendJsonString(out, p.name);
        out += ",\"path\":";
        appendJsonString(out, p.path);
        out += ",\"description\":";
        appendJsonString(out, p.description);
        out += p.mayOpen ? ",\"access\":true}" : ",\"access\":false}";
    }
    // The trailing newline ends the single object's line.
    out += "]}\n";
    return out;
}

} // namespace

std::unique_ptr<CommandLine> listCommandLine() {
    auto line = std::make_unique<CommandLine>(
        QStringLiteral("velor-cli"), QStringLiteral("list"),
        QStringLiteral("[OPTION]... [PORT]..."),
        QStringLiteral(
            "Lists the meter cables (USB HID-to-UART bridges: serial number, device path,\n"
            "whether this user may open it, product) and the serial ports (name, path,\n"
            "whether this user may open it, description). Serial ports named as PORT (such\n"
            "as the pseudo-terminal of 'velor-cli simulate') are listed after the machine's\n"
            "own. Pass a bridge's serial number or path to 'velor-cli record --device', a\n"
            "port's name to 'velor-cli record --port'."));
    addBridgeOptions(line.get());
    line->addOption(QCommandLineOption(
        QStringLiteral("format"),
        QStringLiteral("text (the default: a header line, then one tab-separated line each) or "
                       "json (one object: \"bridges\" and \"ports\")"),
        QStringLiteral("FORM")));
    line->setMaxPositionals(-1);
    line->addSection(QStringLiteral("Exit status"),
                     QStringLiteral("0 when listed; 1 when the HID-to-UART library cannot be "
                                    "used (the serial ports\nare listed all the same); 2 for bad "
                                    "arguments.\n"));
    return line;
}

int runListCommand(const QStringList& args) {
    const std::unique_ptr<CommandLine> command = listCommandLine();
    CommandLine& line = *command;
    if (const std::optional<int> code = line.parse(args)) {
        return *code;
    }
    CliBridgeOptions bridgeOptions;
    if (const int code = readBridgeOptions(line, &bridgeOptions); code != 0) {
        return code;
    }
    // Without --format the form is text; any value but text or json is a usage error (status 2).
    const QString format = line.isSet(QStringLiteral("format"))
                               ? line.value(QStringLiteral("format"))
                               : QStringLiteral("text");
    if (format != u"text" && format != u"json") {
        return line.usageError(
            QStringLiteral("unknown form '%1'; the forms are text and json").arg(format));
    }
    prepareSimulatedBridges(bridgeOptions);
    HidUartLoader loader;
    // The library file named by the bridge options, looked up next to the executable.
    const QString path = HidUartLoader::pathNextToExecutable(bridgeOptions.library);
    int code = 0;
    std::vector<BridgeEntry> bridges;
    // Only a Loaded result lists bridges; on failure code becomes 1, but the lists are still
    // printed.
    if (loader.load(path) == HidUartLoader::Result::Loaded) {
        bridges = listBridges(loader.entryPoints());
    } else {
        std::fprintf(stderr, "velor-cli: cannot use the HID-to-UART library %s (%s)\n",
                     qPrintable(path), qPrintable(loader.errorText()));
        code = 1;
    }
    const std::vector<PortEntry> ports = listPorts(line.positionalArguments());
    const std::string out = format == u"json" ? jsonList(bridges, ports) : textList(bridges, ports);
    std::fwrite(out.data(), 1, out.size(), stdout);
    // The flush brings out write errors held in stdio's buffer; such a failure gives status 1 over
    // code.
    if (std::fflush(stdout) != 0) {
        std::perror("velor-cli: cannot write the list");
        return 1;
    }
    return code;
}
