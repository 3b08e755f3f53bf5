#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class QLineEdit;

// Widths of the window's described controls that also hold under another style, font or
// scale: the described width where that is enough, wider where the style's indicators,
// frames and padding and the font's text need more.

// A check box (or button) whose caption is shown whole.
void fitButtonWidth(QAbstractButton* button, int describedWidth);
// The width a button needs to show each of its captions whole.
int buttonWidthFor(QAbstractButton* button, const QStringList& captions);
// An edit box wide enough to show sample (its longest usual text) whole.
void fitEditWidth(QLineEdit* edit, int describedWidth, const QString& sample);
// The width an edit box needs to show text whole under its style and font.
int editWidthFor(const QLineEdit* edit, const QString& text);
