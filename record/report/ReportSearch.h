#pragma once

#include "RecordFields.h"

#include <QString>

#include <compare>
#include <utility>

#include <vector>

class RecordReport;

// One matching cell of the report's data lines.
struct ReportMatch {
    int row = -1;
    RecordField field = aNO;

    bool operator==(const ReportMatch&) const = default;
    auto operator<=>(const ReportMatch&) const = default;
};

// The cells of a report's data lines whose text contains a given text, ignoring case,
// in print order (row by row, left to right). Repeated texts (modes, units, values) are
// tested once each, so a search over a million rows takes a blink. Pages follow the
// report's pagination when asked, so a new page setup needs no new search. GUI thread
// only, like the table.
class ReportSearch {
public:
    ReportSearch() = default;
    ReportSearch(const RecordReport& report, const QString& text);

    const QString& text() const { return m_text; }
    const std::vector<ReportMatch>& matches() const { return m_matches; }
    int matchCount() const { return static_cast<int>(m_matches.size()); }

    // The number of pages holding at least one match.
    int pageCount(const RecordReport& report) const;
    bool pageHasMatch(const RecordReport& report, int page) const;
    // The matches on a page: indexes first … first + count - 1 into matches().
    std::pair<int, int> pageMatches(const RecordReport& report, int page) const;
    // The index of the first match at or after the given row, -1 when there is none.
    int firstFromRow(int row) const;

private:
    QString m_text;
    std::vector<ReportMatch> m_matches;
};
