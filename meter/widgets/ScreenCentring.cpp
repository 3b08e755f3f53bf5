/*
 * Keeps a top-level window centred on the primary screen, counting the window manager's frame in
 * its size. centreOnScreen attaches a named ScreenCentring child, which places the window at once.
 * The child then watches the window's Show, Resize and Move events and places it again whenever
 * the framed size differs from the size it last centred. This happens, for example, when the frame
 * margins become known after the window is shown. stopCentring finds that child by name and
 * deletes it, which also removes the filter.
 */
#include "ScreenCentring.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

const char* const centringName = "screenCentring";

QMargins frameMarginsOf(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

// The window's own frame once known; before, that of a shown window of the program
// (the window manager decorates them alike).
QMargins expectedFrame(QWidget* window) {
    // Creating the native window makes windowHandle() non-null, so its frame margins can be read.
    window->winId();
    const QMargins own = frameMarginsOf(window);
    if (!own.isNull()) {
        return own;
    }
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible()) {
            const QMargins m = frameMarginsOf(other);
            if (!m.isNull()) {
                return m;
            }
        }
    }
    return {};
}

class ScreenCentring : public QObject {
public:
    explicit ScreenCentring(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QString::fromLatin1(centringName));
        window->installEventFilter(this);
    }

    void place() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return;
        }
        const QRect area = screen->geometry();
        const QMargins frame = expectedFrame(m_window);
        const QSize outer = m_window->size().grownBy(frame);
        m_placedOuter = outer;
        // A window's position is that of its frame.
        m_window->move(area.x() + area.width() / 2 - outer.width() / 2,
                       area.y() + area.height() / 2 - outer.height() / 2);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && (event->type() == QEvent::Show ||
                                    event->type() == QEvent::Resize ||
                                    event->type() == QEvent::Move)) {
            const QSize outer = m_window->size().grownBy(expectedFrame(m_window));
            // A move that leaves the framed size unchanged, such as the user dragging the window,
            // is not undone.
            if (outer != m_placedOuter) {
                place();
            }
        }
        return false;
    }

private:
    QWidget* m_window;
    QSize m_placedOuter;
};

} // namespace

void centreOnScreen(QWidget* window) {
    // Deleting any earlier helper first keeps at most one centring filter on the window.
    stopCentring(window);
    (new ScreenCentring(window))->place();
}

void stopCentring(QWidget* window) {
    delete window->findChild<QObject*>(QString::fromLatin1(centringName),
                                       Qt::FindDirectChildrenOnly);
}
