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
    const std::optional<double> value = baseUnitValue(text, unit);
    if (value) {
        appendJsonNumber(out, *value);
    } else {
        out += "null";
    }
    out += ",\"unit\":";
    const std::optional<BaseUnitScale> scale = baseUnitScale(unit);
    appendJsonString(out, scale ? QStringView(scale->unit) : QStringView());
    out += ",\"status\":";
    appendJsonString(out, recordValueStatus(text));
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
    out += '"';
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c.unicode() < 0x20 || c == u'"' || c == u'\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        for (const QChar c : text) {
            out += static_cast<char>(c.unicode());
        }
    } else {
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
