#include "ValueText.h"

#include <array>
#include <charconv>
#include <cstdlib>

void formatValueTextInPlace(int count, int point, QChar decimalSeparator, bool primaryDisplay,
                            QString* text) {
    if (point < 0 || point > 4) {
        return;
    }
    // The count in at least point+1 digits, a sign before them, as "%.*d" writes it;
    // by hand, as it runs for both displays on every frame.
    std::array<char, 24> digits{};
    const int width = point + 1;
    auto magnitude = static_cast<unsigned long long>(std::llabs(static_cast<long long>(count)));
    int n = 0;
    do {
        digits[digits.size() - 1 - n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n < width) {
        digits[digits.size() - 1 - n++] = '0';
    }
    if (count < 0) {
        digits[digits.size() - 1 - n++] = '-';
    }
    const char* d = digits.data() + digits.size() - n;
    // The primary display drops the leading 0 of a 6-character text: "0.2345" is ".2345".
    const int skip = primaryDisplay && point == 4 && n == 5 && d[0] == '0' ? 1 : 0;
    const qsizetype size = point == 0 ? n : n + 1 - skip;
    // The text's own storage when no one else holds it (a row of the record table may).
    if (text->isDetached() && text->capacity() >= size) {
        text->resize(size);
    } else {
        *text = QString(size, Qt::Uninitialized);
    }
    QChar* out = text->data();
    for (int i = skip; i < n - point; ++i) {
        *out++ = QLatin1Char(d[i]);
    }
    if (point == 0) {
        return;
    }
    *out++ = decimalSeparator;
    for (int i = n - point; i < n; ++i) {
        *out++ = QLatin1Char(d[i]);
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
    std::array<char, 32> buf{};
    if (text.isEmpty() || text.size() >= static_cast<qsizetype>(buf.size())) {
        return false;
    }
    int len = 0;
    bool digit = false;
    bool separator = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            buf[len++] = static_cast<char>(c.unicode());
            digit = true;
        } else if (c == decimalSeparator && !separator) {
            buf[len++] = '.';
            separator = true;
        } else if (i == 0 && c == u'-') {
            buf[len++] = '-';
        } else if (i == 0 && c == u'+') {
            continue;
        } else {
            return false;
        }
    }
    if (!digit) {
        return false;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(buf.data(), buf.data() + len, v);
    if (ec != std::errc() || end != buf.data() + len) {
        return false;
    }
    *value = v;
    return true;
}
