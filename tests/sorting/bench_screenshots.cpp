// velor-bench-shots: the main window and the Bench window on the simulated bridge playing
// a sorting session of 100 nF ± 5 % parts; after some parts it saves a picture of each
// window and the lot report as PDF into the folder given (default: the current one).
// Run it under xvfb-run (with a window manager) to see them as on a screen.
#include "SimControl.h"
#include "TBenchWindow.h"
#include "BenchSession.h"
#include "SortingLot.h"
#include "ufrmMain.h"
#include "ufrmMainBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const int parts = argc > 2 ? std::atoi(argv[2]) : 40;
    SimControl sim;
    sim.setSource("SIM0001", "parts:100nF:5%:seed=9:period=60");
    const QTemporaryDir journalDir;
    const QTemporaryDir configDir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir.path()));
    MainWindowOptions options;
    options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
    options.journalDirectory = journalDir.path();
    TfrmMain window(options);
    MainBench* hook = installBench(window);
    window.move(0, 0);
    window.show();
    QTest::qWait(300);
    TBenchWindow* bench = hook->open();
    bench->edtNominal->setText(QStringLiteral("100nF"));
    bench->edtTolerances->setText(QStringLiteral("1,2,5"));
    bench->edtSecondaryMax->setText(QStringLiteral("0.05"));
    bench->applySetup();
    window.btnConnect->click();
    QElapsedTimer timer;
    timer.start();
    while (bench->session()->lot()->parts().size() < static_cast<std::size_t>(parts) &&
           timer.elapsed() < 300000) {
        QTest::qWait(50);
    }
    QTest::qWait(300);
    const auto save = [&](QWidget* w, const char* name) {
        const QString path = out.filePath(QString::fromLatin1(name));
        std::printf("%s %s\n", w->grab().save(path) ? "saved" : "FAILED", qPrintable(path));
    };
    save(bench, "bench-window.png");
    save(&window, "bench-main-window.png");
    QString error;
    const QString pdf = out.filePath(QStringLiteral("lot-report.pdf"));
    std::printf("%s %s %s\n", bench->exportLotTo(pdf, &error) ? "saved" : "FAILED",
                qPrintable(pdf), qPrintable(error));
    std::fflush(stdout);
    // Leaves the windows up a moment for a picture of the whole screen.
    if (argc > 3) {
        QTest::qWait(std::atoi(argv[3]));
    }
    window.btnConnect->click();
    return 0;
}
