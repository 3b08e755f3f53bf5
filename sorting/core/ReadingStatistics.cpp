/*
 * Feeds each read row's primary and secondary value into running statistics grouped by display,
 * mode and base unit, adding a group the first time a quantity appears. Each display remembers the
 * index of the group it used last, so a run of rows of one quantity is matched with one comparison
 * before any search.
 */
#include "ReadingStatistics.h"

void ReadingStatistics::add(const ReadRow& row) {
    ++m_rows;
    addValue(Display::Primary, row.primaryMode, row.primary, row.primaryUnit);
    addValue(Display::Secondary, row.secondaryMode, row.secondary, row.secondaryUnit);
}

void ReadingStatistics::clear() {
    m_rows = 0;
    m_groups.clear();
    // Both remembered indexes go back to -1 together with the groups, since an index into the
    // emptied vector would point past its end.
    m_last[0] = m_last[1] = -1;
}

void ReadingStatistics::addValue(Display display, QStringView mode, std::optional<double> value,
                                 const QString* unit) {
    // A value that is no number, or whose unit text was not recognised, adds nothing to any group,
    // though the row was already counted in m_rows.
    if (value && unit) {
        groupFor(display, mode, *unit).stats.add(*value);
    }
}

ReadingStatistics::Group& ReadingStatistics::groupFor(Display display, QStringView mode,
                                                      const QString& baseUnit) {
    int& last = m_last[display == Display::Primary ? 0 : 1];
    const auto matches = [&](const Group& g) {
        return g.display == display && g.mode == mode && g.unit == baseUnit;
    };
    if (last >= 0 && matches(m_groups[static_cast<std::size_t>(last)])) {
        return m_groups[static_cast<std::size_t>(last)];
    }
    // Few quantities ever appear in one table: a linear search is quickest.
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        if (matches(m_groups[i])) {
            last = static_cast<int>(i);
            return m_groups[i];
        }
    }
    m_groups.push_back(Group{display, mode.toString(), baseUnit, {}});
    // The remembered position is an index rather than a pointer, so it stays correct when
    // push_back moves the vector's storage.
    last = static_cast<int>(m_groups.size() - 1);
    return m_groups.back();
}

const char* displayName(ReadingStatistics::Display display) {
    return display == ReadingStatistics::Display::Primary ? "primary" : "secondary";
}
