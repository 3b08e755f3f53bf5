// velor-demo: the program's main window with its USB link on the simulated bridge
// (libslabhidtouart-sim.so next to the executable), fed by a simulated meter.
// Click "Connection" and the meter's readings flow as from a real one.
//
// Record files named on the command line are opened into the table, as Open does; serial
// ports named there (character devices, such as the pseudo-terminal that
// "velor-cli simulate" prints) are offered after the machine's own ports:
//   velor-demo /dev/pts/3 session.xls
// "--parts 100nF:5%" has the simulated meter play a sorting session (parts drawn around
// the nominal, OPEN between them) for the Bench window (Ctrl+B).
#include "AppIcon.h"
#include "PartsModel.h"
#include "SerialPorts.h"
#include "SettingsStore.h"
#include "WindowArguments.h"
#include "WindowCommandLine.h"
#include "ufrmMain.h"
#include "ufrmMainBench.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QStringList extraPorts;
    QString parts;
    if (const std::optional<int> code =
            parseWindowCommandLine(WindowProgram::VelorDemo, argc, argv, &extraPorts, &parts)) {
        return *code;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELOR"));
    QApplication::setWindowIcon(appIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velor.velor"));
    MainWindowOptions options;
    options.bridgeLibraryName = QStringLiteral("libslabhidtouart-sim.so");
    if (!parts.isEmpty()) {
        const QByteArray plan = parts.toUtf8();
        if (!hidtouart::parsePartsPlan(plan.toStdString())) {
            std::fprintf(stderr, "velor-demo: --parts needs NOMINAL:TOLERANCE%%, such as "
                                 "100nF:5%%\n");
            return 2;
        }
        // The simulated bridge library reads it when it plugs in its bridge.
        qputenv("VELOR_SIM_SOURCE", "parts:" + plan);
    }
    // The demo keeps settings of its own: its devices are not the machine's.
    options.settingsFile = SettingsStore::defaultFileName(QStringLiteral("velor-demo"));
    const WindowArguments arguments =
        parseWindowArguments(QStringList{QApplication::arguments().value(0)} + extraPorts, true);
    if (!arguments.ports.isEmpty()) {
        const QStringList ports = arguments.ports;
        options.serialPorts = [ports] { return availableSerialPortNames() + ports; };
    }
    TfrmMain window(options);
    installBench(window);
    window.openFilesAtStart(arguments.files);
    window.show();
    return QApplication::exec();
}
