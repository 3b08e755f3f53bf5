#pragma once

#include "DeviationHistogram.h"
#include "PartCapture.h"
#include "RunningStats.h"
#include "SortSetup.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A captured part with its bin.
struct SortedPart {
    std::int64_t part = 0; // 1-based position in the lot
    CapturedPart captured;
    // (value - nominal) / nominal × 100; none for a part of another quantity.
    std::optional<double> deviation;
    int bin = 0; // 0 … bins-1 the tolerance bins, then AUX, then OUT
};

// A lot being sorted: parts captured from the readings, each put into the first bin whose
// limits hold its deviation, with counts, the parts' statistics and a histogram.
//
// Every limit is inclusive; a deviation is compared with a relative slack of 1e-9 of the
// nominal, so binary rounding never moves a part across a limit ("101.00" nF against
// 100 nF ± 1 % is inside). A part of another quantity than the nominal goes to OUT; one
// whose secondary value fails its limit (or has none while a limit is set) goes to AUX
// whatever its primary value; one in no bin goes to OUT.
class SortingLot {
public:
    explicit SortingLot(SortSetup setup);

    // The part this row completes, if any, already counted.
    const SortedPart* addRow(const SortRow& row) { return add(m_reader.read(row)); }
    // A row already read (by a reader that outlives this lot).
    const SortedPart* add(const ReadRow& row);
    // Empties the lot: counts, parts, statistics, the capture's state.
    void reset();

    // The bin a part with these values goes to (the rule above).
    int binOf(const CapturedPart& part, std::optional<double>* deviation = nullptr) const;

    const SortSetup& setup() const { return m_setup; }
    int binCount() const { return static_cast<int>(m_setup.bins.size()) + 2; }
    int auxBin() const { return static_cast<int>(m_setup.bins.size()); }
    int outBin() const { return static_cast<int>(m_setup.bins.size()) + 1; }
    // "1", "2", …, "AUX", "OUT".
    QString binName(int bin) const;
    std::int64_t count(int bin) const { return m_counts[static_cast<std::size_t>(bin)]; }
    std::int64_t unsettled() const { return m_capture.unsettled(); }
    const std::vector<SortedPart>& parts() const { return m_parts; }

    // Of the parts of the nominal's quantity: their values (base unit) and deviations (%).
    const RunningStats& valueStats() const { return m_values; }
    const RunningStats& deviationStats() const { return m_deviations; }
    // Process capability against the outermost tolerance; none below two parts or with
    // no spread.
    std::optional<double> cp() const;
    std::optional<double> cpk() const;

    const DeviationHistogram& histogram() const { return m_histogram; }

private:
    RowReader m_reader;
    SortSetup m_setup;
    PartCapture m_capture;
    std::vector<std::int64_t> m_counts;
    std::vector<SortedPart> m_parts;
    RunningStats m_values;
    RunningStats m_deviations;
    DeviationHistogram m_histogram;
};
