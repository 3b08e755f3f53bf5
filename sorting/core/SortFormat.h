#pragma once

#include <QString>

#include <optional>

// Numbers of a lot as people read them: "100.23 nF", "4.7012 mH", "-0.231 %".

// The value with an SI prefix chosen so that 1 ≤ mantissa < 1000, `digits` significant
// digits, and the base unit ("F", "H", "Ohm"; none for D and Q). "." as separator.
QString formatQuantity(double value, const QString& baseUnit, int digits = 5);
// "+1.234 %"; "-" for none.
QString formatDeviation(std::optional<double> deviation);
// A plain number with `digits` significant digits; "-" for none.
QString formatNumber(std::optional<double> value, int digits = 4);
