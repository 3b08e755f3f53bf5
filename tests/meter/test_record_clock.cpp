#include "FrameBuilder.h"
#include "MeterDecoder.h"
#include "QtPrinters.h"
#include "RecordClock.h"
#include "RecordRow.h"
#include "RecordingHooks.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

qint64 utcMSecs(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

// A clock and a zone under the test's control; the zone counts how often it is asked.
struct ManualTime {
    qint64 now = 0;
    qint64 dstStart = std::numeric_limits<qint64>::max(); // from here on: summerOffset
    int offset = 3600;
    int summerOffset = 7200;
    int asked = 0;

    RecordClock clock(QChar separator = u':') {
        return RecordClock(
            separator, [this] { return now; },
            [this](qint64 utcSeconds) {
                ++asked;
                return utcSeconds * 1000 >= dstStart ? summerOffset : offset;
            });
    }
};

// Sets TZ for the test's lifetime and restores it after.
class ScopedTz {
public:
    explicit ScopedTz(const char* value) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
        }
        set(value);
    }
    ~ScopedTz() {
        if (m_old) {
            set(m_old->c_str());
        } else {
            ::unsetenv("TZ");
            ::tzset();
        }
    }
    static void set(const char* value) {
        ::setenv("TZ", value, 1);
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

TEST(RecordClock, SecondsDatesAndZoneChangesWithAnInjectedClock) {
    ManualTime t;
    t.dstStart = utcMSecs(2011, 3, 27, 1, 0, 0);
    RecordClock clock = t.clock();
    struct Step {
        qint64 utc;
        const char* text;
        int zoneLookups; // the zone is asked once per minute at most
    };
    const Step steps[] = {
        // Local 23:59:59 at +1 h, twice in one second, then the next day.
        {utcMSecs(2011, 3, 25, 22, 59, 59, 100), "2011-03-25 23:59:59", 1},
        {utcMSecs(2011, 3, 25, 22, 59, 59, 999), "2011-03-25 23:59:59", 1},
        {utcMSecs(2011, 3, 25, 23, 0, 0, 0), "2011-03-26 00:00:00", 2},
        {utcMSecs(2011, 3, 25, 23, 0, 1, 500), "2011-03-26 00:00:01", 2},
        {utcMSecs(2011, 3, 25, 23, 0, 59, 999), "2011-03-26 00:00:59", 2},
        {utcMSecs(2011, 3, 25, 23, 1, 0, 0), "2011-03-26 00:01:00", 3},
        // The zone moves to +2 h: the last second before and the first one after.
        {utcMSecs(2011, 3, 27, 0, 59, 59, 900), "2011-03-27 01:59:59", 4},
        {utcMSecs(2011, 3, 27, 1, 0, 0, 0), "2011-03-27 03:00:00", 5},
        // Back in time (the system clock was set back): formed afresh.
        {utcMSecs(2011, 3, 25, 22, 59, 59, 0), "2011-03-25 23:59:59", 6},
        // Before 1970, where a division must round down.
        {utcMSecs(1969, 12, 31, 22, 59, 59, 500), "1969-12-31 23:59:59", 7},
        // A leap day (summer time still holds in this zone).
        {utcMSecs(2012, 2, 28, 22, 0, 0, 0), "2012-02-29 00:00:00", 8},
    };
    for (const Step& s : steps) {
        t.now = s.utc;
        EXPECT_EQ(clock.text(), QString::fromLatin1(s.text)) << s.text;
        EXPECT_EQ(clock.zoneLookups(), s.zoneLookups) << s.text;
        EXPECT_EQ(t.asked, s.zoneLookups);
    }
}

TEST(RecordClock, ManyRowsOfOneMinuteAskTheZoneOnce) {
    ManualTime t;
    RecordClock clock = t.clock(u'.');
    const qint64 start = utcMSecs(2020, 6, 1, 12, 0, 0);
    for (int i = 0; i < 60000; ++i) {
        t.now = start + i; // one row per millisecond
        clock.text();
    }
    EXPECT_EQ(t.asked, 1);
    EXPECT_EQ(clock.text(), QStringLiteral("2020-06-01 13.00.59"));
}

TEST(RecordClock, SeparatorChangeFormsTheTextAgain) {
    ManualTime t;
    t.now = utcMSecs(2020, 6, 1, 12, 0, 0);
    RecordClock clock = t.clock();
    EXPECT_EQ(clock.text(), QStringLiteral("2020-06-01 13:00:00"));
    clock.setTimeSeparator(u'\u00B7');
    EXPECT_EQ(clock.text(), QString::fromUtf8("2020-06-01 13\u00B700\u00B700"));
}

// The system's own zone gives what a local QDateTime gives, also across the change
// to summer time (a POSIX rule, so no zone files are needed).
TEST(RecordClock, SystemZoneMatchesLocalDateTime) {
    ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
    qint64 now = 0;
    RecordClock clock(u':', [&now] { return now; });
    const qint64 instants[] = {
        utcMSecs(2026, 3, 29, 0, 59, 59, 999), utcMSecs(2026, 3, 29, 1, 0, 0),
        utcMSecs(2026, 10, 25, 0, 59, 59),     utcMSecs(2026, 10, 25, 1, 0, 0),
        utcMSecs(2026, 12, 31, 22, 59, 59),    utcMSecs(2026, 12, 31, 23, 0, 0),
    };
    for (qint64 ms : instants) {
        now = ms;
        EXPECT_EQ(clock.text(), formatRecordTime(QDateTime::fromMSecsSinceEpoch(ms), u':'));
    }
    EXPECT_EQ(clock.text(), QStringLiteral("2027-01-01 00:00:00"));
}

// A long session: TZ changes between two rows, and the next row follows at once
// although the minute has not changed.
TEST(RecordClock, TzChangedBetweenTwoRowsOfASession) {
    ScopedTz tz("UTC0");
    qint64 now = utcMSecs(2026, 12, 12, 14, 30, 10);
    RecordClock clock(u':', [&now] { return now; });
    EXPECT_EQ(clock.text(), QStringLiteral("2026-12-12 14:30:10"));
    ScopedTz::set("JST-9");
    now += 1000;
    EXPECT_EQ(clock.text(), QStringLiteral("2026-12-12 23:30:11"));
    ScopedTz::set("UTC0");
    now += 1000;
    EXPECT_EQ(clock.text(), QStringLiteral("2026-12-12 14:30:12"));
    EXPECT_EQ(clock.zoneLookups(), 3);
}

// Rows taken through the clock are the rows of the same moment given as a date-time.
TEST(RecordClock, RowTextsEqualThoseOfTheSameMoment) {
    ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
    const qint64 ms = utcMSecs(2011, 5, 23, 15, 4, 9, 250);
    RecordClock clock(u'.', [ms] { return ms; });
    RecordingHooks hooks;
    MeterDecoder decoder(u',', &hooks);
    for (int mode = 0; mode < 8; ++mode) {
        for (int unit = 0; unit < 32; unit += 3) {
            FrameFields f;
            f.p0 = mode % 2 != 0 ? 0x80 : 0x00;
            f.primaryMode = mode;
            f.secondaryMode = (mode + 1) % 5;
            f.primaryUnit = unit;
            f.secondaryUnit = 31 - unit;
            f.frequency = mode;
            f.primaryStatus = unit % 9;
            decoder.decodeFrame(makePayload(f));
        }
    }
    ASSERT_FALSE(hooks.recorded.empty());
    for (const MeterReading& r : hooks.recorded) {
        const RecordRowTexts byClock = recordRowTexts(r, &clock);
        EXPECT_EQ(byClock, recordRowTexts(r, QDateTime::fromMSecsSinceEpoch(ms), u'.'));
        EXPECT_EQ(byClock.aTime, QStringLiteral("2011-05-23 17.04.09"));
    }
}

} // namespace
