#include "ValueText.h"

#include "BaseUnit.h"

#include <array>
#include <cstdlib>

QString formatValueText(int count, int point, QChar decimalSeparator, bool primaryDisplay,
                        const QString& previous) {
    if (point < 0 || point > 4) {
        return previous;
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
    if (point == 0) {
        return QString::fromLatin1(d, n);
    }
    // The primary display drops the leading 0 of a 6-character text: "0.2345" is ".2345".
    const int skip = primaryDisplay && point == 4 && n == 5 && d[0] == '0' ? 1 : 0;
    QString text(n + 1 - skip, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = skip; i < n - point; ++i) {
        *out++ = QLatin1Char(d[i]);
    }
    *out++ = decimalSeparator;
    for (int i = n - point; i < n; ++i) {
        *out++ = QLatin1Char(d[i]);
    }
    return text;
}

QString limitSecondaryText(const QString& text) {
    return text.size() > 5 ? text.left(text.size() - 1) : text;
}

int fullScaleFor(int primaryPoint) {
    static constexpr std::array<int, 5> scales = {20000, 2000, 200, 20, 2};
    return primaryPoint >= 0 && primaryPoint < 5 ? scales[primaryPoint] : 0;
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
