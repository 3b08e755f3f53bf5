/*
 * Turns one decoded meter reading into the eight texts of a record-table row: a time stamp, a
 * mode, value and unit for each display, and the test frequency. The three recordRowTexts
 * overloads differ only in where the time text comes from, and each ends in the QString overload.
 * That overload calls the per-field helpers in the order of RecordRowTexts's fields. The helpers
 * map codes to texts through switches or fixed tables, and give an empty text for codes they do
 * not list.
 */
#include "RecordRow.h"

#include "TUnit.h"

#include <algorithm>
#include <array>
#include <cstdio>

QString formatRecordTime(const QDateTime& time, QChar timeSeparator) {
    return formatRecordTime(time.date(), time.time(), timeSeparator);
}

QString formatRecordTime(QDate d, QTime t, QChar timeSeparator) {
    // snprintf writes single chars, so a separator outside ASCII is first written as ':' and put
    // in place further down.
    const char sep =
        timeSeparator.unicode() < 128 ? static_cast<char>(timeSeparator.unicode()) : ':';
    std::array<char, 32> buf{};
    const int n = std::snprintf(buf.data(), buf.size(), "%04d-%02d-%02d %02d%c%02d%c%02d", d.year(),
                                d.month(), d.day(), t.hour(), sep, t.minute(), sep, t.second());
    QString text = QString::fromLatin1(buf.data(), n);
    // With a four-digit year the separators sit at indexes 13 and 16: in "2011-05-23 17:04:09"
    // these are the characters after "17" and after "04".
    if (timeSeparator.unicode() >= 128) {
        text[13] = timeSeparator;
        text[16] = timeSeparator;
    }
    return text;
}

QString recordValueText(int status, const QString& valueText) {
    switch (status) {
    case dsValue:
        return valueText;
    case dsDashes:
        return QStringLiteral("-");
    case dsOverload:
        return QStringLiteral("OL");
    case dsError:
        return QStringLiteral("ERR");
    case dsPass:
        return QStringLiteral("PASS");
    case dsFail:
        return QStringLiteral("FAIL");
    case dsOpen:
        return QStringLiteral("OPEN");
    case dsShort:
        return QStringLiteral("SHORT");
    default: // 1, 4 (OFF), 5 and the codes without meaning
        return {};
    }
}

QString recordPrimaryModeText(const MeterReading& reading) {
    // Formed once, by mode and model (series, parallel): a row takes one on every frame.
    static const std::array<std::array<QString, 2>, 6> texts = {{
        {QString(), QString()},
        {QStringLiteral("Ls"), QStringLiteral("Lp")},
        {QStringLiteral("Cs"), QStringLiteral("Cp")},
        {QStringLiteral("Rs"), QStringLiteral("Rp")},
        {QStringLiteral("DCR"), QStringLiteral("DCR")},
        {QStringLiteral("s"), QStringLiteral("p")}, // the codes without a mode
    }};
    // Any primaryMode of 5 or above shares the last row, so only the series or parallel letter is
    // given; for example, mode 2 with parallel set gives "Cp".
    return texts[std::min<int>(reading.primaryMode, 5)][reading.parallel ? 1 : 0];
}

QString recordSecondaryModeText(const MeterReading& reading) {
    switch (reading.secondaryMode) {
    case 1:
        return QStringLiteral("D");
    case 2:
        return QStringLiteral("Q");
    case 3:
        // ESR or RP names a resistance only beside the inductance and capacitance modes (1 and 2,
        // the Ls/Lp and Cs/Cp rows of the primary table); with any other primary mode, code 3
        // gives no text.
        if (reading.primaryMode == 1 || reading.primaryMode == 2) {
            return reading.parallel ? QStringLiteral("RP") : QStringLiteral("ESR");
        }
        return {};
    case 4:
        return QStringLiteral("\u03B8");
    default:
        return {};
    }
}

QString recordFrequencyText(int frequency) {
    static const std::array<QString, 5> texts = {QStringLiteral("100Hz"), QStringLiteral("120Hz"),
                                                 QStringLiteral("1KHz"), QStringLiteral("10KHz"),
                                                 QStringLiteral("100KHz")};
    // A code outside 0..4 gives an empty text instead of an index into the table.
    return frequency >= 0 && frequency < 5 ? texts[frequency] : QString();
}

RecordRowTexts recordRowTexts(const MeterReading& reading, const QDateTime& now,
                              QChar timeSeparator) {
    return recordRowTexts(reading, formatRecordTime(now, timeSeparator));
}

RecordRowTexts recordRowTexts(const MeterReading& reading, RecordClock* clock) {
    return recordRowTexts(reading, clock->text());
}

// Each value passes through recordValueText, so a status other than dsValue replaces the display's
// digits; the brace order must follow the field order of RecordRowTexts.
RecordRowTexts recordRowTexts(const MeterReading& reading, const QString& timeText) {
    return RecordRowTexts{timeText,
                          recordPrimaryModeText(reading),
                          recordValueText(reading.primaryStatus, reading.primaryText),
                          recordUnitText(reading.primaryUnit),
                          recordSecondaryModeText(reading),
                          recordValueText(reading.secondaryStatus, reading.secondaryText),
                          recordUnitText(reading.secondaryUnit),
                          recordFrequencyText(reading.frequency)};
}
