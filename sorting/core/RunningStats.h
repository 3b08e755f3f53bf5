#pragma once

#include <cstdint>

// Count, minimum, maximum, mean and spread of a stream of numbers, updated in O(1) per
// value with Welford's recurrence, so a large common offset (10^6 readings around 1e-7 F)
// does not cancel the spread away as a sum of squares would.
class RunningStats {
public:
    void add(double x) {
        ++m_count;
        if (m_count == 1) {
            m_min = m_max = m_mean = x;
            m_m2 = 0;
            return;
        }
        if (x < m_min) {
            m_min = x;
        }
        if (x > m_max) {
            m_max = x;
        }
        const double delta = x - m_mean;
        m_mean += delta / static_cast<double>(m_count);
        m_m2 += delta * (x - m_mean);
    }
    void clear() { *this = RunningStats(); }

    std::int64_t count() const { return m_count; }
    double min() const { return m_min; }
    double max() const { return m_max; }
    double mean() const { return m_mean; }
    // The sample standard deviation (n - 1); 0 for fewer than two values.
    double stdev() const;

private:
    std::int64_t m_count = 0;
    double m_min = 0;
    double m_max = 0;
    double m_mean = 0;
    double m_m2 = 0;
};
