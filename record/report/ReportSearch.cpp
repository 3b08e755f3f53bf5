/*
 * Finds the report cells whose text contains a search text, ignoring case, and keeps them sorted
 * by row and then field so that page and row queries can binary-search them. Numbers and packed
 * time stamps are turned into text and tested directly, while pooled texts go through PoolMatches,
 * which tests each distinct text once.
 */
#include "ReportSearch.h"

#include "RecordReport.h"
#include "RecordTable.h"

#include <algorithm>

namespace {

// Whether each text of the table's pool contains the text, found on first use.
class PoolMatches {
public:
    // Each slot starts at -1, meaning not tested yet. There is one slot more than the pool size
    // because ids start at 1.
    PoolMatches(const RecordTable& table, const QString& text)
        : m_table(table), m_text(text), m_known(table.poolSize() + 1, -1) {}

    bool operator()(RecordTable::TextId id) {
        // Id 0 is the null text and never matches.
        if (id == 0) {
            return false;
        }
        // The pool may have grown since construction, so new ids get untested slots.
        if (id >= m_known.size()) {
            m_known.resize(id + 1, -1);
        }
        signed char& known = m_known[id];
        if (known < 0) {
            known = m_table.poolText(id).contains(m_text, Qt::CaseInsensitive) ? 1 : 0;
        }
        return known == 1;
    }

private:
    const RecordTable& m_table;
    const QString& m_text;
    std::vector<signed char> m_known;
};

} // namespace

ReportSearch::ReportSearch(const RecordReport& report, const QString& text) : m_text(text) {
    if (text.isEmpty()) {
        return;
    }
    const RecordTable& table = report.table();
    // Rows the table lost after the report was built print empty.
    const int rows = std::min(report.rowCount(), table.rowCount());
    PoolMatches pool(table, text);
    // Within each row, fields are tested in enum order. m_matches therefore comes out sorted by
    // ReportMatch's <=>, which every lower_bound below relies on.
    for (int row = 0; row < rows; ++row) {
        if (const auto number = table.number(row);
            number && QString::number(*number).contains(text, Qt::CaseInsensitive)) {
            m_matches.push_back({row, aNO});
        }
        const std::uint64_t time = table.timeCode(row);
        if (RecordTable::isPackedTime(time)) {
            // Packed times are not in the pool, so each one is unpacked and tested row by row.
            char16_t chars[19];
            RecordTable::unpackTime(time, chars);
            if (QStringView(chars, 19).contains(text, Qt::CaseInsensitive)) {
                m_matches.push_back({row, aTime});
            }
        } else if (pool(static_cast<RecordTable::TextId>(time))) {
            m_matches.push_back({row, aTime});
        }
        for (int f = aMMode; f <= aFreq; ++f) {
            const auto field = static_cast<RecordField>(f);
            if (pool(table.textId(row, field))) {
                m_matches.push_back({row, field});
            }
        }
    }
}

int ReportSearch::firstFromRow(int row) const {
    // {row, aNO} is the smallest possible match of that row, because aNO is the first field.
    const auto it = std::lower_bound(m_matches.begin(), m_matches.end(), ReportMatch{row, aNO});
    return it == m_matches.end() ? -1 : static_cast<int>(it - m_matches.begin());
}

std::pair<int, int> ReportSearch::pageMatches(const RecordReport& report, int page) const {
    const ReportPageRows rows = report.pageRows(page);
    if (rows.count == 0) {
        return {0, 0};
    }
    const auto begin =
        std::lower_bound(m_matches.begin(), m_matches.end(), ReportMatch{rows.first, aNO});
    // The end is the first match past the page's last row. For example, rows.first 40 and count 40
    // cover matches on rows 40 to 79.
    const auto end =
        std::lower_bound(begin, m_matches.end(), ReportMatch{rows.first + rows.count, aNO});
    return {static_cast<int>(begin - m_matches.begin()), static_cast<int>(end - begin)};
}

bool ReportSearch::pageHasMatch(const RecordReport& report, int page) const {
    return pageMatches(report, page).second > 0;
}

int ReportSearch::pageCount(const RecordReport& report) const {
    int pages = 0;
    int lastPage = 0;
    // Matches come in print order, so each run of consecutive matches on one page counts once.
    // lastPage starts at 0, below every 1-based page.
    for (const ReportMatch& match : m_matches) {
        const int page = report.cellPlace(match.row, match.field).page;
        if (page != lastPage) {
            ++pages;
            lastPage = page;
        }
    }
    return pages;
}
