#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps a top-level window whole on its screen at start: its frame, title bar included,
// inside the screen's available area (panels and docks left out). A window larger than
// that area is made smaller (its layout shrinks the panes that may shrink) and moved in.
// The window system tells the frame's size only once the window is on the screen, so the
// window is checked again as it is framed and activated during its first seconds;
// afterwards where the user puts it is left alone.
void keepOnScreenAtStart(QWidget* window);

// The pure arithmetic: the client size that fits the area with the frame round it (never
// below minimum), and the frame's top-left moved just far enough for the frame to lie in
// the area (the top-left corner wins where the frame is larger).
QSize clientSizeFitting(const QSize& client, const QSize& minimum, const QRect& area,
                        const QMargins& frame);
QPoint frameCornerInside(const QRect& frame, const QRect& area);
