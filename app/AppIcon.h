#pragma once

#include <QIcon>
#include <QImage>

// The application's icon: a handheld meter with its display, painted in several sizes.
QIcon appIcon();

// The same artwork at one size, painted without a screen (the installed icon files come
// from it).
QImage appIconImage(int size);
