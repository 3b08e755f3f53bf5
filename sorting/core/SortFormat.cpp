#include "SortFormat.h"

#include <algorithm>
#include <cmath>

QString formatQuantity(double value, const QString& baseUnit, int digits) {
    if (!std::isfinite(value)) {
        return QStringLiteral("-");
    }
    if (baseUnit.isEmpty() || baseUnit == u"%" || baseUnit == u"deg") {
        const QString n = QString::number(value, 'g', digits);
        return baseUnit.isEmpty() ? n : n + u' ' + baseUnit;
    }
    static const struct {
        int exponent;
        const char* prefix;
    } prefixes[] = {{-12, "p"}, {-9, "n"}, {-6, "u"}, {-3, "m"}, {0, ""}, {3, "k"}, {6, "M"}};
    int chosen = 0;
    const double magnitude = std::abs(value);
    if (magnitude > 0) {
        chosen = prefixes[0].exponent;
        for (const auto& p : prefixes) {
            if (magnitude >= std::pow(10.0, p.exponent) * (1 - 1e-12)) {
                chosen = p.exponent;
            }
        }
    }
    const char* prefix = "";
    for (const auto& p : prefixes) {
        if (p.exponent == chosen) {
            prefix = p.prefix;
        }
    }
    const double mantissa = value / std::pow(10.0, chosen);
    const int integerDigits = std::abs(mantissa) >= 100 ? 3 : std::abs(mantissa) >= 10 ? 2 : 1;
    const int decimals = std::max(0, digits - integerDigits);
    return QString::number(mantissa, 'f', decimals) + u' ' + QLatin1String(prefix) + baseUnit;
}

QString formatDeviation(std::optional<double> deviation) {
    if (!deviation || !std::isfinite(*deviation)) {
        return QStringLiteral("-");
    }
    QString text = QString::number(*deviation, 'f', 3);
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
