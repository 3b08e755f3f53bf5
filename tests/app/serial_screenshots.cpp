// velor-serial-shots: the window reading "velor-cli simulate" through its pseudo-terminal
// as a user would (picks the port, clicks "Connection", lets readings flow, then the
// simulator ends as a pulled cable does) and saves a picture of each state into the
// folder given (default: the current one). Run it under xvfb-run for a real screen.
#include "MsgDlg.h"
#include "ShotSupport.h"
#include "TMessageForm.h"
#include "ufrmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QProcess simulator;
    simulator.setReadChannel(QProcess::StandardOutput);
    simulator.start(QStringLiteral(VELOR_CLI), {QStringLiteral("simulate"),
                                                QStringLiteral("--seconds"), QStringLiteral("12")});
    while (!simulator.canReadLine() && simulator.waitForReadyRead(10000)) {
    }
    const QString port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    const auto saveScreen = [&](const QString& name) {
        const QString path = out.filePath(name);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        std::printf("%s %s\n", screen.save(path) ? "saved" : "FAILED", qPrintable(path));
    };
    {
        // The user forgot the meter's cable: the real library finds no bridge, the port is
        // present but not picked. "Connection" must say so and open nothing.
        MainWindowOptions noBridge;
        noBridge.bridgeLibraryName = QStringLiteral("libslabhidtouart.so");
        noBridge.serialPorts = [port] { return QStringList{port}; };
        TfrmMain window(noBridge);
        window.show();
        wait(500);
        setMsgDlgResponder([&](TMessageForm& dialog) {
            dialog.show();
            wait(500);
            saveScreen(QStringLiteral("serial-0-no-bridge-message.png"));
            return static_cast<int>(mrOk);
        });
        QTest::mouseClick(window.btnConnect, Qt::LeftButton);
        wait(300);
        saveScreen(QStringLiteral("serial-0-no-bridge-after.png"));
        setMsgDlgResponder({});
    }
    MainWindowOptions options;
    options.bridgeLibraryName = QStringLiteral("libslabhidtouart-sim.so");
    options.serialPorts = [port] { return QStringList{port}; };
    TfrmMain window(options);
    window.show();
    wait(300);
    const auto save = [&](QWidget* w, const QString& name) {
        const QString path = out.filePath(name);
        std::printf("%s %s\n", w->grab().save(path) ? "saved" : "FAILED", qPrintable(path));
    };
    setMsgDlgResponder([&](TMessageForm& dialog) {
        dialog.show();
        wait(200);
        save(&dialog, QStringLiteral("serial-message.png"));
        save(&window, QStringLiteral("serial-under-message.png"));
        return static_cast<int>(mrOk);
    });
    save(&window, QStringLiteral("serial-1-start.png"));
    const int index = window.cbbDevices->findText(port);
    window.cbbDevices->setCurrentIndex(index);
    emit window.cbbDevices->activated(index);
    window.cbbDevices->showPopup();
    wait(300);
    save(&window, QStringLiteral("serial-2-list.png"));
    window.cbbDevices->hidePopup();
    QTest::mouseClick(window.btnConnect, Qt::LeftButton);
    wait(6000);
    save(&window, QStringLiteral("serial-3-connected.png"));
    while (simulator.state() != QProcess::NotRunning) { // it ends: the port goes away
        wait(100);
    }
    wait(500);
    save(&window, QStringLiteral("serial-4-gone.png"));
    setMsgDlgResponder({});
    return 0;
}
