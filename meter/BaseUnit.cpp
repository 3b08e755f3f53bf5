#include "BaseUnit.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>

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

// The record unit texts of the meter, each as its up to four ASCII characters packed into
// a number, with its base unit and power of ten. Every row of a recording asks twice, so a
// unit is matched by comparing numbers, without building a string.
struct ScaleEntry {
    std::uint32_t key;
    int unit; // index into baseUnitNames
    int exponent;
};

constexpr const char* baseUnitNames[] = {"", "Ohm", "H", "F", "%", "deg"};

constexpr std::uint32_t unitKey(const char* text) {
    std::uint32_t key = 0;
    for (int i = 0; text[i] != 0; ++i) {
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return key;
}

constexpr ScaleEntry scaleEntries[] = {
    {unitKey(""), 0, 0},     {unitKey("Ohm"), 1, 0}, {unitKey("KOhm"), 1, 3},
    {unitKey("MOhm"), 1, 6}, {unitKey("uH"), 2, -6}, {unitKey("mH"), 2, -3},
    {unitKey("H"), 2, 0},    {unitKey("kH"), 2, 3},  {unitKey("pF"), 3, -12},
    {unitKey("nF"), 3, -9},  {unitKey("uF"), 3, -6}, {unitKey("mF"), 3, -3},
    {unitKey("%"), 4, 0},    {unitKey("Deg"), 5, 0},
};

// A table by key modulo the smallest number that sets the keys apart: a unit is found
// with one look, not by trying each.
constexpr std::uint32_t scaleModulus = [] {
    for (std::uint32_t m = 1;; ++m) {
        std::uint64_t seen = 0;
        bool apart = m <= 64;
        for (const ScaleEntry& e : scaleEntries) {
            const std::uint64_t bit = std::uint64_t(1) << (e.key % m % 64);
            apart = apart && (seen & bit) == 0;
            seen |= bit;
        }
        if (apart) {
            return m;
        }
    }
}();

constexpr std::array<int, scaleModulus> scaleSlots = [] {
    std::array<int, scaleModulus> table{};
    for (int& slot : table) {
        slot = -1;
    }
    for (std::size_t i = 0; i < std::size(scaleEntries); ++i) {
        table[scaleEntries[i].key % scaleModulus] = static_cast<int>(i);
    }
    return table;
}();

// The index into baseUnitNames of a record unit text, -1 for a unit the meter never sends.
int findScale(QStringView unit, int* exponent) {
    const qsizetype n = unit.size();
    if (n > 4) {
        return -1;
    }
    std::uint32_t key = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = unit[i].unicode();
        if (c == 0 || c >= 0x80) {
            return -1;
        }
        key |= static_cast<std::uint32_t>(c) << (8 * i);
    }
    const int slot = scaleSlots[key % scaleModulus];
    if (slot < 0 || scaleEntries[slot].key != key) {
        return -1;
    }
    *exponent = scaleEntries[slot].exponent;
    return scaleEntries[slot].unit;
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
    static const QString units[] = {QString(),          QStringLiteral("Ohm"), QStringLiteral("H"),
                                    QStringLiteral("F"), QStringLiteral("%"),  QStringLiteral("deg")};
    int exponent = 0;
    const int unit = findScale(recordUnit, &exponent);
    if (unit < 0) {
        return std::nullopt;
    }
    return BaseUnitScale{units[unit], exponent};
}

const char* baseUnitName(QStringView recordUnit, int* exponent) {
    const int unit = findScale(recordUnit, exponent);
    return unit < 0 ? nullptr : baseUnitNames[unit];
}

std::optional<double> readRecordValue(QStringView text) {
    return readDecimalText(text, 0);
}

std::optional<double> baseUnitValue(QStringView valueText, QStringView recordUnit) {
    int exponent = 0;
    if (findScale(recordUnit, &exponent) < 0) {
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
