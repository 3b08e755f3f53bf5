#include "ReadingJson.h"

#include "BaseUnit.h"

#include <array>
#include <charconv>
#include <cmath>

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

void appendDigits(std::string& out, qint64 value, int width) {
    // Formed from the end in a small buffer and appended at once: a time stamp of every
    // row of a recording takes seven of these.
    std::array<char, 24> buf{};
    char* const end = buf.data() + buf.size();
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || end - p < width);
    out.append(p, static_cast<std::size_t>(end - p));
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

void appendDisplay(std::string& out, const QString& mode, const QString& text,
                   const QString& unit) {
    out += "{\"mode\":";
    appendJsonString(out, mode);
    out += ",\"text\":";
    appendJsonString(out, text);
    out += ",\"display_unit\":";
    appendJsonString(out, unit);
    out += ",\"value\":";
    const bool number = appendBaseUnitNumber(out, text, unit);
    if (!number) {
        out += "null";
    }
    out += ",\"unit\":";
    const std::optional<BaseUnitScale> scale = baseUnitScale(unit);
    appendJsonString(out, scale ? QStringView(scale->unit) : QStringView());
    out += ",\"status\":";
    // A number has no status word (recordValueStatus gives none): not looked at again.
    appendJsonString(out, number ? QString() : recordValueStatus(text));
    out += '}';
}

} // namespace

void appendIsoLocalTime(std::string& out, qint64 utcMSecs, int offsetSeconds) {
    // The text up to the seconds changes once a second, however many readings come in
    // it: it is formed once per second (per thread) and copied for the others.
    struct SecondText {
        bool valid = false;
        qint64 second = 0;
        int offset = 0;
        std::string date; // "2026-12-13T09:20:01"
        std::string zone; // "+01:00"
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
        std::string& d = cache.date;
        d.clear();
        appendDigits(d, year, 4);
        d += '-';
        appendDigits(d, month, 2);
        d += '-';
        appendDigits(d, day, 2);
        d += 'T';
        appendDigits(d, secondOfDay / 3600, 2);
        d += ':';
        appendDigits(d, secondOfDay / 60 % 60, 2);
        d += ':';
        appendDigits(d, secondOfDay % 60, 2);
        const int offsetMinutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
        std::string& z = cache.zone;
        z.assign(1, offsetSeconds < 0 ? '-' : '+');
        appendDigits(z, offsetMinutes / 60, 2);
        z += ':';
        appendDigits(z, offsetMinutes % 60, 2);
        cache.valid = true;
        cache.second = second;
        cache.offset = offsetSeconds;
    }
    const int ms = static_cast<int>(local - second * 1000);
    const char millis[4] = {'.', static_cast<char>('0' + ms / 100),
                            static_cast<char>('0' + ms / 10 % 10), static_cast<char>('0' + ms % 10)};
    out += cache.date;
    out.append(millis, 4);
    out += cache.zone;
}

std::string isoLocalTime(qint64 utcMSecs, int offsetSeconds) {
    std::string out;
    appendIsoLocalTime(out, utcMSecs, offsetSeconds);
    return out;
}

void appendJsonString(std::string& out, QStringView text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Plain ASCII, the usual case, is copied through a small buffer in one append.
    std::array<char, 34> buf{};
    bool plain = text.size() <= qsizetype(buf.size()) - 2;
    qsizetype n = 0;
    buf[n++] = '"';
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        plain = c < 0x80 && c >= 0x20 && c != u'"' && c != u'\\';
        buf[n++] = static_cast<char>(c);
    }
    if (plain) {
        buf[n++] = '"';
        out.append(buf.data(), static_cast<std::size_t>(n));
        return;
    }
    out += '"';
    {
        const QByteArray utf8 = text.toUtf8();
        for (const char ch : utf8) {
            const auto u = static_cast<unsigned char>(ch);
            if (ch == '"' || ch == '\\') {
                out += '\\';
                out += ch;
            } else if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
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
// 0.digits times ten to the power point.
void appendShortestDecimal(std::string& out, bool negative, const char* digits, int n,
                           int point) {
    if (negative) {
        out += '-';
    }
    const int x = point - 1; // scientific exponent
    const int absX = x < 0 ? -x : x;
    const int sciLength = n + (n > 1 ? 1 : 0) + 2 + (absX >= 100 ? 3 : 2);
    const int fixedLength = x >= 0 ? (n > x + 1 ? n + 1 : x + 1) : 1 + point * -1 + 1 + n;
    if (fixedLength <= sciLength) {
        if (x < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-point), '0');
            out.append(digits, static_cast<std::size_t>(n));
        } else if (n > x + 1) {
            out.append(digits, static_cast<std::size_t>(x + 1));
            out += '.';
            out.append(digits + x + 1, static_cast<std::size_t>(n - x - 1));
        } else {
            out.append(digits, static_cast<std::size_t>(n));
            out.append(static_cast<std::size_t>(x + 1 - n), '0');
        }
        return;
    }
    out += digits[0];
    if (n > 1) {
        out += '.';
        out.append(digits + 1, static_cast<std::size_t>(n - 1));
    }
    out += x < 0 ? "e-" : "e+";
    appendDigits(out, absX, 2);
}

} // namespace

bool appendBaseUnitNumber(std::string& out, QStringView valueText, QStringView recordUnit) {
    const std::optional<BaseUnitScale> scale = baseUnitScale(recordUnit);
    if (!scale || valueText.isEmpty() || valueText.size() >= 40) {
        return false;
    }
    // The text is a number when it reads "[+-]digits[.,digits]" (readRecordValue's
    // rule). Its significant digits and the position of the decimal point, moved by the
    // unit's power of ten.
    char digits[16];
    int n = 0;
    int point = 0; // digits before the separator, leading zeros not counted
    bool anyDigit = false;
    bool seenSeparator = false;
    bool negative = false;
    bool exact = true;
    for (qsizetype i = 0; i < valueText.size(); ++i) {
        const char16_t u = valueText[i].unicode();
        if (u >= u'0' && u <= u'9') {
            anyDigit = true;
            if (n == 0 && u == u'0') {
                point -= seenSeparator ? 1 : 0; // a leading zero after the separator
            } else if (n == 15) {
                exact = false; // more than a double holds exactly: the long way below
            } else {
                digits[n++] = static_cast<char>(u);
                point += seenSeparator ? 0 : 1;
            }
        } else if ((u == u'.' || u == u',') && !seenSeparator) {
            seenSeparator = true;
        } else if (i == 0 && (u == u'-' || u == u'+')) {
            negative = u == u'-';
        } else {
            return false;
        }
    }
    if (!anyDigit) {
        return false;
    }
    while (n > 0 && digits[n - 1] == '0') {
        --n;
    }
    if (!exact || n == 0) { // zero (with its sign), and texts too long for the short way
        const std::optional<double> value = baseUnitValue(valueText, recordUnit);
        if (!value) {
            return false;
        }
        appendJsonNumber(out, *value);
        return true;
    }
    appendShortestDecimal(out, negative, digits, n, point + scale->exponent);
    return true;
}

void appendReadingJson(std::string& out, const ReadingJsonInput& reading) {
    static const RecordRowTexts empty;
    const RecordRowTexts& row = reading.row ? *reading.row : empty;
    out += "{\"seq\":";
    appendDigits(out, reading.seq < 0 ? 0 : reading.seq, 1);
    if (!reading.session.isEmpty()) {
        out += ",\"session\":";
        appendJsonString(out, reading.session);
    }
    out += ",\"time\":\"";
    appendIsoLocalTime(out, reading.utcMSecs, reading.offsetSeconds);
    out += "\",\"primary\":";
    appendDisplay(out, row.aMMode, row.aMValue, row.aMUnit);
    out += ",\"secondary\":";
    appendDisplay(out, row.aSMode, row.aSValue, row.aSUnit);
    out += ",\"frequency\":";
    appendJsonString(out, row.aFreq);
    out += ",\"hold\":";
    out += reading.hold ? "true" : "false";
    out += '}';
}
