// A main window shown on the screen the platform gives it (offscreen with a configured
// screen, or an X server with a window manager). Once it has been framed it prints, in
// the screen's logical pixels, and ends:
//   area X Y W H      the screen's available area
//   frame X Y W H     the window's frame, title bar included
//   btnConnect X Y W H, Chart1 …, DBGrid1 …
// With a file name as argument it also saves a picture of the whole screen there.
#include "ufrmMain.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void print(const char* what, const QRect& r) {
    std::printf("%s %d %d %d %d\n", what, r.x(), r.y(), r.width(), r.height());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELOR"));
    MainWindowOptions options;
    options.serialPorts = [] { return QStringList{}; };
    TfrmMain window(options);
    window.show();
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTimer::singleShot(3500, &window, [&] {
        print("area", window.screen()->availableGeometry());
        print("frame", window.frameGeometry());
        for (const char* name : {"btnConnect", "Chart1", "DBGrid1"}) {
            const auto* w = window.findChild<QWidget*>(QString::fromLatin1(name));
            print(name, QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        }
        std::fflush(stdout);
        if (!shot.isEmpty()) {
            window.screen()->grabWindow(0).save(shot);
        }
        // Leaves without the quit question.
        std::_Exit(0);
    });
    return QApplication::exec();
}
