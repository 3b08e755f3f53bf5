#include "ReadingJson.h"

#include "BaseUnit.h"

#include <QByteArray>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian), without a zone look-up.
void civilFromDays(qint64 days, int* year, int* month, int* day) {
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 doe = days - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
}

// value >= 0 in at least width digits (at most 20 bytes).
char* writeDigits(char* out, qint64 value, int width) {
    std::array<char, 24> buf{};
    char* const end = buf.data() + buf.size();
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || end - p < width);
    const auto n = static_cast<std::size_t>(end - p);
    std::memcpy(out, p, n);
    return out + n;
}

template <std::size_t N>
char* writeLiteral(char* out, const char (&text)[N]) {
    std::memcpy(out, text, N - 1);
    return out + N - 1;
}

// Makes room for at most `room` bytes at the end of out, lets write fill it from the
// given pointer, and keeps what it wrote.
template <class Write>
void appendWritten(std::string& out, std::size_t room, Write write) {
    const std::size_t start = out.size();
    out.resize(start + room);
    char* const end = write(out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

bool isSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// At most displayRoom(mode, text, unit) bytes.
std::size_t displayRoom(const QString& mode, const QString& text, const QString& unit) {
    return 80 + baseNumberRoom + jsonStringRoom(mode.size()) + 2 * jsonStringRoom(text.size()) +
           jsonStringRoom(unit.size());
}

char* writeJsonText(char* out, QStringView text, char16_t decimalSeparator);

// One display's object; the value text's decimalSeparator is written as ".".
char* writeDisplay(char* out, const QString& mode, const QString& text, const QString& unit,
                   char16_t decimalSeparator) {
    out = writeLiteral(out, "{\"mode\":");
    out = writeJsonString(out, mode);
    out = writeLiteral(out, ",\"text\":");
    out = writeJsonText(out, text, decimalSeparator);
    out = writeLiteral(out, ",\"display_unit\":");
    out = writeJsonString(out, unit);
    out = writeLiteral(out, ",\"value\":");
    // The numbers are read with "." and "," alike; another separator is turned first.
    QString pointed;
    QStringView value = text;
    if (decimalSeparator != u'.' && decimalSeparator != u',' &&
        text.contains(QChar(decimalSeparator))) {
        pointed = text;
        pointed.replace(QChar(decimalSeparator), u'.');
        value = pointed;
    }
    int exponent = 0;
    const char* base = baseUnitName(unit, &exponent);
    char* const number = base != nullptr ? writeBaseNumber(out, value, exponent) : nullptr;
    out = number != nullptr ? number : writeLiteral(out, "null");
    out = writeLiteral(out, ",\"unit\":\"");
    if (base != nullptr) {
        const std::size_t n = std::strlen(base);
        std::memcpy(out, base, n);
        out += n;
    }
    out = writeLiteral(out, "\",\"status\":");
    // The status word: the text when it is no number (recordValueStatus, without a copy).
    const bool status = number == nullptr && !value.isEmpty() && !readRecordValue(value);
    out = writeJsonText(out, status ? value : QStringView(), decimalSeparator);
    *out++ = '}';
    return out;
}

} // namespace

char* writeIsoLocalTime(char* out, qint64 utcMSecs, int offsetSeconds) {
    // The text up to the seconds changes once a second, however many readings come in
    // it: it is formed once per second (per thread) and copied for the others.
    struct SecondText {
        bool valid = false;
        qint64 second = 0;
        int offset = 0;
        char date[32] = {}; // "2026-12-13T09:20:01"
        char zone[16] = {}; // "+01:00"
        std::size_t dateSize = 0;
        std::size_t zoneSize = 0;
    };
    thread_local SecondText cache;
    const qint64 local = utcMSecs + qint64(offsetSeconds) * 1000;
    const qint64 second = floorDiv(local, 1000);
    if (!cache.valid || cache.second != second || cache.offset != offsetSeconds) {
        const qint64 days = floorDiv(second, 86400);
        const qint64 secondOfDay = second - days * 86400;
        int year = 0;
        int month = 0;
        int day = 0;
        civilFromDays(days, &year, &month, &day);
        char* d = writeDigits(cache.date, year, 4);
        const qint64 parts[] = {month, day, secondOfDay / 3600, secondOfDay / 60 % 60,
                                secondOfDay % 60};
        const char separators[] = {'-', '-', 'T', ':', ':'};
        for (int i = 0; i < 5; ++i) {
            *d++ = separators[i];
            d = writeDigits(d, parts[i], 2);
        }
        cache.dateSize = static_cast<std::size_t>(d - cache.date);
        const int offsetMinutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
        char* z = cache.zone;
        *z++ = offsetSeconds < 0 ? '-' : '+';
        z = writeDigits(z, offsetMinutes / 60, 2);
        *z++ = ':';
        z = writeDigits(z, offsetMinutes % 60, 2);
        cache.zoneSize = static_cast<std::size_t>(z - cache.zone);
        cache.valid = true;
        cache.second = second;
        cache.offset = offsetSeconds;
    }
    const int ms = static_cast<int>(local - second * 1000);
    // Whole arrays, a size the compiler copies inline; what follows overwrites the rest.
    std::memcpy(out, cache.date, sizeof cache.date);
    out += cache.dateSize;
    *out++ = '.';
    *out++ = static_cast<char>('0' + ms / 100);
    *out++ = static_cast<char>('0' + ms / 10 % 10);
    *out++ = static_cast<char>('0' + ms % 10);
    std::memcpy(out, cache.zone, sizeof cache.zone);
    return out + cache.zoneSize;
}

void appendIsoLocalTime(std::string& out, qint64 utcMSecs, int offsetSeconds) {
    appendWritten(out, isoLocalTimeRoom, [&](char* p) {
        return writeIsoLocalTime(p, utcMSecs, offsetSeconds);
    });
}

std::string isoLocalTime(qint64 utcMSecs, int offsetSeconds) {
    std::string out;
    appendIsoLocalTime(out, utcMSecs, offsetSeconds);
    return out;
}

char* writeUtf8(char* out, QStringView text) {
    const qsizetype n = text.size();
    const QChar* t = text.data();
    char* const begin = out;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | c >> 6);
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (!isSurrogate(c)) {
            *out++ = static_cast<char>(0xE0 | c >> 12);
            *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Pairs and lone halves as Qt's encoder treats them.
            const QByteArray utf8 = text.toUtf8();
            std::memcpy(begin, utf8.constData(), static_cast<std::size_t>(utf8.size()));
            return begin + utf8.size();
        }
    }
    return out;
}

namespace {

// The ASCII characters a JSON string holds as they are: all but the controls, the quote
// and the backslash.
constexpr std::array<bool, 128> jsonPlain = [] {
    std::array<bool, 128> plain{};
    for (std::size_t c = 0; c < plain.size(); ++c) {
        plain[c] = c >= 0x20 && c != '"' && c != '\\';
    }
    return plain;
}();

// writeJsonString with each decimalSeparator written as ".".
char* writeJsonText(char* out, QStringView text, char16_t decimalSeparator) {
    static constexpr char hex[] = "0123456789abcdef";
    const qsizetype n = text.size();
    const QChar* t = text.data();
    *out++ = '"';
    qsizetype i = 0;
    // Plain ASCII, the usual case, is copied as it is.
    for (; i < n; ++i) {
        char16_t c = t[i].unicode();
        c = c == decimalSeparator ? u'.' : c;
        if (c >= 0x80 || !jsonPlain[c]) {
            break;
        }
        out[i] = static_cast<char>(c);
    }
    out += i;
    if (i < n) {
        // The rest in UTF-8, quotes, backslashes and controls escaped.
        QString copy;
        QStringView rest = text.mid(i);
        if (decimalSeparator != u'.' && rest.contains(QChar(decimalSeparator))) {
            copy = rest.toString();
            copy.replace(QChar(decimalSeparator), u'.');
            rest = copy;
        }
        char small[96];
        QByteArray large;
        const char* b = small;
        const char* e = nullptr;
        if (rest.size() <= 32) {
            e = writeUtf8(small, rest);
        } else {
            large = rest.toUtf8();
            b = large.constData();
            e = b + large.size();
        }
        for (; b != e; ++b) {
            const char ch = *b;
            const auto u = static_cast<unsigned char>(ch);
            if (ch == '"' || ch == '\\') {
                *out++ = '\\';
                *out++ = ch;
            } else if (u < 0x20) {
                out = writeLiteral(out, "\\u00");
                *out++ = hex[u >> 4];
                *out++ = hex[u & 15];
            } else {
                *out++ = ch;
            }
        }
    }
    *out++ = '"';
    return out;
}

} // namespace

char* writeJsonString(char* out, QStringView text) {
    return writeJsonText(out, text, u'.');
}

void appendJsonString(std::string& out, QStringView text) {
    appendWritten(out, jsonStringRoom(text.size()),
                  [&](char* p) { return writeJsonString(p, text); });
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    std::array<char, 32> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), result.ptr);
}

namespace {

// A decimal of at most 15 significant digits as std::to_chars writes the double nearest to
// it: such a decimal is the shortest text that reads back as that double, and to_chars
// picks fixed or scientific notation, whichever is shorter (fixed on a tie), with an
// exponent of at least two digits. digits: no leading or trailing zeros; the value is
// 0.digits times ten to the power point. At most 23 bytes.
char* writeShortestDecimal(char* out, bool negative, const char* digits, int n, int point) {
    if (negative) {
        *out++ = '-';
    }
    const int x = point - 1; // scientific exponent
    const int absX = x < 0 ? -x : x;
    const int sciLength = n + (n > 1 ? 1 : 0) + 2 + (absX >= 100 ? 3 : 2);
    const int fixedLength = x >= 0 ? (n > x + 1 ? n + 1 : x + 1) : 1 + point * -1 + 1 + n;
    // Copies and fills of a fixed size, which the compiler does inline: a call of memcpy
    // costs more than the handful of bytes. digits holds 32 bytes; the room allows for
    // what is written past the end.
    if (fixedLength <= sciLength) {
        if (x < 0) {
            *out++ = '0';
            *out++ = '.';
            std::memset(out, '0', 24);
            out += -point;
            std::memcpy(out, digits, 16);
            return out + n;
        }
        std::memcpy(out, digits, 16);
        if (n > x + 1) {
            out[x + 1] = '.';
            std::memcpy(out + x + 2, digits + x + 1, 16);
            return out + n + 1;
        }
        std::memset(out + n, '0', 24);
        return out + x + 1;
    }
    *out++ = digits[0];
    if (n > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, 16);
        out += n - 1;
    }
    *out++ = 'e';
    *out++ = x < 0 ? '-' : '+';
    if (absX >= 100) {
        *out++ = static_cast<char>('0' + absX / 100);
    }
    *out++ = static_cast<char>('0' + absX / 10 % 10);
    *out++ = static_cast<char>('0' + absX % 10);
    return out;
}

} // namespace

char* writeBaseNumber(char* out, QStringView valueText, int exponent) {
    if (valueText.isEmpty() || valueText.size() >= 40) {
        return nullptr;
    }
    // The text is a number when it reads "[+-]digits[.,digits]" (readRecordValue's
    // rule). Its significant digits and the position of the decimal point, moved by the
    // unit's power of ten.
    char digits[32] = {};
    int n = 0;
    int point = 0; // digits before the separator, leading zeros not counted
    bool anyDigit = false;
    bool exact = true; // false past 15 digits, more than a double holds: the long way below
    const QChar* t = valueText.data();
    const qsizetype size = valueText.size();
    qsizetype i = 0;
    const bool negative = t[0] == u'-';
    if (negative || t[0] == u'+') {
        ++i;
    }
    for (; i < size && t[i] == u'0'; ++i) {
        anyDigit = true; // leading zeros
    }
    // The digits from i on; those before the separator move the point.
    const auto takeDigits = [&](int pointStep) {
        for (; i < size; ++i) {
            const unsigned d = t[i].unicode() - 0x30U;
            if (d > 9) {
                break;
            }
            anyDigit = true;
            exact = exact && n < 15;
            if (exact) {
                digits[n++] = static_cast<char>('0' + d);
                point += pointStep;
            }
        }
    };
    takeDigits(1);
    if (i < size && (t[i] == u'.' || t[i] == u',')) {
        ++i;
        for (; n == 0 && i < size && t[i] == u'0'; ++i) {
            anyDigit = true;
            --point; // a leading zero after the separator
        }
        takeDigits(0);
    }
    if (i < size) {
        return nullptr;
    }
    if (!anyDigit) {
        return nullptr;
    }
    while (n > 0 && digits[n - 1] == '0') {
        --n;
    }
    if (!exact || n == 0) { // zero (with its sign), and texts too long for the short way
        const std::optional<double> value = readDecimalText(valueText, exponent);
        if (!value) {
            return nullptr;
        }
        if (!std::isfinite(*value)) {
            return writeLiteral(out, "null");
        }
        return std::to_chars(out, out + baseNumberRoom, *value).ptr;
    }
    return writeShortestDecimal(out, negative, digits, n, point + exponent);
}

bool appendBaseUnitNumber(std::string& out, QStringView valueText, QStringView recordUnit) {
    int exponent = 0;
    if (baseUnitName(recordUnit, &exponent) == nullptr) {
        return false;
    }
    bool written = false;
    appendWritten(out, baseNumberRoom, [&](char* p) {
        char* const end = writeBaseNumber(p, valueText, exponent);
        written = end != nullptr;
        return written ? end : p;
    });
    return written;
}

void appendReadingJson(std::string& out, const ReadingJsonInput& reading) {
    static const RecordRowTexts empty;
    const RecordRowTexts& row = reading.row ? *reading.row : empty;
    const char16_t separator = reading.decimalSeparator.unicode();
    const std::size_t room = 256 + jsonStringRoom(reading.session.size()) +
                             displayRoom(row.aMMode, row.aMValue, row.aMUnit) +
                             displayRoom(row.aSMode, row.aSValue, row.aSUnit) +
                             jsonStringRoom(row.aFreq.size());
    appendWritten(out, room, [&](char* p) {
        p = writeLiteral(p, "{\"seq\":");
        p = std::to_chars(p, p + 24, reading.seq < 0 ? 0 : reading.seq).ptr;
        if (!reading.session.isEmpty()) {
            p = writeLiteral(p, ",\"session\":");
            p = writeJsonString(p, reading.session);
        }
        p = writeLiteral(p, ",\"time\":\"");
        p = writeIsoLocalTime(p, reading.utcMSecs, reading.offsetSeconds);
        p = writeLiteral(p, "\",\"primary\":");
        p = writeDisplay(p, row.aMMode, row.aMValue, row.aMUnit, separator);
        p = writeLiteral(p, ",\"secondary\":");
        p = writeDisplay(p, row.aSMode, row.aSValue, row.aSUnit, separator);
        p = writeLiteral(p, ",\"frequency\":");
        p = writeJsonString(p, row.aFreq);
        p = reading.hold ? writeLiteral(p, ",\"hold\":true}") : writeLiteral(p, ",\"hold\":false}");
        return p;
    });
}
