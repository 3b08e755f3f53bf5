/*
 * Tests that turn meter display texts into base-unit numbers, pick out status words, and write
 * readings as JSON. A table of value texts checks baseUnitValue against exact doubles and
 * baseUnitScale against base unit names. The JSON tests parse appendReadingJson output back with
 * QJsonDocument and compare keys and values. The exhaustive test checks, over about two million
 * texts, that appendBaseUnitNumber writes the same bytes as appendJsonNumber writes for the parsed
 * double.
 */
#include "BaseUnit.h"
#include "QtPrinters.h"
#include "ReadingJson.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// value empty means the text must not parse. baseUnit is the name baseUnitScale must report for
// unit.
struct ValueCase {
    const char16_t* text;
    const char16_t* unit;
    std::optional<double> value; // in the base unit, the double nearest to the decimal
    const char* baseUnit;
};

TEST(BaseUnit, ValueTextsInTheirUnitsBecomeExactBaseUnitNumbers) {
    // Cases cover both separators, a separator at either end, the prefixes p, n, u, m, k, K and M,
    // and texts that must fail: status words, empty, a lone separator, two separators and a
    // trailing letter.
    const ValueCase cases[] = {
        {u"2201", u"uF", 0.002201, "F"},
        {u"123.45", u"nF", 123.45e-9, "F"},
        {u"123,45", u"nF", 123.45e-9, "F"},
        {u"3282.", u"pF", 3282e-12, "F"}, // a text that ends in its separator
        {u"3282,", u"pF", 3282e-12, "F"},
        {u".2345", u"mF", 0.2345e-3, "F"},
        {u"12.34", u"mH", 0.01234, "H"},
        {u"1.5", u"kH", 1500, "H"},
        {u"4.7", u"uH", 4.7e-6, "H"},
        {u"220", u"Ohm", 220, "Ohm"},
        {u"1.000", u"KOhm", 1000, "Ohm"},
        {u"2.2", u"MOhm", 2.2e6, "Ohm"},
        {u"-12.3", u"%", -12.3, "%"},
        {u"-45.6", u"Deg", -45.6, "deg"},
        {u"0.029", u"", 0.029, ""}, // D and Q have no unit
        {u"OL", u"Ohm", std::nullopt, "Ohm"},
        {u"OPEN", u"nF", std::nullopt, "F"},
        {u"-", u"", std::nullopt, ""},
        {u"", u"nF", std::nullopt, "F"},
        {u".", u"nF", std::nullopt, "F"},
        {u"1.2.3", u"nF", std::nullopt, "F"},
        {u"12a", u"nF", std::nullopt, "F"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " " +
                     QString::fromUtf16(c.unit).toStdString());
        const auto value = baseUnitValue(QStringView(c.text), QStringView(c.unit));
        // Asserting here stops the case before *c.value could be read when the case expects no
        // value.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            // For example, "123.45" in nF must equal the literal 123.45e-9 bit for bit.
            EXPECT_EQ(*value, *c.value); // exact: scaled in decimal, not by a product
        }
        // The scale is checked even for texts that fail, so "OL" in Ohm still reports the base
        // unit "Ohm".
        const auto scale = baseUnitScale(QStringView(c.unit));
        ASSERT_TRUE(scale);
        EXPECT_EQ(scale->unit, QString::fromLatin1(c.baseUnit));
    }
    // An unknown unit gives no scale, and no value even for a numeric text.
    EXPECT_FALSE(baseUnitScale(u"furlong"));
    EXPECT_FALSE(baseUnitValue(u"12", u"furlong"));
}

TEST(BaseUnit, StatusWordsAreTheNonNumericTexts) {
    // Status words come back unchanged; numbers and the empty text give an empty status.
    EXPECT_EQ(recordValueStatus(u"OL"), "OL");
    EXPECT_EQ(recordValueStatus(u"OPEN"), "OPEN");
    EXPECT_EQ(recordValueStatus(u"-"), "-");
    EXPECT_EQ(recordValueStatus(u"12.5"), "");
    EXPECT_EQ(recordValueStatus(u""), "");
}

TEST(ReadingJson, TimesCarryMillisecondsAndTheirOffset) {
    // 2026-12-13 08:20:01.250 UTC
    const qint64 t = 1797150001250;
    // The offset is in seconds east of UTC: 3600 gives +01:00 and moves the clock an hour ahead,
    // and -12600 gives -03:30.
    EXPECT_EQ(isoLocalTime(t, 3600), "2026-12-13T09:20:01.250+01:00");
    EXPECT_EQ(isoLocalTime(t, 0), "2026-12-13T08:20:01.250+00:00");
    EXPECT_EQ(isoLocalTime(t, -(3 * 3600 + 1800)), "2026-12-13T04:50:01.250-03:30");
    // Subtracting 8 h 20 min 1.25 s lands exactly on midnight UTC. An offset of -60 then rolls
    // back into the previous day and shows as -00:01.
    EXPECT_EQ(isoLocalTime(t - 8 * 3600 * 1000 - 20 * 60000 - 1250, -60),
              "2026-12-12T23:59:00.000-00:01");
    EXPECT_EQ(isoLocalTime(0, 0), "1970-01-01T00:00:00.000+00:00");
    EXPECT_EQ(isoLocalTime(951782400000, 0), "2000-02-29T00:00:00.000+00:00");
}

TEST(ReadingJson, OneObjectReadBackWithEveryKey) {
    // The row's own time text differs from the "time" key below. That key comes from the
    // millisecond time and the offset passed next.
    const RecordRowTexts row{"2026-12-13 09:10:40", "Cp", "2201", "uF", "D", "OL", "", "120Hz"};
    std::string out;
    // The arguments, as the assertions show, are seq, session, time in milliseconds, offset in
    // seconds, the row and the hold flag.
    appendReadingJson(out, {7, "2026-12-13T09:10:00+01:00-4242", 1797150001250, 3600, &row, true});
    QJsonParseError error{};
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out;
    // QJsonObject::keys() is sorted, so this pins the exact set of keys with none extra.
    EXPECT_EQ(o.keys(),
              (QStringList{"frequency", "hold", "primary", "secondary", "seq", "session", "time"}));
    EXPECT_EQ(o["seq"].toInteger(), 7);
    EXPECT_EQ(o["session"].toString(), "2026-12-13T09:10:00+01:00-4242");
    EXPECT_EQ(o["time"].toString(), "2026-12-13T09:20:01.250+01:00");
    EXPECT_EQ(o["frequency"].toString(), "120Hz");
    EXPECT_TRUE(o["hold"].toBool());
    const QJsonObject p = o["primary"].toObject();
    EXPECT_EQ(p["mode"].toString(), "Cp");
    EXPECT_EQ(p["text"].toString(), "2201");
    EXPECT_EQ(p["display_unit"].toString(), "uF");
    EXPECT_EQ(p["value"].toDouble(), 0.002201);
    EXPECT_EQ(p["unit"].toString(), "F");
    EXPECT_EQ(p["status"].toString(), "");
    const QJsonObject s = o["secondary"].toObject();
    // The "OL" text gives a null value with the word moved to status, and an empty display unit
    // gives an empty base unit.
    EXPECT_TRUE(s["value"].isNull());
    EXPECT_EQ(s["status"].toString(), "OL");
    EXPECT_EQ(s["unit"].toString(), "");
    // The raw text must hold the shortest form of the number, followed directly by the next key.
    EXPECT_NE(out.find("\"value\":0.002201,"), std::string::npos) << out;
}

TEST(ReadingJson, TextsWithQuotesControlsAndThetaSurvive) {
    const RecordRowTexts row{"",       "C\"p\\", "1", "nF", QStringLiteral("\u03B8"),
                             "\x01\t", "Deg",    ""};
    std::string out;
    // An empty session string leaves the "session" key out entirely.
    appendReadingJson(out, {1, QString(), 0, 0, &row, false});
    QJsonParseError error{};
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out;
    EXPECT_FALSE(o.contains("session"));
    EXPECT_EQ(o["primary"].toObject()["mode"].toString(), "C\"p\\");
    EXPECT_EQ(o["secondary"].toObject()["mode"].toString(), QStringLiteral("\u03B8"));
    EXPECT_EQ(o["secondary"].toObject()["text"].toString(), "\x01\t");
    std::string n;
    // NaN has no JSON number form, so it is written as null.
    appendJsonNumber(n, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(n, "null");
}

} // namespace

TEST(ReadingJson, BaseUnitNumbersFromTheTextAreThoseOfTheDouble) {
    // Every value text the meter's displays can form (up to five digits, the point
    // anywhere), signed, with leading and trailing zeros, in every unit: the number
    // formed from the digits is byte for byte the shortest form of the double.
    const char16_t* units[] = {u"", u"Ohm", u"KOhm", u"MOhm", u"uH", u"mH", u"H", u"kH",
                               u"pF", u"nF", u"uF", u"mF", u"%", u"Deg"};
    int checked = 0;
    // Counts step by 1 up to 2000, then by 37, giving 4649 counts that still reach five digits.
    for (int count = 0; count < 100000; count += count < 2000 ? 1 : 37) {
        for (int point = 0; point <= 5; ++point) {
            // Padding to point+1 digits keeps a digit before the point: count 5 with point 3 gives
            // "0005", then "0.005".
            QString text = QString::number(count).rightJustified(point + 1, u'0');
            if (point > 0) {
                text.insert(text.size() - point, u'.');
            }
            // For "0.005" the variants are "0.005", "-0.005", "0.0050", "000.005" and "0,005".
            for (const QString& t : {text, u'-' + text, text + u'0', QStringLiteral("00") + text,
                                     QString(text).replace(u'.', u',')}) {
                for (const char16_t* unit : units) {
                    std::string fast;
                    std::string slow;
                    const std::optional<double> v = baseUnitValue(t, QStringView(unit));
                    ASSERT_TRUE(v) << t.toStdString();
                    // The fast path forms the number from the digits without formatting a double;
                    // it must match the slow path byte for byte.
                    ASSERT_TRUE(appendBaseUnitNumber(fast, t, QStringView(unit)));
                    appendJsonNumber(slow, *v);
                    ASSERT_EQ(fast, slow) << t.toStdString() << ' ' << QString::fromUtf16(unit).toStdString();
                    ++checked;
                }
            }
        }
    }
    // The loops run 4649 × 6 × 5 × 14 = 1,952,580 checks, so this bound catches a loop that
    // silently shrinks.
    EXPECT_GT(checked, 1000000);
    std::string none;
    for (const char* text : {"", "-", "OL", "1.2.3", "OPEN"}) {
        EXPECT_FALSE(appendBaseUnitNumber(none, QString::fromLatin1(text), u"nF")) << text;
    }
    EXPECT_FALSE(appendBaseUnitNumber(none, u"1.5", u"parsec"));
    // Each failing call appends to the same string, so any bytes written on failure would show
    // here.
    EXPECT_TRUE(none.empty());
}
