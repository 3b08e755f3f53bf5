#pragma once

#include <QString>

// Value texts of the two displays, formed from a count and a decimal point.

// The display's value text for count and point with the given separator.
// Point 0: plain decimal. Point 1..4: at least point+1 digits, separator before the
// last point digits. The primary display drops the leading 0 of a 6-character
// point-4 text (.2345). Point 5..7 forms nothing: the previous text is returned.
QString formatValueText(int count, int point, QChar decimalSeparator, bool primaryDisplay,
                        const QString& previous);

// The same into *text, whose storage is used again when no one else holds it: both
// displays form their texts on every frame.
void formatValueTextInPlace(int count, int point, QChar decimalSeparator, bool primaryDisplay,
                            QString* text);

// The secondary display shows at most 5 characters: one longer text loses its last
// character, once.
QString limitSecondaryText(const QString& text);

// Full-scale value for the primary display's decimal point: 20000 … 2, 0 for 5..7.
int fullScaleFor(int primaryPoint);

// The number a count and a point 0..4 stand for: the double nearest to the decimal, the
// same that reading formatValueText's text back gives (one division rounds once).
double countValue(int count, int point);

// Reads a text written with the given separator into *value; false (and *value
// untouched) when the text is not a number.
bool parseValueText(const QString& text, QChar decimalSeparator, double* value);
