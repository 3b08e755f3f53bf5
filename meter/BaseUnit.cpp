#include "BaseUnit.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace {

// Copies a value text into buf as "[-]digits[.digits]", the form from_chars reads.
// Returns the length, or 0 when the text is not a number.
int numberChars(QStringView text, char* buf, int size) {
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
        } else if ((c == u'.' || c == u',') && !separator) {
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

} // namespace

std::optional<BaseUnitScale> baseUnitScale(QStringView recordUnit) {
    struct Entry {
        const char16_t* text;
        const char* unit;
        int exponent;
    };
    static const std::array<Entry, 14> entries = {{
        {u"", "", 0},
        {u"Ohm", "Ohm", 0},
        {u"KOhm", "Ohm", 3},
        {u"MOhm", "Ohm", 6},
        {u"uH", "H", -6},
        {u"mH", "H", -3},
        {u"H", "H", 0},
        {u"kH", "H", 3},
        {u"pF", "F", -12},
        {u"nF", "F", -9},
        {u"uF", "F", -6},
        {u"mF", "F", -3},
        {u"%", "%", 0},
        {u"Deg", "deg", 0},
    }};
    for (const Entry& e : entries) {
        if (recordUnit == QStringView(e.text)) {
            return BaseUnitScale{QString::fromLatin1(e.unit), e.exponent};
        }
    }
    return std::nullopt;
}

std::optional<double> readRecordValue(QStringView text) {
    std::array<char, 48> buf{};
    const int len = numberChars(text, buf.data(), static_cast<int>(buf.size()));
    if (len == 0) {
        return std::nullopt;
    }
    return readChars(buf.data(), len);
}

std::optional<double> baseUnitValue(QStringView valueText, QStringView recordUnit) {
    const std::optional<BaseUnitScale> scale = baseUnitScale(recordUnit);
    if (!scale) {
        return std::nullopt;
    }
    std::array<char, 48> buf{};
    int len = numberChars(valueText, buf.data(), static_cast<int>(buf.size()));
    if (len == 0) {
        return std::nullopt;
    }
    if (scale->exponent != 0) {
        // "2201e-6": the decimal exponent is applied by the conversion itself, so the
        // result is the double nearest to the decimal value, not 2201 * 1e-6.
        len += std::snprintf(buf.data() + len, buf.size() - len, "e%d", scale->exponent);
    }
    return readChars(buf.data(), len);
}

QString recordValueStatus(QStringView valueText) {
    if (valueText.isEmpty() || readRecordValue(valueText)) {
        return {};
    }
    return valueText.toString();
}
