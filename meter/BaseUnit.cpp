#include "BaseUnit.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace {

bool isSeparator(char16_t c, QStringView separators) {
    for (const QChar s : separators) {
        if (c == s.unicode()) {
            return true;
        }
    }
    return false;
}

// Copies a value text into buf as "[-]digits[.digits]", the form from_chars reads.
// Returns the length, or 0 when the text is not a number.
int numberChars(QStringView text, QStringView separators, char* buf, int size) {
    if (text.isEmpty() || text.size() >= size - 8) {
        return 0;
    }
    int len = 0;
    bool digit = false;
    bool separator = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            buf[len++] = static_cast<char>(c.unicode());
            digit = true;
        } else if (!separator && isSeparator(c.unicode(), separators)) {
            buf[len++] = '.';
            separator = true;
        } else if (i == 0 && c == u'-') {
            buf[len++] = '-';
        } else if (i == 0 && c == u'+') {
            continue;
        } else {
            return 0;
        }
    }
    return digit ? len : 0;
}

std::optional<double> readChars(const char* buf, int len) {
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + len, v);
    if (ec != std::errc() || end != buf + len) {
        return std::nullopt;
    }
    return v;
}

// The base unit and power of ten of a record unit text; null for a unit the meter never
// sends. Compared without building a string: every row of a recording asks twice.
const QString* findScale(QStringView unit, int* exponent) {
    struct Entry {
        QStringView text;
        int unit; // index into units
        int exponent;
    };
    static const QString units[] = {QString(),         QStringLiteral("Ohm"), QStringLiteral("H"),
                                    QStringLiteral("F"), QStringLiteral("%"),  QStringLiteral("deg")};
    static constexpr Entry entries[] = {
        {u"", 0, 0},      {u"Ohm", 1, 0},  {u"KOhm", 1, 3},  {u"MOhm", 1, 6}, {u"uH", 2, -6},
        {u"mH", 2, -3},   {u"H", 2, 0},    {u"kH", 2, 3},    {u"pF", 3, -12}, {u"nF", 3, -9},
        {u"uF", 3, -6},   {u"mF", 3, -3},  {u"%", 4, 0},     {u"Deg", 5, 0},
    };
    const qsizetype n = unit.size();
    const QChar* u = unit.data();
    for (const Entry& e : entries) {
        if (n != e.text.size()) {
            continue;
        }
        qsizetype i = 0;
        while (i < n && u[i] == e.text[i]) {
            ++i;
        }
        if (i == n) {
            *exponent = e.exponent;
            return &units[e.unit];
        }
    }
    return nullptr;
}

} // namespace

// Up to 15 significant digits and a power of ten up to 22 away, both numbers are exact
// doubles and one multiplication or division rounds once, which gives the nearest double
// at once (the meter's values are all such); anything else goes through from_chars.
std::optional<double> readDecimalText(QStringView text, int exponent, QStringView separators) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (text.isEmpty() || text.size() >= 40) {
        return std::nullopt;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;     // significant digits, leading zeros not counted
    int fraction = -1;  // digits after the separator; -1 before one
    bool anyDigit = false;
    bool negative = false;
    for (qsizetype i = 0; i < text.size() && digits <= 15; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            digits += mantissa != 0 || c != u'0' ? 1 : 0;
            mantissa = mantissa * 10 + (c - u'0');
            fraction += fraction >= 0 ? 1 : 0;
        } else if (fraction < 0 && isSeparator(c, separators)) {
            fraction = 0;
        } else if (i == 0 && (c == u'-' || c == u'+')) {
            negative = c == u'-';
        } else {
            return std::nullopt;
        }
    }
    const int e = exponent - (fraction > 0 ? fraction : 0);
    if (digits <= 15 && e >= -22 && e <= 22) {
        if (!anyDigit) {
            return std::nullopt;
        }
        const double m = static_cast<double>(mantissa);
        const double v = e >= 0 ? m * powers[e] : m / powers[-e];
        return negative ? -v : v;
    }
    std::array<char, 48> buf{};
    int len = numberChars(text, separators, buf.data(), static_cast<int>(buf.size()));
    if (len == 0) {
        return std::nullopt;
    }
    if (exponent != 0) {
        // "2201e-6": the conversion applies the decimal exponent itself.
        buf[static_cast<std::size_t>(len++)] = 'e';
        len = static_cast<int>(
            std::to_chars(buf.data() + len, buf.data() + buf.size(), exponent).ptr - buf.data());
    }
    return readChars(buf.data(), len);
}

std::optional<BaseUnitScale> baseUnitScale(QStringView recordUnit) {
    int exponent = 0;
    const QString* unit = findScale(recordUnit, &exponent);
    if (unit == nullptr) {
        return std::nullopt;
    }
    return BaseUnitScale{*unit, exponent};
}

std::optional<double> readRecordValue(QStringView text) {
    return readDecimalText(text, 0);
}

std::optional<double> baseUnitValue(QStringView valueText, QStringView recordUnit) {
    int exponent = 0;
    if (findScale(recordUnit, &exponent) == nullptr) {
        return std::nullopt;
    }
    return readDecimalText(valueText, exponent);
}

QString recordValueStatus(QStringView valueText) {
    if (valueText.isEmpty() || readRecordValue(valueText)) {
        return {};
    }
    return valueText.toString();
}
