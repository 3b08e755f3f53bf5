/*
 * Sorts captured parts into tolerance bins as rows arrive. add hands each row to the part capture
 * and, for each part it completes, numbers it, bins it with binOf and counts it. A part with a
 * deviation also feeds the value and deviation statistics and the histogram. reset clears all of
 * this state together, so counts, parts and statistics never disagree.
 */
#include "SortingLot.h"

#include <algorithm>
#include <cmath>

namespace {

// A relative slack of 1e-9 of the nominal, in percent.
constexpr double deviationSlack = 1e-7;

bool within(double x, double low, double high, double slack) {
    return x >= low - slack && x <= high + slack;
}

} // namespace

// m_counts holds one slot per tolerance bin plus AUX and OUT, matching binCount().
SortingLot::SortingLot(SortSetup setup)
    : m_setup(std::move(setup)), m_capture(m_setup.settle, m_setup.band),
      m_counts(m_setup.bins.size() + 2, 0),
      m_histogram(DeviationHistogram::around(m_setup.outerLow(), m_setup.outerHigh())) {}

void SortingLot::reset() {
    m_capture.clear();
    std::fill(m_counts.begin(), m_counts.end(), 0);
    m_parts.clear();
    m_values.clear();
    m_deviations.clear();
    m_histogram.clear();
}

int SortingLot::binOf(const CapturedPart& part, std::optional<double>* deviation) const {
    std::optional<double> d;
    if (part.unit == m_setup.unit) {
        // Rounded to 1e-9 %, far below any limit's slack: "101.00" nF against 100 nF is
        // +1 %, not the +1.0000000000000009 % of binary arithmetic.
        d = std::round((part.value - m_setup.nominal) / m_setup.nominal * 1e11) / 1e9;
    }
    if (deviation) {
        *deviation = d;
    }
    // A part of another quantity is no part of this lot, whatever its secondary shows
    // (the limit on D says nothing about an inductor's Q).
    if (!d) {
        return outBin();
    }
    // A missing bound becomes infinite, and the slack is 1e-9 of the larger finite bound: with
    // only a maximum of 0.01, s up to 0.01 + 1e-11 passes.
    if (m_setup.secondaryMin || m_setup.secondaryMax) {
        if (!part.secondary) {
            return auxBin();
        }
        const double s = *part.secondary;
        const double lo = m_setup.secondaryMin.value_or(-HUGE_VAL);
        const double hi = m_setup.secondaryMax.value_or(HUGE_VAL);
        const double slack = 1e-9 * std::max(std::abs(std::isfinite(lo) ? lo : 0.0),
                                             std::abs(std::isfinite(hi) ? hi : 0.0));
        if (!within(s, lo, hi, slack)) {
            return auxBin();
        }
    }
    // The first matching bin wins, so overlapping bins give a part to the earliest listed.
    for (std::size_t i = 0; i < m_setup.bins.size(); ++i) {
        if (within(*d, m_setup.bins[i].low, m_setup.bins[i].high, deviationSlack)) {
            return static_cast<int>(i);
        }
    }
    return outBin();
}

const SortedPart* SortingLot::add(const ReadRow& row) {
    std::optional<CapturedPart> captured = m_capture.add(row);
    if (!captured) {
        return nullptr;
    }
    SortedPart part;
    // Numbered from the parts kept so far, so numbering restarts at 1 after reset.
    part.part = static_cast<std::int64_t>(m_parts.size()) + 1;
    part.bin = binOf(*captured, &part.deviation);
    part.captured = std::move(*captured);
    // binOf returns a tolerance index, auxBin() or outBin(), all inside m_counts.
    ++m_counts[static_cast<std::size_t>(part.bin)];
    if (part.deviation) {
        m_values.add(part.captured.value);
        m_deviations.add(*part.deviation);
        m_histogram.add(*part.deviation);
    }
    m_parts.push_back(std::move(part));
    // The pointer points into m_parts; a later push_back may reallocate it, and reset clears it.
    return &m_parts.back();
}

QString SortingLot::binName(int bin) const {
    if (bin == auxBin()) {
        return QStringLiteral("AUX");
    }
    if (bin == outBin()) {
        return QStringLiteral("OUT");
    }
    return QString::number(bin + 1);
}

std::optional<double> SortingLot::cp() const {
    const double sigma = m_deviations.stdev();
    if (m_deviations.count() < 2 || !(sigma > 0)) {
        return std::nullopt;
    }
    // With outer limits −5 % and +5 % and σ of 1 %, Cp is 10 / 6 ≈ 1.67.
    return (m_setup.outerHigh() - m_setup.outerLow()) / (6 * sigma);
}

std::optional<double> SortingLot::cpk() const {
    const double sigma = m_deviations.stdev();
    if (m_deviations.count() < 2 || !(sigma > 0)) {
        return std::nullopt;
    }
    const double mean = m_deviations.mean();
    // Takes the nearer limit: mean +1 % within ±5 % and σ 1 % gives min(4, 6) / 3 ≈ 1.33.
    return std::min(m_setup.outerHigh() - mean, mean - m_setup.outerLow()) / (3 * sigma);
}
