// The pieces the reading's JSON object and the CSV rows are written from: times across the
// zone's changes through the per-second cache, UTF-8 and JSON strings of any text, and
// value texts formed with another decimal separator.
#include "BaseUnit.h"
#include "QtPrinters.h"
#include "ReadingJson.h"
#include "RecordClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

qint64 utcMSecs(int y, int mo, int d, int h, int mi, int s, int ms) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

class ScopedTz {
public:
    explicit ScopedTz(const char* value) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
        }
        ::setenv("TZ", value, 1);
        ::tzset();
    }
    ~ScopedTz() {
        if (m_old) {
            ::setenv("TZ", m_old->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

// One after the other through the same cache, as a recording's rows come: the text of a
// second is kept for the rows after it, so a second that comes again with another offset
// (the hour repeated when summer time ends) must not take the earlier text or zone.
TEST(ReadingText, IsoTimesFollowTheZoneAcrossItsChanges) {
    ScopedTz tz("Europe/Berlin");
    struct Case {
        qint64 utc;
        const char* expected;
    };
    const Case cases[] = {
        {utcMSecs(2026, 3, 29, 0, 59, 59, 999), "2026-03-29T01:59:59.999+01:00"},
        {utcMSecs(2026, 3, 29, 1, 0, 0, 0), "2026-03-29T03:00:00.000+02:00"},
        {utcMSecs(2026, 3, 29, 1, 0, 0, 1), "2026-03-29T03:00:00.001+02:00"},
        {utcMSecs(2026, 10, 25, 0, 59, 59, 999), "2026-10-25T02:59:59.999+02:00"},
        {utcMSecs(2026, 10, 25, 1, 0, 0, 0), "2026-10-25T02:00:00.000+01:00"},
        {utcMSecs(2026, 10, 25, 0, 0, 0, 500), "2026-10-25T02:00:00.500+02:00"},
        {utcMSecs(2026, 10, 25, 1, 0, 0, 750), "2026-10-25T02:00:00.750+01:00"},
        {utcMSecs(2026, 10, 25, 1, 0, 1, 0), "2026-10-25T02:00:01.000+01:00"},
        {utcMSecs(2026, 12, 31, 22, 59, 59, 999), "2026-12-31T23:59:59.999+01:00"},
        {utcMSecs(2026, 12, 31, 23, 0, 0, 0), "2027-01-01T00:00:00.000+01:00"},
        {utcMSecs(2026, 12, 31, 23, 0, 0, 999), "2027-01-01T00:00:00.999+01:00"},
        {utcMSecs(2028, 2, 28, 23, 0, 0, 5), "2028-02-29T00:00:00.005+01:00"},
        {utcMSecs(2028, 2, 29, 22, 59, 59, 999), "2028-02-29T23:59:59.999+01:00"},
        {utcMSecs(2028, 2, 29, 23, 0, 0, 0), "2028-03-01T00:00:00.000+01:00"},
    };
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const int offset = RecordClock::systemZoneOffset(c.utc / 1000);
        EXPECT_EQ(isoLocalTime(c.utc, offset), c.expected);
        // The same moment as Qt writes it in the zone.
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(c.utc, berlin).toString(Qt::ISODateWithMs),
                  QString::fromLatin1(c.expected));
    }
}

// UTF-8 as Qt forms it, for plain, two- and three-byte characters, pairs and lone halves
// of a pair; JSON strings of the same texts read back by a JSON parser, within the room
// their writers name.
TEST(ReadingText, Utf8AndJsonStringsOfAnyText) {
    const QString theta = QStringLiteral("\u03B8");
    const QString cases[] = {
        QString(),
        QStringLiteral("Cp"),
        theta,
        QStringLiteral("\u20ACuro"),
        QStringLiteral("x\U0001F600y"),
        QString(QChar(0xD800)),
        QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b\"c\\"),
        QStringLiteral("tab\there\x01\x1F\x7F"),
        theta.repeated(40),
        QStringLiteral("\"quoted\", plain and long enough to pass thirty-two characters \u03B8"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        char utf8[512];
        const char* end = writeUtf8(utf8, text);
        ASSERT_LE(end - utf8, 3 * text.size());
        EXPECT_EQ(QByteArray(utf8, end - utf8), text.toUtf8());

        std::string json = "[";
        appendJsonString(json, text);
        ASSERT_LE(json.size() - 1, jsonStringRoom(text.size()));
        json += ']';
        if (QString::fromUtf8(text.toUtf8()) != text) {
            continue; // a lone half has no UTF-8: Qt's replacement is written, not read back
        }
        QJsonParseError error{};
        const QJsonArray a = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error).array();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
        EXPECT_EQ(a.at(0).toString(), text);
    }
}

// Value texts formed with the locale's separator: "." in the object, the number the same.
TEST(ReadingText, ValueTextsWithAnotherSeparator) {
    struct Case {
        char16_t separator;
        const char16_t* text;
        const char* json; // the primary display's text, value and status
    };
    const Case cases[] = {
        {u'.', u"12.5", R"("text":"12.5","display_unit":"nF","value":1.25e-08,"unit":"F","status":"")"},
        {u',', u"12,5", R"("text":"12.5","display_unit":"nF","value":1.25e-08,"unit":"F","status":"")"},
        {u'\u00B7', u"12\u00B75", R"("text":"12.5","display_unit":"nF","value":1.25e-08,"unit":"F","status":"")"},
        {u';', u".2345", R"("text":".2345","display_unit":"nF","value":2.345e-10,"unit":"F","status":"")"},
        {u';', u";2345", R"("text":".2345","display_unit":"nF","value":2.345e-10,"unit":"F","status":"")"},
        {u';', u"1;2;3", R"("text":"1.2.3","display_unit":"nF","value":null,"unit":"F","status":"1.2.3")"},
        {u'\u00B7', u"OL", R"("text":"OL","display_unit":"nF","value":null,"unit":"F","status":"OL")"},
    };
    for (const Case& c : cases) {
        const RecordRowTexts row{"", "Cs", QString::fromUtf16(c.text), "nF", "D", "", "", "1KHz"};
        ReadingJsonInput input;
        input.row = &row;
        input.decimalSeparator = QChar(c.separator);
        std::string out;
        appendReadingJson(out, input);
        EXPECT_NE(out.find(c.json), std::string::npos) << out;
    }
}

} // namespace
