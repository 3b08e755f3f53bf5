/*
 * Shrinks a window's client size with clientSizeFitting, then moves its frame inside the available
 * area with frameCornerInside. keepOnScreenAtStart attaches a StartScreenFit to the window as a
 * child, fits it once at once, and refits after each show, resize, move or activation. The object
 * deletes itself watchMs after the first show.
 */
#include "ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QSize clientSizeFitting(const QSize& client, const QSize& minimum, const QRect& area,
                        const QMargins& frame) {
    // With an area of 800×600 and a frame of (1, 24, 1, 1), the room is 798×575, so a 940×661
    // client becomes 798×575. With an area of 640×300, the room height is 275, but the minimum of
    // 330 wins.
    const QSize room = area.size().shrunkBy(frame);
    return {std::max(minimum.width(), std::min(client.width(), room.width())),
            std::max(minimum.height(), std::min(client.height(), room.height()))};
}

QPoint frameCornerInside(const QRect& frame, const QRect& area) {
    // area.right() + 1 - width is the last position where the frame still fits. For frame (200,
    // 100, 942×600) in 1024×600, x = min(200, 82) = 82 and y = min(100, 0) = 0. The outer max pins
    // a frame larger than the area to the area's top-left corner.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    return {x, y};
}

namespace {

// How long after the first show the window is kept on the screen.
constexpr int watchMs = 3000;

QMargins frameMarginsOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

class StartScreenFit : public QObject {
public:
    explicit StartScreenFit(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
    }

    void fit() {
        const QScreen* screen = m_window->screen();
        // Maximized and full-screen windows are left to the window system.
        if (screen == nullptr || m_window->isMaximized() || m_window->isFullScreen()) {
            return;
        }
        const QRect area = screen->availableGeometry();
        // Before the window is framed these margins are null, so the first fit uses the client
        // size alone.
        const QMargins frame = frameMarginsOf(m_window);
        const QSize size = clientSizeFitting(
            m_window->size(), m_window->minimumSizeHint().expandedTo(m_window->minimumSize()), area,
            frame);
        if (size != m_window->size()) {
            m_window->resize(size);
        }
        // The outer rectangle uses the new size, so the move accounts for any shrink just made.
        const QRect outer(m_window->frameGeometry().topLeft(), size.grownBy(frame));
        const QPoint corner = frameCornerInside(outer, area);
        if (corner != outer.topLeft()) {
            m_window->move(corner);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            // The self-deleting timer starts only once, on the first show.
            if (!m_timing) {
                m_timing = true;
                QTimer::singleShot(watchMs, this, [this] { deleteLater(); });
            }
            [[fallthrough]];
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::WindowActivate:
            // After the event has been handled: the frame is known by then.
            QTimer::singleShot(0, this, [this] { fit(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_timing = false;
};

} // namespace

void keepOnScreenAtStart(QWidget* window) {
    auto* fit = new StartScreenFit(window);
    fit->fit();
}
