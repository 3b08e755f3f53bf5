/*
 * Turns numbers into display text: quantities with an SI prefix and fixed decimals, deviations
 * with a sign and percent, plain numbers in general format. Each gives "-" for a missing or
 * non-finite value.
 */
#include "SortFormat.h"

#include <algorithm>
#include <cmath>

QString formatQuantity(double value, const QString& baseUnit, int digits) {
    if (!std::isfinite(value)) {
        return QStringLiteral("-");
    }
    // Values without a unit, percentages and angles take no prefix and use general format with
    // `digits` significant digits.
    if (baseUnit.isEmpty() || baseUnit == u"%" || baseUnit == u"deg") {
        const QString n = QString::number(value, 'g', digits);
        return baseUnit.isEmpty() ? n : n + u' ' + baseUnit;
    }
    struct Prefix {
        const char* prefix;
        double scale; // its power of ten, worked out once (a part list formats thousands)
    };
    static const Prefix prefixes[] = {
        {"p", std::pow(10.0, -12)}, {"n", std::pow(10.0, -9)}, {"u", std::pow(10.0, -6)},
        {"m", std::pow(10.0, -3)},  {"", std::pow(10.0, 0)},   {"k", std::pow(10.0, 3)},
        {"M", std::pow(10.0, 6)}};
    // Zero keeps the empty prefix; any nonzero value starts at p, so magnitudes below 1 p are
    // still shown in p.
    const Prefix* chosen = &prefixes[4];
    const double magnitude = std::abs(value);
    if (magnitude > 0) {
        chosen = &prefixes[0];
        for (const Prefix& p : prefixes) {
            // The loop keeps the largest scale not above the magnitude; the slack lets a value a
            // hair under a power of ten, such as 1e-6 computed as 9.999999999999e-7, still take
            // "u".
            if (magnitude >= p.scale * (1 - 1e-12)) {
                chosen = &p;
            }
        }
    }
    const char* prefix = chosen->prefix;
    const double mantissa = value / chosen->scale;
    // Example with 1.0023e-7 F and 5 digits: prefix n, mantissa 100.23, three integer digits, so 2
    // decimals, giving "100.23 nF".
    const int integerDigits = std::abs(mantissa) >= 100 ? 3 : std::abs(mantissa) >= 10 ? 2 : 1;
    const int decimals = std::max(0, digits - integerDigits);
    return QString::number(mantissa, 'f', decimals) + u' ' + QLatin1String(prefix) + baseUnit;
}

QString formatDeviation(std::optional<double> deviation) {
    if (!deviation || !std::isfinite(*deviation)) {
        return QStringLiteral("-");
    }
    QString text = QString::number(*deviation, 'f', 3);
    // Zero also gets a "+".
    if (*deviation >= 0) {
        text.prepend(u'+');
    }
    return text + QStringLiteral(" %");
}

QString formatNumber(std::optional<double> value, int digits) {
    if (!value || !std::isfinite(*value)) {
        return QStringLiteral("-");
    }
    return QString::number(*value, 'g', digits);
}
