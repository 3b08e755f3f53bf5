// velor-float-shots: the demo's window on the simulated bridge, connected, with each
// pane floating while readings arrive and after it came back; then a message dialog
// and the missing-library box, to see where they appear. Saves pictures of the whole
// screen into the folder given (default: the current one) and prints the geometry it
// sees. Run it under xvfb-run with a window manager for real frames.
#include "AppIcon.h"
#include "MsgDlg.h"
#include "ShotSupport.h"
#include "SimControl.h"
#include "TCEdit.h"
#include "TChartPane.h"
#include "TRecordPane.h"
#include "TfrmSuperContainer.h"
#include "ufrmMain.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

void printGeometry(const char* what, const QWidget& w) {
    const QRect f = w.frameGeometry();
    const QRect c = w.geometry();
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    std::printf("%s: frame %d,%d %dx%d client %d,%d %dx%d; frame centre off the screen's by "
                "%d,%d\n",
                what, f.x(), f.y(), f.width(), f.height(), c.x(), c.y(), c.width(), c.height(),
                f.x() + f.width() / 2 - s.width() / 2, f.y() + f.height() / 2 - s.height() / 2);
}

// Runs action once the floating window is up.
void whenFloating(TfrmMain& window, std::function<void(TfrmSuperContainer&)> action) {
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, poll, [&window, poll, action] {
        if (window.frmSuperContainer != nullptr && window.frmSuperContainer->isVisible()) {
            poll->deleteLater();
            poll->stop();
            action(*window.frmSuperContainer);
        }
    });
    poll->start(20);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELOR"));
    QApplication::setWindowIcon(appIcon());
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const auto shoot = [&](const char* name) {
        wait(300);
        const QString path = out.filePath(QString::fromLatin1(name));
        const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
        std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    };
    SimControl sim;
    MainWindowOptions options;
    options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
    TfrmMain window(options);
    window.show();
    wait(500);
    QTest::mouseClick(window.btnConnect, Qt::LeftButton);
    wait(3000);
    shoot("float-0-docked.png");
    printGeometry("main window", window);

    whenFloating(window, [&](TfrmSuperContainer& floating) {
        wait(2000);
        shoot("float-1-chart.png");
        printGeometry("floating chart window", floating);
        const QString page = window.chartPane->edtCurPage->text();
        wait(3000);
        shoot("float-1-chart-later.png");
        std::printf("chart while floating: %s", qPrintable(page));
        std::printf(" -> page %s, %d rows\n", qPrintable(window.chartPane->edtCurPage->text()),
                    window.recordPane->DBGrid1->model()->rowCount());
        QTest::mouseClick(window.chartPane->btnChartZoomOut, Qt::LeftButton);
    });
    QTest::mouseClick(window.chartPane->btnFly, Qt::LeftButton);
    shoot("float-2-chart-back.png");

    whenFloating(window, [&](TfrmSuperContainer& floating) {
        wait(3000);
        window.recordPane->DBGrid1->horizontalHeader()->resizeSection(1, 260);
        shoot("float-3-grid.png");
        printGeometry("floating grid window", floating);
        // Print from the floating tool bar: the preview comes up over it.
        QTimer::singleShot(1500, &floating, [&] {
            if (QWidget* preview = QApplication::activeModalWidget()) {
                shoot("float-3-grid-print.png");
                printGeometry("print preview", *preview);
                preview->close();
            }
        });
        QTest::mouseClick(window.recordPane->btnRecordPrint, Qt::LeftButton);
        floating.showNormal();
        wait(500);
        printGeometry("floating grid window restored", floating);
        // Restored, it shows the main window behind it: the LCD panel keeps its place.
        shoot("float-3-grid-restored.png");
        // Minimized by the window system all the same, it comes back at once.
        floating.showMinimized();
        wait(800);
        shoot("float-3-grid-minimized.png");
        std::printf("floating grid window after minimizing: %s\n",
                    floating.isMinimized() ? "minimized" : "shown");
        floating.close();
    });
    QTest::mouseClick(window.recordPane->btnRecordFly, Qt::LeftButton);
    shoot("float-4-grid-back.png");

    // A message over the window, and the box a missing bridge library brings up while
    // a second window is being built.
    QTimer::singleShot(800, &window, [&] {
        auto* dialog = QApplication::activeModalWidget();
        if (dialog != nullptr) {
            shoot("float-5-message.png");
            printGeometry("message dialog", *dialog);
            dialog->close();
        }
    });
    ShowMsgDlg(QStringLiteral("Are you sure that you want to quit this application?"),
               mtConfirmation, {mbYes, mbNo}, 0);
    window.hide();
    wait(300);
    QTimer::singleShot(800, &app, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shoot("float-6-library-box.png");
            printGeometry("missing library box", *box);
            box->button(QMessageBox::Ok)->click();
        }
    });
    MainWindowOptions missing;
    missing.bridgeLibraryName = QStringLiteral("libno-such-bridge.so");
    TfrmMain second(missing);
    return 0;
}
