// velor-demo: the program's main window with its USB link on the simulated bridge
// (libslabhidtouart-sim.so next to the executable), fed by a simulated meter.
// Click "Connection" and the meter's readings flow as from a real one.
//
// Serial ports named on the command line (such as the pseudo-terminal that
// "velor-cli simulate" prints) are offered after the machine's own ports:
//   velor-demo /dev/pts/3
// "--parts 100nF:5%" has the simulated meter play a sorting session (parts drawn around
// the nominal, OPEN between them) for the Bench window (Ctrl+B).
#include "AppIcon.h"
#include "SerialPorts.h"
#include "PartsModel.h"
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
    MainWindowOptions options;
    options.bridgeLibraryName = QStringLiteral("libslabhidtouart-sim.so");
    if (!parts.isEmpty()) {
        const QByteArray spec = parts.toUtf8();
        if (!hidtouart::parsePartsSpec(spec.toStdString())) {
            std::fprintf(stderr, "velor-demo: --parts needs NOMINAL:TOLERANCE%%, such as "
                                 "100nF:5%%\n");
            return 2;
        }
        // The simulated bridge library reads it when it plugs in its bridge.
        qputenv("VELOR_SIM_SOURCE", "parts:" + spec);
    }
    if (!extraPorts.isEmpty()) {
        options.serialPorts = [extraPorts] { return availableSerialPortNames() + extraPorts; };
    }
    TfrmMain window(options);
    installBench(window);
    window.show();
    return QApplication::exec();
}
