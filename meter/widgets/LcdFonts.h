#pragma once

#include <QFont>
#include <QString>

// The seven-segment font of the value boxes: DSEG7 from the system's font folder,
// loaded once at run time; a bold monospaced font showing the same texts when it is
// missing. DSEG's digits fill the whole em, so a pixelSize face draws digits pixelSize
// high; the nominal size is reduced only where the face would not fit a box of
// boxHeight pixels (one pixel free above and below).
QFont lcdSegmentFont(int pixelSize, int boxHeight);
// Whether the seven-segment face was found.
bool lcdSegmentFontLoaded();

// The characters that make the seven-segment face draw a text as a meter's LCD does:
// O as 0, S as 5, I as 1, H with both uprights, either decimal separator as the decimal
// point segment. Letters the face already draws as the meter does (A, E, F, L, P, r, n,
// t) and the digits stay.
QString lcdSegmentFaceText(const QString& text);

// Arial at the given character height, bold unless told otherwise.
QFont lcdLabelFont(int pixelSize, bool bold = true);
