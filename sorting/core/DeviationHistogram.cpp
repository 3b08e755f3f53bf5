/*
 * Counts deviations into equal buckets between low and high, with values outside counted
 * separately and the tallest bucket tracked as counts grow.
 */
#include "DeviationHistogram.h"

#include <algorithm>
#include <cmath>

DeviationHistogram DeviationHistogram::around(double low, double high, int buckets) {
    // Adds a quarter of the span on each side: a tolerance of -2…2 gives the range -3…3.
    const double margin = (high - low) / 4;
    return DeviationHistogram(low - margin, high + margin, buckets);
}

DeviationHistogram::DeviationHistogram(double low, double high, int buckets)
    : m_low(low), m_high(high > low ? high : low + 1),
      m_counts(static_cast<std::size_t>(std::max(1, buckets)), 0) {}

void DeviationHistogram::add(double deviation) {
    ++m_total;
    // Written as "not at least low" so that NaN counts as below.
    if (!(deviation >= m_low)) {
        ++m_below;
        return;
    }
    if (deviation > m_high) {
        ++m_above;
        return;
    }
    const auto n = static_cast<double>(m_counts.size());
    auto i = static_cast<std::size_t>((deviation - m_low) / (m_high - m_low) * n);
    // A value equal to high gives index n, which is clamped into the last bucket.
    i = std::min(i, m_counts.size() - 1);
    m_largest = std::max(m_largest, ++m_counts[i]);
}

void DeviationHistogram::clear() {
    std::fill(m_counts.begin(), m_counts.end(), 0);
    m_below = m_above = m_largest = m_total = 0;
}
