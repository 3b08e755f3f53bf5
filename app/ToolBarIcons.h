#pragma once

#include <QIcon>
#include <QPalette>
#include <QPixmap>

// The tool bars' pictures, 16 × 16, painted by the program. In a dark palette their outlines
// and arrows take light colours, so they stay legible on a dark tool bar; the icons carry
// sharp pictures for scale factors 1 to 3.
enum class ToolBarPicture {
    First,
    Previous,
    Next,
    Last,
    Clear,
    Open,
    Save,
    SavePicture,
    Print,
    Detach,
    Dock,
};

QPixmap toolBarPixmap(ToolBarPicture picture, const QPalette& palette = QPalette(),
                      qreal devicePixelRatio = 1);
QIcon toolBarIcon(ToolBarPicture picture, const QPalette& palette = QPalette());
