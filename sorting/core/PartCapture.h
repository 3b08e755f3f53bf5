#pragma once

#include "RowReader.h"
#include "SortRow.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One part as captured: the mean of the readings that agreed.
struct CapturedPart {
    std::int64_t row = 0; // NO of the reading at which it was captured
    QString mode;         // the primary mode ("Cs")
    QString unit;         // the primary value's base unit
    double value = 0;     // in the base unit
    // Mean of the same readings' secondary values, when all of them were numbers of one
    // unit.
    std::optional<double> secondary;
    QString secondaryMode;
    QString secondaryUnit;
};

// Finds parts in the stream of readings. A part is a run of consecutive readings with a
// numeric primary value in one mode and unit, ended by a reading without a number (the
// meter shows OPEN between parts) or by a change of mode or unit. It is captured once, as
// soon as `settle` consecutive readings of the run lie within ±band % of their mean.
// A run that ends without settling counts as unsettled; the run still open at the end of
// the rows counts as neither.
class PartCapture {
public:
    explicit PartCapture(int settle = 3, double bandPercent = 0.5);

    // The part captured by this row, if it completes one.
    std::optional<CapturedPart> addRow(const SortRow& row) { return add(m_reader.read(row)); }
    // A row already read (by a reader that outlives this capture).
    std::optional<CapturedPart> add(const ReadRow& row);
    void clear();

    std::int64_t unsettled() const { return m_unsettled; }

private:
    struct Reading {
        double value = 0;
        std::optional<double> secondary;
        const QString* secondaryUnit = nullptr;
        QString secondaryMode;
    };

    void endRun();
    std::optional<CapturedPart> tryCapture(std::int64_t row);

    RowReader m_reader;
    int m_settle;
    double m_band;
    QString m_mode;
    QString m_unit;
    bool m_inRun = false;
    bool m_captured = false;
    std::vector<Reading> m_window; // the last `settle` readings of the run, a ring
    std::size_t m_next = 0;
    std::int64_t m_runLength = 0;
    std::int64_t m_unsettled = 0;
};
