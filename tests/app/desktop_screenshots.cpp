// velor-desktop-shots OUT.png: the demo's window on the simulated bridge, connected, with
// readings flowing into the LCD, the chart and the grid, pictured with the whole screen
// (window manager's frame included) by ImageMagick's import. Prints where the window's
// frame is and the screen's free area. Run it under xvfb-run with a window manager, with
// the screen size, QT_SCALE_FACTOR and -style to look at.
#include "ShotSupport.h"
#include "SimControl.h"
#include "ufrmMain.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELOR"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("desktop.png");
    SimControl sim;
    MainWindowOptions options;
    options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
    const QTemporaryDir journalDir;
    options.journalDirectory = journalDir.path();
    options.serialPorts = [] { return QStringList{}; };
    TfrmMain window(options);
    window.show();
    wait(1500);
    QTest::mouseClick(window.btnConnect, Qt::LeftButton);
    wait(5000);
    const QRect f = window.frameGeometry();
    const QRect a = window.screen()->availableGeometry();
    std::printf("frame %d,%d %dx%d in area %d,%d %dx%d: %s\n", f.x(), f.y(), f.width(), f.height(),
                a.x(), a.y(), a.width(), a.height(), a.contains(f) ? "inside" : "NOT INSIDE");
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), out});
    std::printf("saved %s\n", qPrintable(out));
    std::fflush(stdout);
    std::_Exit(0);
}
