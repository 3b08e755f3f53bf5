#pragma once

#include "RowReader.h"
#include "RunningStats.h"
#include "SortRow.h"

#include <QString>

#include <cstdint>
#include <vector>

// Statistics of recorded readings per quantity: the primary and the secondary display
// each, grouped by mode and by the dimension of the unit, every value in its base unit
// (F, H, Ohm, %, deg; none for D and Q). Rows whose value is no number (empty, "-", OL,
// OPEN, …) are not counted. O(1) per row.
class ReadingStatistics {
public:
    enum class Display { Primary, Secondary };

    struct Group {
        Display display = Display::Primary;
        QString mode; // "Cs", "D", "ESR", …
        QString unit; // the base unit
        RunningStats stats;
    };

    void addRow(const SortRow& row) { add(m_reader.read(row)); }
    // A row already read (by a reader that outlives these statistics).
    void add(const ReadRow& row);
    void clear();

    std::int64_t rows() const { return m_rows; }
    // In order of first appearance.
    const std::vector<Group>& groups() const { return m_groups; }

private:
    void addValue(Display display, QStringView mode, std::optional<double> value,
                  const QString* unit);
    Group& groupFor(Display display, QStringView mode, const QString& baseUnit);

    RowReader m_reader;
    std::int64_t m_rows = 0;
    std::vector<Group> m_groups;
    // The group each display used last: consecutive rows of one quantity skip the search.
    int m_last[2] = {-1, -1};
};

// "primary" / "secondary".
const char* displayName(ReadingStatistics::Display display);
