#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Record rows read as numbers in base units, for statistics, sorting and the formats that
// scripts read (CSV, JSON lines, published readings). The value text and the unit as shown
// travel beside the number, never instead of it.

// A unit text of the record files and the power of ten that takes its values to the base
// unit: "nF" -> F, -9; "KOhm" -> Ohm, 3; "%" -> %, 0; "Deg" -> deg, 0; "" (D, Q) -> "", 0.
struct BaseUnitScale {
    QString unit; // F, H, Ohm, %, deg, or empty for the ratios D and Q
    int exponent = 0;

    bool operator==(const BaseUnitScale&) const = default;
};

// Empty for a unit text the meter never sends.
std::optional<BaseUnitScale> baseUnitScale(QStringView recordUnit);
// The same without forming a string, for the formats that write every row: the base unit
// in ASCII ("F", "Ohm", "" for D and Q) and *exponent, or null (*exponent untouched) for a
// unit text the meter never sends.
const char* baseUnitName(QStringView recordUnit, int* exponent);

// A decimal text times ten to the exponent, as the double nearest to that decimal: an
// optional sign, digits and at most one decimal separator, one of those given, also as the
// last character ("3282."). Empty when the text is no such number.
std::optional<double> readDecimalText(QStringView text, int exponent = 0,
                                      QStringView separators = u".,");

// A value text of a record row as a number: an optional sign, digits and at most one
// decimal separator, which may be "." or "," whatever the locale, also as the last
// character ("3282."). Empty, "-", "OL", "OPEN" and the other status words are no number.
std::optional<double> readRecordValue(QStringView text);

// The value text in its record unit as a number in the base unit, scaled in decimal so
// that "2201" "uF" gives exactly the double nearest to 0.002201.
std::optional<double> baseUnitValue(QStringView valueText, QStringView recordUnit);

// The status word a value text stands for ("OL", "OPEN", "-", …); empty for a number or
// a blank display.
QString recordValueStatus(QStringView valueText);
