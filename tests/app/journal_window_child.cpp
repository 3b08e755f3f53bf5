// A window recording from the simulated bridge, for the journal tests to kill:
//   journal_window_child N
// connects, records N rows (the simulated meter's clock driven by hand, a frame per
// step), waits until its journal holds them durably, prints each row ("row " and its
// fields joined by "|"), then "ready", and runs on until it is killed.
#include "ManualDeviceWatcher.h"
#include "MsgDlg.h"
#include "RecordJournal.h"
#include "RecordTable.h"
#include "RecordTestRows.h"
#include "SimControl.h"
#include "TMessageForm.h"
#include "TRecordPane.h"
#include "ufrmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {

void pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELOR"));
    const int wanted = argc > 1 ? std::atoi(argv[1]) : 50;
    SimControl sim;
    sim.setManualClock(1);
    MainWindowOptions options;
    options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
    options.decimalSeparator = u'.';
    options.deviceWatcher = [] { return std::make_unique<ManualDeviceWatcher>(); };
    options.serialPorts = [] { return QStringList{}; }; // the bridge alone is offered
    TfrmMain window(options);
    setMsgDlgResponder([](TMessageForm& dialog) {
        std::printf("dialog %s\n", qPrintable(dialog.copyText().simplified()));
        std::fflush(stdout);
        return int(mrNo);
    });
    window.show();
    window.btnConnect->click();
    const RecordTable& table = *window.recordPane->cds1;
    // One meter period per step: each step brings one frame, one row.
    for (int steps = 0; table.rowCount() < wanted && steps < 10 * wanted; ++steps) {
        const int before = table.rowCount();
        sim.advanceClock(500);
        QElapsedTimer timer;
        timer.start();
        while (table.rowCount() == before && timer.elapsed() < 1000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    while (window.journal()->durableRows() < table.rowCount()) {
        pump(10);
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        std::printf("row %s\n", qPrintable(rowText(table, r)));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}
