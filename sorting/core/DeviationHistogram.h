#pragma once

#include <cstdint>
#include <vector>

// Counts of deviations (percent) in equal buckets over a fixed range, with the parts
// below and above it counted apart. O(1) per part, so drawing it costs the same for ten
// parts as for a million.
class DeviationHistogram {
public:
    // A range that shows the outermost tolerance [low, high] with a quarter of its span
    // to either side.
    static DeviationHistogram around(double low, double high, int buckets = 60);
    DeviationHistogram() = default;
    DeviationHistogram(double low, double high, int buckets);

    void add(double deviation);
    void clear();

    double low() const { return m_low; }
    double high() const { return m_high; }
    int bucketCount() const { return static_cast<int>(m_counts.size()); }
    std::int64_t bucket(int i) const { return m_counts[static_cast<std::size_t>(i)]; }
    std::int64_t below() const { return m_below; }
    std::int64_t above() const { return m_above; }
    std::int64_t largestBucket() const { return m_largest; }
    std::int64_t total() const { return m_total; }

private:
    double m_low = -1;
    double m_high = 1;
    std::vector<std::int64_t> m_counts;
    std::int64_t m_below = 0;
    std::int64_t m_above = 0;
    std::int64_t m_largest = 0;
    std::int64_t m_total = 0;
};
