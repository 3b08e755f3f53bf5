/*
 * Sample standard deviation from Welford's accumulated squared deviations.
 */
#include "RunningStats.h"

#include <cmath>

double RunningStats::stdev() const {
    if (m_count < 2) {
        return 0;
    }
    return std::sqrt(m_m2 / static_cast<double>(m_count - 1));
}
