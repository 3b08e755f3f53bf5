/*
 * Turns the range box's text into a page size: a positive decimal number that fits in 32 bits, or
 * defaultPageSize for anything else.
 */
#include "RangeText.h"

#include <limits>

std::int32_t pageSizeFromText(const QString& text) {
    // Decimal digits only: no sign, no blanks around them.
    if (text.isEmpty()) {
        return defaultPageSize;
    }
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return defaultPageSize;
        }
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            return defaultPageSize;
        }
    }
    // Text such as "0" or "000" parses to zero and also falls back.
    return value > 0 ? static_cast<std::int32_t>(value) : defaultPageSize;
}
