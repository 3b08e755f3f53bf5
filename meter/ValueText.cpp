#include "ValueText.h"

#include "BaseUnit.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>

void formatValueTextInPlace(int count, int point, QChar decimalSeparator, bool primaryDisplay,
                            QString* text) {
    if (point < 0 || point > 4) {
        return;
    }
    // The count in at least point+1 digits, a sign before them, as "%.*d" writes it;
    // by hand and straight into the text, as it runs for both displays on every frame.
    std::uint32_t magnitude = count < 0 ? 0U - static_cast<std::uint32_t>(count)
                                        : static_cast<std::uint32_t>(count);
    int digits = 1;
    for (std::uint32_t v = magnitude; v >= 10; v /= 10) {
        ++digits;
    }
    const int width = digits > point ? digits : point + 1;
    const bool negative = count < 0;
    // The primary display drops the leading 0 of a 6-character text: "0.2345" is ".2345".
    const int skip = primaryDisplay && point == 4 && !negative && digits < 5 ? 1 : 0;
    const int size = width + (negative ? 1 : 0) + (point > 0 ? 1 - skip : 0);
    // The text's own storage when no one else holds it (a row of the record table may).
    if (!text->isDetached() || text->capacity() < size) {
        *text = QString(size, Qt::Uninitialized);
    } else if (text->size() != size) {
        text->resize(size);
    }
    // Filled from the end; the digits past the count's own are its zeros.
    QChar* out = text->data() + size;
    for (int i = 0; i < point; ++i) {
        *--out = QChar(static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    }
    if (point > 0) {
        *--out = decimalSeparator;
    }
    for (int i = point + skip; i < width; ++i) {
        *--out = QChar(static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    }
    if (negative) {
        *--out = QLatin1Char('-');
    }
}

QString formatValueText(int count, int point, QChar decimalSeparator, bool primaryDisplay,
                        const QString& previous) {
    QString text = previous;
    formatValueTextInPlace(count, point, decimalSeparator, primaryDisplay, &text);
    return text;
}

QString limitSecondaryText(const QString& text) {
    return text.size() > 5 ? text.left(text.size() - 1) : text;
}

int fullScaleFor(int primaryPoint) {
    static constexpr std::array<int, 5> scales = {20000, 2000, 200, 20, 2};
    return primaryPoint >= 0 && primaryPoint < 5 ? scales[primaryPoint] : 0;
}

double countValue(int count, int point) {
    static constexpr double powers[] = {1, 10, 100, 1000, 10000};
    return count / powers[point];
}

bool parseValueText(const QString& text, QChar decimalSeparator, double* value) {
    // Only what the displays form: optional sign, digits, at most one separator.
    if (text.isEmpty() || text.size() >= 32) {
        return false;
    }
    const std::optional<double> v = readDecimalText(text, 0, QStringView(&decimalSeparator, 1));
    if (!v) {
        return false;
    }
    *value = *v;
    return true;
}
