// The Bench window's hook in the main window: one tool button and Ctrl+B.
#include "ufrmMainBench.h"

#include "TBenchWindow.h"
#include "TRecordPane.h"
#include "ToolBarButtons.h"
#include "ufrmMain.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// A bar chart of three bins, 16 × 16, in the tool bar's drawn style.
QIcon benchIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawLine(1, 14, 14, 14);
    p.fillRect(QRect(2, 8, 3, 6), QColor(30, 150, 60));
    p.fillRect(QRect(6, 3, 3, 11), QColor(30, 150, 60));
    p.fillRect(QRect(10, 10, 3, 4), QColor(200, 30, 30));
    return QIcon(pixmap);
}

} // namespace

TBenchWindow* MainBench::open() {
    if (!bench) {
        // A window of its own, owned by the main window, so it goes when that goes.
        bench = new TBenchWindow(window->recordPane->cds1, window);
        const QRect main = window->frameGeometry();
        QPoint at(main.right() + 8, main.top());
        if (const QScreen* screen = window->screen()) {
            const QRect free = screen->availableGeometry();
            if (at.x() + bench->width() > free.right()) {
                at.setX(std::max(free.left(), free.right() - bench->width()));
            }
        }
        bench->move(at);
    }
    bench->show();
    bench->raise();
    bench->activateWindow();
    return bench;
}

MainBench* installBench(TfrmMain& window) {
    auto* hook = new MainBench;
    hook->window = &window;
    hook->btnBench = addToolBarButton(window.recordPane->ToolBar4, "btnBench",
                                      QStringLiteral("Bench"));
    hook->btnBench->setIcon(benchIcon());
    QObject::connect(hook->btnBench, &QToolButton::clicked, &window, [hook] { hook->open(); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window, [hook] { hook->open(); });
    QObject::connect(&window, &QObject::destroyed, [hook] { delete hook; });
    return hook;
}
