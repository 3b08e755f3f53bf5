#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <string>

// The time stamp text of the record rows taken now, without a system call per row.
//
// Converting to local time asks the C library to check the zone, which stats the zone
// file on every call. Here the zone's offset is looked up once per minute (and when the
// TZ variable changes), and the text is formed once per second and shared by every row
// of that second. Zone offsets and their changes fall on whole minutes, so a minute's
// offset holds for every second in it. Not thread-safe: one clock per thread.
class RecordClock {
public:
    // UTC milliseconds since the epoch.
    using Now = std::function<qint64()>;
    // The zone's offset from UTC, in seconds east, at a UTC time in seconds since the epoch.
    using ZoneOffset = std::function<int(qint64 utcSeconds)>;

    // Empty functions stand for the system clock and the system's local time zone.
    explicit RecordClock(QChar timeSeparator, Now now = {}, ZoneOffset zoneOffset = {});

    // "2011-05-23 17:04:09" for the current moment; valid until the next call.
    const QString& text();
    // The same for a given UTC time in milliseconds since the epoch.
    const QString& textAt(qint64 utcMSecs);

    QChar timeSeparator() const { return m_timeSeparator; }
    void setTimeSeparator(QChar separator);
    // How often the zone was asked; the cost the cache saves.
    int zoneLookups() const { return m_zoneLookups; }

    static qint64 systemNow();
    static int systemZoneOffset(qint64 utcSeconds);

private:
    bool tzChanged();

    QChar m_timeSeparator;
    Now m_now;
    ZoneOffset m_zoneOffset;
    bool m_valid = false;
    qint64 m_second = 0; // UTC second of m_text
    qint64 m_minute = 0; // UTC minute of m_offset
    int m_offset = 0;
    int m_zoneLookups = 0;
    bool m_hasTz = false;
    std::string m_tz;
    QString m_text;
};
