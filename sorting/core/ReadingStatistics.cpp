#include "ReadingStatistics.h"

#include "BaseUnit.h"

void ReadingStatistics::addRow(const SortRow& row) {
    ++m_rows;
    addValue(Display::Primary, row.primaryMode, row.primaryValue, row.primaryUnit);
    addValue(Display::Secondary, row.secondaryMode, row.secondaryValue, row.secondaryUnit);
}

void ReadingStatistics::clear() {
    m_rows = 0;
    m_groups.clear();
    m_last[0] = m_last[1] = -1;
}

void ReadingStatistics::addValue(Display display, QStringView mode, QStringView value,
                                 QStringView unit) {
    if (value.isEmpty()) {
        return;
    }
    const std::optional<BaseUnitScale> scale = baseUnitScale(unit);
    if (!scale) {
        return;
    }
    const std::optional<double> v = baseUnitValue(value, unit);
    if (!v) {
        return;
    }
    groupFor(display, mode, scale->unit).stats.add(*v);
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
    last = static_cast<int>(m_groups.size() - 1);
    return m_groups.back();
}

const char* displayName(ReadingStatistics::Display display) {
    return display == ReadingStatistics::Display::Primary ? "primary" : "secondary";
}
