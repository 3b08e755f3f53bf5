// velor-demo: the program's main window with its USB link on the simulated bridge
// (libslabhidtouart-sim.so next to the executable), fed by a simulated meter.
// Click "Connection" and the meter's readings flow as from a real one.
//
// Serial ports named on the command line (such as the pseudo-terminal that
// "velor-cli simulate" prints) are offered after the machine's own ports:
//   velor-demo /dev/pts/3
#include "AppIcon.h"
#include "SerialPorts.h"
#include "WindowCommandLine.h"
#include "ufrmMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QStringList extraPorts;
    if (const std::optional<int> code =
            parseWindowCommandLine(WindowProgram::VelorDemo, argc, argv, &extraPorts)) {
        return *code;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELOR"));
    QApplication::setWindowIcon(appIcon());
    MainWindowOptions options;
    options.bridgeLibraryName = QStringLiteral("libslabhidtouart-sim.so");
    if (!extraPorts.isEmpty()) {
        options.serialPorts = [extraPorts] { return availableSerialPortNames() + extraPorts; };
    }
    TfrmMain window(options);
    window.show();
    return QApplication::exec();
}
