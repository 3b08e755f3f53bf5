/*
 * Tests for turning a meter's count and decimal point into display text and back: the texts of
 * both displays, the secondary display's length limit, full scale per point, the unit texts by
 * code, and a sweep showing that every formed text parses to the count's own value. Points 0 to 4
 * form text, while points 5 to 7 hand back the previous text. The last test forms texts in place
 * into one reused string while rows keep copies of earlier texts.
 */
#include "QtPrinters.h"
#include "TUnit.h"
#include "ValueText.h"

#include <gtest/gtest.h>

namespace {

// One count at one point with its separator; "prev" in an expected text means the previous text
// passed in came back unchanged.
struct ValueCase {
    int count;
    int point;
    char separator;
    const char* primary;
    const char* secondary; // before the 5-character limit
};

TEST(ValueText, EveryPointOnBothDisplays) {
    const ValueCase cases[] = {
        {0, 0, '.', "0", "0"},
        {12345, 0, '.', "12345", "12345"},
        {5, 1, '.', "0.5", "0.5"},
        {12345, 1, '.', "1234.5", "1234.5"},
        {0, 2, '.', "0.00", "0.00"},
        {12345, 2, '.', "123.45", "123.45"},
        {12345, 2, ',', "123,45", "123,45"},
        {7, 3, '.', "0.007", "0.007"},
        {65535, 3, '.', "65.535", "65.535"},
        // Point 4: the primary display drops the leading 0 of a 6-character text.
        {2345, 4, '.', ".2345", "0.2345"},
        {12345, 4, '.', "1.2345", "1.2345"},
        {0, 4, ',', ",0000", "0,0000"},
        // Point 5..7 form nothing: the previous text stays.
        {123, 5, '.', "prev", "prev"},
        {123, 6, '.', "prev", "prev"},
        {123, 7, '.', "prev", "prev"}};
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " at point " << c.point);
        const QChar sep = QLatin1Char(c.separator);
        const QString previous = QStringLiteral("prev");
        // The fifth argument is the text returned when the point forms nothing, which the point 5
        // to 7 cases expect back.
        EXPECT_EQ(formatValueText(c.count, c.point, sep, true, previous),
                  QString::fromUtf8(c.primary));
        EXPECT_EQ(formatValueText(c.count, c.point, sep, false, previous),
                  QString::fromUtf8(c.secondary));
    }
}

TEST(ValueText, SecondaryLimitRemovesOneCharacterOnce) {
    // Only a text longer than five characters loses its last character, even when what is left
    // ends in the separator, as in "1234,"; a five-character text passes unchanged.
    EXPECT_EQ(limitSecondaryText(QStringLiteral("0.0291")), QStringLiteral("0.029"));
    EXPECT_EQ(limitSecondaryText(QStringLiteral("123.45")), QStringLiteral("123.4"));
    EXPECT_EQ(limitSecondaryText(QStringLiteral("1234,5")), QStringLiteral("1234,"));
    EXPECT_EQ(limitSecondaryText(QStringLiteral("12.34")), QStringLiteral("12.34"));
}

TEST(ValueText, FullScaleByPoint) {
    // Each point divides 20000 by ten, so point 4 gives 2; points 5 to 7, which form no text, give
    // 0.
    const int expected[8] = {20000, 2000, 200, 20, 2, 0, 0, 0};
    for (int point = 0; point < 8; ++point) {
        EXPECT_EQ(fullScaleFor(point), expected[point]) << point;
    }
}

TEST(ValueText, ParsesOnlyWithTheGivenSeparator) {
    double v = -1;
    EXPECT_TRUE(parseValueText(QStringLiteral("123,45"), u',', &v));
    EXPECT_DOUBLE_EQ(v, 123.45);
    EXPECT_TRUE(parseValueText(QStringLiteral(".2345"), u'.', &v));
    EXPECT_DOUBLE_EQ(v, 0.2345);
    // Reset so the final check shows that none of the failing parses (empty text, a lone
    // separator, two separators) writes to the output.
    v = -1;
    EXPECT_FALSE(parseValueText(QStringLiteral("123.45"), u',', &v));
    EXPECT_FALSE(parseValueText(QString(), u'.', &v));
    EXPECT_FALSE(parseValueText(QStringLiteral("."), u'.', &v));
    EXPECT_FALSE(parseValueText(QStringLiteral("1.2.3"), u'.', &v));
    EXPECT_DOUBLE_EQ(v, -1);
}

// The record text spells the ohm sign out, and code 14 has a different sign on each LCD display;
// codes 15 and 31 give empty texts everywhere.
struct UnitCase {
    int code;
    const char* name;
    const char* lcdPrimary;
    const char* lcdSecondary;
    const char* record;
};

TEST(TUnitTexts, BothTables) {
    const UnitCase cases[] = {
        {0, "uNoneA", "", "", ""},
        {1, "uOhm", "\u03A9", "\u03A9", "Ohm"},
        {2, "uKOhm", "K\u03A9", "K\u03A9", "KOhm"},
        {3, "uMOhm", "M\u03A9", "M\u03A9", "MOhm"},
        {4, "uNoneB", "", "", ""},
        {5, "uuH", "uH", "uH", "uH"},
        {6, "umH", "mH", "mH", "mH"},
        {7, "uH", "H", "H", "H"},
        {8, "ukH", "kH", "kH", "kH"},
        {9, "upF", "pF", "pF", "pF"},
        {10, "unF", "nF", "nF", "nF"},
        {11, "uuF", "uF", "uF", "uF"},
        {12, "umF", "mF", "mF", "mF"},
        {13, "uPercent", "%", "%", "%"},
        {14, "udeg", "deg", "\u309C", "Deg"},
        {15, "", "", "", ""},
        {31, "", "", "", ""},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(tUnitName(c.code), QString::fromUtf8(c.name));
        // The second argument is true for the secondary display.
        EXPECT_EQ(lcdUnitText(c.code, false), QString::fromUtf8(c.lcdPrimary));
        EXPECT_EQ(lcdUnitText(c.code, true), QString::fromUtf8(c.lcdSecondary));
        EXPECT_EQ(recordUnitText(c.code), QString::fromUtf8(c.record));
    }
}

} // namespace

namespace {

// The number of a count and point is the one its text reads back as, for every count the
// payload's two bytes hold, every point and both displays.
TEST(ValueText, CountValueIsTheTextReadBack) {
    // 2 separators, 5 points, 65536 counts and 2 displays make 1,310,720 checks; ASSERT stops at
    // the first mismatch so a failure reports once.
    for (const QChar sep : {QChar(u'.'), QChar(u',')}) {
        for (int point = 0; point <= 4; ++point) {
            for (int count = 0; count <= 0xFFFF; ++count) {
                for (const bool primary : {true, false}) {
                    double read = -1;
                    ASSERT_TRUE(parseValueText(formatValueText(count, point, sep, primary, {}),
                                               sep, &read));
                    // Exact double equality: the count's value must be the very number the text
                    // parses to.
                    ASSERT_EQ(countValue(count, point), read) << count << " at point " << point;
                }
            }
        }
    }
}

// Texts formed in place never change a copy someone else holds (a recorded row), and a
// text's storage used again holds no character of the text before it.
TEST(ValueText, InPlaceTextsLeaveHeldCopiesAlone) {
    struct Step {
        int count;
        int point;
        bool keepCopy; // a row holds the text formed before this step
        const char* expected;
    };
    // The point 6 steps form nothing, so "0.001" from the step before them is expected to stay,
    // once with a row holding it.
    const Step steps[] = {
        {12345, 2, false, "123.45"}, {7, 0, false, "7"},         {65535, 4, true, "6.5535"},
        {2345, 4, false, ".2345"},   {1, 3, true, "0.001"},      {99, 6, false, "0.001"},
        {99, 6, true, "0.001"},      {42, 1, false, "4.2"},      {123, 0, false, "123"},
    };
    QString text;
    QString held;
    QString heldWas;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.count << " at point " << s.point);
        if (s.keepCopy) {
            // Assigning shares the QString's implicitly shared storage; heldWas is built from the
            // raw characters, so it owns its own copy to compare against after formatting.
            held = text;
            heldWas = QString(text.constData(), text.size()); // a deep copy
        }
        formatValueTextInPlace(s.count, s.point, u'.', true, &text);
        EXPECT_EQ(text, QString::fromLatin1(s.expected));
        EXPECT_EQ(held, heldWas);
    }
}

} // namespace
