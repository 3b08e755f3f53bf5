// velor-demo: the program's main window with its USB link on the simulated bridge
// (libslabhidtouart-sim.so next to the executable), fed by a simulated meter.
// Click "Connection" and the meter's readings flow as from a real one.
//
// Record files named on the command line are opened into the table, as Open does; serial
// ports named there (character devices, such as the pseudo-terminal that
// "velor-cli simulate" prints) are offered after the machine's own ports:
//   velor-demo /dev/pts/3 session.xls
#include "AppIcon.h"
#include "SerialPorts.h"
#include "SettingsStore.h"
#include "WindowArguments.h"
#include "ufrmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELOR"));
    QApplication::setWindowIcon(appIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velor.velor"));
    MainWindowOptions options;
    options.bridgeLibraryName = QStringLiteral("libslabhidtouart-sim.so");
    // The demo keeps settings of its own: its devices are not the machine's.
    options.settingsFile = SettingsStore::defaultFileName(QStringLiteral("velor-demo"));
    const WindowArguments arguments = parseWindowArguments(QApplication::arguments(), true);
    if (!arguments.ports.isEmpty()) {
        const QStringList extraPorts = arguments.ports;
        options.serialPorts = [extraPorts] { return availableSerialPortNames() + extraPorts; };
    }
    TfrmMain window(options);
    window.openFilesAtStart(arguments.files);
    window.show();
    return QApplication::exec();
}
