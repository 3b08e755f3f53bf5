/*
 * Forms the record time stamp for a UTC time, caching the text per second and the zone offset per
 * minute. text() passes the injected clock's time to textAt, and setTimeSeparator clears the cache
 * so the next call forms the text again. TZ is checked on each new second, so a changed zone is
 * looked up at once.
 */
#include "RecordClock.h"

#include "RecordRow.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdlib>

namespace {

constexpr qint64 secondsPerDay = 24 * 60 * 60;
constexpr qint64 julianDayOfEpoch = 2440588; // 1970-01-01

// Rounds toward minus infinity, so times before the epoch land in the right second and day:
// floorDiv(-1500, 1000) is -2, not -1.
qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

RecordClock::RecordClock(QChar timeSeparator, Now now, ZoneOffset zoneOffset)
    : m_timeSeparator(timeSeparator), m_now(now ? std::move(now) : Now(&systemNow)),
      m_zoneOffset(zoneOffset ? std::move(zoneOffset) : ZoneOffset(&systemZoneOffset)) {}

qint64 RecordClock::systemNow() {
    return QDateTime::currentMSecsSinceEpoch();
}

int RecordClock::systemZoneOffset(qint64 utcSeconds) {
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc();
}

void RecordClock::setTimeSeparator(QChar separator) {
    m_timeSeparator = separator;
    m_valid = false;
}

const QString& RecordClock::text() {
    return textAt(m_now());
}

bool RecordClock::tzChanged() {
    // Reading the environment costs no system call; the C library reads TZ afresh at
    // its next conversion, so the cached offset must follow at once.
    const char* tz = std::getenv("TZ");
    if ((tz != nullptr) == m_hasTz && (tz == nullptr || m_tz == tz)) {
        return false;
    }
    m_hasTz = tz != nullptr;
    m_tz = tz != nullptr ? tz : "";
    return true;
}

const QString& RecordClock::textAt(qint64 utcMSecs) {
    const qint64 second = floorDiv(utcMSecs, 1000);
    if (m_valid && second == m_second) {
        return m_text;
    }
    const qint64 minute = floorDiv(second, 60);
    // tzChanged comes first so it runs on every new second and keeps its stored TZ text current
    // even when the minute changed too.
    if (tzChanged() || !m_valid || minute != m_minute) {
        m_offset = m_zoneOffset(second);
        m_minute = minute;
        ++m_zoneLookups;
    }
    m_valid = true;
    m_second = second;
    const qint64 local = second + m_offset;
    // For example, local -1 gives day -1 and secondOfDay 86399, which is 23:59:59 on 1969-12-31.
    const qint64 day = floorDiv(local, secondsPerDay);
    const int secondOfDay = static_cast<int>(local - day * secondsPerDay);
    m_text = formatRecordTime(QDate::fromJulianDay(day + julianDayOfEpoch),
                              QTime::fromMSecsSinceStartOfDay(secondOfDay * 1000), m_timeSeparator);
    return m_text;
}
