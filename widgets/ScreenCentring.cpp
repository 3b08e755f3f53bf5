#include "ScreenCentring.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

const char* const centringName = "screenCentring";

QMargins frameMarginsOf(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

// The frame of a shown window of the program: the window manager decorates them alike.
QMargins otherWindowsFrame(const QWidget* window) {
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
        // Asking the window system for the window's own frame would create the window,
        // and a created window is placed by its client area.
        const bool created = m_window->testAttribute(Qt::WA_WState_Created);
        const QMargins own = created ? frameMarginsOf(m_window) : QMargins();
        const QMargins frame = own.isNull() ? otherWindowsFrame(m_window) : own;
        m_placedOuter = m_window->size().grownBy(frame);
        QPoint corner(area.x() + area.width() / 2 - m_placedOuter.width() / 2,
                      area.y() + area.height() / 2 - m_placedOuter.height() / 2);
        if (created && own.isNull()) {
            // Created but not yet framed: the position is the client area's, and the
            // frame will go round it.
            corner += QPoint(frame.left(), frame.top());
        }
        // Otherwise a window's position is that of its frame.
        m_window->move(corner);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == m_window && (type == QEvent::Show || type == QEvent::Resize ||
                                    type == QEvent::Move || type == QEvent::WindowActivate)) {
            check();
        }
        return false;
    }

private:
    void check() {
        const QMargins own = frameMarginsOf(m_window);
        const QSize outer =
            m_window->size().grownBy(own.isNull() ? otherWindowsFrame(m_window) : own);
        if (outer != m_placedOuter) {
            place();
        }
        // The window manager frames a window a moment after it is mapped, and a window
        // placed by its client area is not told: look again for a little while.
        if (own.isNull() && m_window->isVisible() && m_framePolls < maxFramePolls) {
            if (m_framePoll == nullptr) {
                m_framePoll = new QTimer(this);
                m_framePoll->setInterval(20);
                connect(m_framePoll, &QTimer::timeout, this, [this] {
                    ++m_framePolls;
                    check();
                });
            }
            m_framePoll->start();
        } else if (m_framePoll != nullptr) {
            m_framePoll->stop();
        }
    }

    static constexpr int maxFramePolls = 100;

    QWidget* m_window;
    QSize m_placedOuter;
    QTimer* m_framePoll = nullptr;
    int m_framePolls = 0;
};

} // namespace

void centreOnScreen(QWidget* window) {
    stopCentring(window);
    (new ScreenCentring(window))->place();
}

void stopCentring(QWidget* window) {
    delete window->findChild<QObject*>(QString::fromLatin1(centringName),
                                       Qt::FindDirectChildrenOnly);
}
