// The record report's layout without a screen: pagination for any table size, the items
// of a page in millimetres, and the title band's date and time.
#include "RecordReport.h"
#include "RecordTable.h"
#include "ReportRows.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Used where a test needs only a number of rows; the item tests that check cell texts fill their
// table with fillReportRows instead.
void fillRows(RecordTable& table, int n) {
    fillManyRows(table, n);
}

// One fixed build time for every report, so the title band's date and time are known; its seconds,
// 9, must not show, since the "time" item expects "21:05".
const QDateTime builtAt(QDate(2026, 3, 4), QTime(21, 5, 9));

// One table size with the page count it must give, the first and last page's rows as {first row,
// count}, and the last page's footer text.
struct PagingCase {
    int rows;
    int pages;
    ReportPageRows firstPage;
    ReportPageRows lastPage;
    const char* lastFooter;
};

// Names a case by its row count in gtest's output, so a failing size can be read at once.
void PrintTo(const PagingCase& c, std::ostream* os) {
    *os << c.rows << " rows";
}

class ReportPaging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(ReportPaging, PagesRowsAndFooters) {
    const PagingCase& c = GetParam();
    RecordTable table;
    fillRows(table, c.rows);
    const RecordReport report(table, QLocale::c(), builtAt);
    // Asserted, not expected: the loop below and the last page's checks use c.pages as the page
    // range.
    ASSERT_EQ(report.pageCount(), c.pages);
    EXPECT_EQ(report.pageRows(1), c.firstPage);
    EXPECT_EQ(report.pageRows(c.pages), c.lastPage);
    EXPECT_EQ(report.footerText(1), QStringLiteral("1/%1").arg(c.pages));
    EXPECT_EQ(report.footerText(c.pages), QString::fromLatin1(c.lastFooter));
    // Every row on exactly one page, in table order, each page as full as it can be but
    // the last; a page outside the report has no rows.
    int next = 0;
    for (int page = 1; page <= c.pages; ++page) {
        const ReportPageRows rows = report.pageRows(page);
        ASSERT_EQ(rows.first, next) << "page " << page;
        if (page < c.pages) {
            // Only the last page may be short: 41 rows on the first, which also carries the title
            // band, and 44 on each later one.
            ASSERT_EQ(rows.count, page == 1 ? 41 : 44) << "page " << page;
        }
        next += rows.count;
    }
    // Together with the start check above, a total equal to the row count means no row is skipped
    // or printed twice.
    EXPECT_EQ(next, c.rows);
    // Pages are numbered from 1; page 0 and pages past the end give an empty {0, 0} instead of
    // failing.
    EXPECT_EQ(report.pageRows(0), ReportPageRows{});
    EXPECT_EQ(report.pageRows(c.pages + 1), ReportPageRows{});
    EXPECT_TRUE(report.pageItems(c.pages + 1).empty());
}

// Boundaries: 0 rows still make one page "1/1"; 41 fill the first page; 42 spill one row onto page
// 2; 85 = 41 + 44 fill two pages; 86 start a third. For 10^6 rows, 999,959 rows remain after page
// 1, that is 22,726 full pages of 44 (999,944 rows) plus 15, so 22,728 pages, the last starting at
// 41 + 999,944 = 999,985.
INSTANTIATE_TEST_SUITE_P(
    Report, ReportPaging,
    ::testing::Values(
        PagingCase{0, 1, {0, 0}, {0, 0}, "1/1"}, PagingCase{1, 1, {0, 1}, {0, 1}, "1/1"},
        PagingCase{41, 1, {0, 41}, {0, 41}, "1/1"}, PagingCase{42, 2, {0, 41}, {41, 1}, "2/2"},
        PagingCase{85, 2, {0, 41}, {41, 44}, "2/2"}, PagingCase{86, 3, {0, 41}, {85, 1}, "3/3"},
        PagingCase{1000000, 22728, {0, 41}, {999985, 15}, "22728/22728"}));

// The static forms need only the row count, never a table. Page n > 1 starts at 41 + (n - 2) × 44,
// hence page 12345 at 41 + 12343 × 44.
TEST(ReportPaging, AnyPageOfAMillionRowsIsKnownWithoutTheOthers) {
    EXPECT_EQ(RecordReport::pageCountFor(1000000), 22728);
    EXPECT_EQ(RecordReport::pageRowsFor(2, 1000000), (ReportPageRows{41, 44}));
    EXPECT_EQ(RecordReport::pageRowsFor(12345, 1000000), (ReportPageRows{41 + 12343 * 44, 44}));
    // 41 + 44 × 3 = 173 rows fill four pages exactly; one row more needs a fifth.
    EXPECT_EQ(RecordReport::pageCountFor(41 + 44 * 3), 4);
    EXPECT_EQ(RecordReport::pageCountFor(41 + 44 * 3 + 1), 5);
}

// Finds the item whose box starts at (left, top) millimetres from the paper's corner.
const ReportText* itemAt(const std::vector<ReportText>& items, double left, double top) {
    for (const ReportText& item : items) {
        if (qFuzzyCompare(item.rect.left(), left) && qFuzzyCompare(item.rect.top(), top)) {
            return &item;
        }
    }
    // No item starts there; the caller asserts against this before reading it.
    return nullptr;
}

// One named item of a laid-out page. Its what string is also the gtest name, so it must be unique
// and a valid identifier.
struct ItemCase {
    const char* what;
    int page;
    double left, top, width, height; // millimetres from the paper's top-left corner
    const char* text;
    Qt::Alignment alignment;
    double pointSize;
    bool framed;
};

void PrintTo(const ItemCase& c, std::ostream* os) {
    *os << c.what;
}

class ReportItems : public ::testing::TestWithParam<ItemCase> {};

// 86 rows: a first page, a full second page and one row on the third. Margins: 5 mm left,
// 10 mm top; the title band is 18 mm, the others 6 mm.
TEST_P(ReportItems, SitWhereTheLayoutPutsThem) {
    const ItemCase& c = GetParam();
    RecordTable table;
    // fillReportRows gives the rows their texts ("1", "v1", "1KHz" and so on), which the cases
    // compare.
    fillReportRows(table, 86);
    const RecordReport report(table, QLocale::c(), builtAt);
    const std::vector<ReportText> items = report.pageItems(c.page);
    // An item is found by its top-left corner alone, so each case's corner must be unique on its
    // page.
    const ReportText* item = itemAt(items, c.left, c.top);
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->rect.width(), c.width);
    EXPECT_DOUBLE_EQ(item->rect.height(), c.height);
    EXPECT_EQ(item->text, QString::fromUtf8(c.text));
    EXPECT_EQ(item->alignment, c.alignment);
    EXPECT_DOUBLE_EQ(item->pointSize, c.pointSize);
    EXPECT_EQ(item->framed, c.framed);
}

// Number cells sit bottom right, the other data cells bottom centre, while the Freq cells and the
// headers are centred.
constexpr auto bottomRight = Qt::AlignRight | Qt::AlignBottom;
constexpr auto bottomCentre = Qt::AlignHCenter | Qt::AlignBottom;
constexpr auto topLeft = Qt::AlignLeft | Qt::AlignTop;

// Worked layout for A4, 297 mm high: page 1's header sits at 10 + 18 = 28 and row 1 at 34, so row
// 41 sits at 34 + 40 × 6 = 274. Pages 2 and 3 have no title band: header at 10, first row at 16,
// row 44 at 16 + 43 × 6 = 274. Cells begin 1 mm inside the 5 mm margin, at 6; the columns run NO
// 6–20, Time 20–55, …, SUnit 165–187, Freq 187–205.
INSTANTIATE_TEST_SUITE_P(
    Report, ReportItems,
    ::testing::Values(ItemCase{"title", 1, 84, 11, 42, 5, "Data", Qt::AlignCenter, 12, false},
                      ItemCase{"date", 1, 167, 22, 19, 5, "4 Mar 2026", topLeft, 10, false},
                      ItemCase{"time", 1, 186, 22, 12, 5, "21:05", topLeft, 10, false},
                      ItemCase{"headerNo", 1, 6, 28, 14, 6, "NO.", Qt::AlignCenter, 10, true},
                      ItemCase{"headerTime", 1, 20, 28, 35, 6, "Time", Qt::AlignCenter, 10, true},
                      ItemCase{"headerFreq", 1, 187, 28, 18, 6, "Freq", Qt::AlignCenter, 10, true},
                      ItemCase{"firstNo", 1, 6, 34, 14, 6, "1", bottomRight, 10, true},
                      ItemCase{"firstTime", 1, 20, 34, 35, 6, "2026-12-12 10:01:00", bottomCentre,
                               10, true},
                      ItemCase{"firstMValue", 1, 77, 34, 22, 6, "v1", bottomCentre, 10, true},
                      ItemCase{"firstSUnit", 1, 165, 34, 22, 6, "", bottomCentre, 10, true},
                      ItemCase{"firstFreq", 1, 187, 34, 18, 6, "1KHz", Qt::AlignCenter, 10, true},
                      ItemCase{"row41No", 1, 6, 274, 14, 6, "41", bottomRight, 10, true},
                      ItemCase{"footer1", 1, 180, 282, 25, 5, "1/3", topLeft, 10, false},
                      ItemCase{"page2Header", 2, 99, 10, 22, 6, "MUnit", Qt::AlignCenter, 10, true},
                      ItemCase{"page2FirstNo", 2, 6, 16, 14, 6, "42", bottomRight, 10, true},
                      ItemCase{"page2LastNo", 2, 6, 274, 14, 6, "85", bottomRight, 10, true},
                      ItemCase{"page3OnlyMValue", 3, 77, 16, 22, 6, "v86", bottomCentre, 10, true},
                      ItemCase{"footer3", 3, 180, 282, 25, 5, "3/3", topLeft, 10, false}),
    [](const ::testing::TestParamInfo<ItemCase>& p) { return p.param.what; });

// Nothing is looked up by position here, so the row contents are never compared.
TEST(ReportItems, ColumnsTileTheBandAndDataStaysAboveTheFooter) {
    RecordTable table;
    fillRows(table, 86);
    const RecordReport report(table, QLocale::c(), builtAt);
    // Paper height 297 minus the 10 mm bottom margin minus the 6 mm footer band: framed cells must
    // end by 281 mm.
    const double footerTop = 297 - 10 - 6;
    for (int page = 1; page <= report.pageCount(); ++page) {
        const std::vector<ReportText> items = report.pageItems(page);
        const int rows = report.pageRows(page).count;
        // title items, one header and `rows` data lines of nine cells, the footer
        EXPECT_EQ(items.size(), (page == 1 ? 3u : 0u) + 9u * (rows + 1) + 1u) << page;
        double right = 6;
        for (const ReportText& item : items) {
            if (item.framed) {
                EXPECT_LE(item.rect.bottom(), footerTop + 1e-9) << page;
                EXPECT_DOUBLE_EQ(item.rect.height(), 6);
            }
        }
        // The header's cells, left to right, touch each other from 6 to 205 mm.
        for (const char* header :
             {"NO.", "Time", "MMode", "MValue", "MUnit", "SMode", "SValue", "SUnit", "Freq"}) {
            const auto it = std::find_if(items.begin(), items.end(), [&](const ReportText& t) {
                return t.framed && t.text == QLatin1String(header);
            });
            ASSERT_NE(it, items.end()) << header;
            EXPECT_DOUBLE_EQ(it->rect.left(), right) << header;
            // Each next header must start where this one ends, so the columns leave no gap and do
            // not overlap.
            right = it->rect.right();
        }
        // From 6 to 205 mm the nine columns span 199 mm.
        EXPECT_DOUBLE_EQ(right, 205);
    }
}

// An empty table still gets one page. The title comes first and the footer last in the item order.
TEST(ReportItems, EmptyTableGivesTitleHeaderAndFooterOnly) {
    RecordTable table;
    const RecordReport report(table, QLocale::c(), builtAt);
    const std::vector<ReportText> items = report.pageItems(1);
    ASSERT_EQ(items.size(), 3u + 9u + 1u);
    EXPECT_EQ(items.front().text, "Data");
    EXPECT_EQ(items.back().text, "1/1");
}

TEST(ReportCells, NumbersInDecimalMissingValuesEmpty) {
    RecordTable table;
    // Fields are split at '|'. A '~' field comes out as an empty cell, while other text, a leading
    // space included, is kept as it stands.
    appendRowText(&table, QStringLiteral("-7|t|~|~|~|~|~|~|~"));
    appendRowText(&table, QStringLiteral("~| lead|a|b|c|d|e|f|g"));
    const RecordReport report(table, QLocale::c(), builtAt);
    EXPECT_EQ(report.cellText(0, aNO), "-7");
    EXPECT_EQ(report.cellText(0, aMMode), "");
    EXPECT_EQ(report.cellText(1, aNO), "");
    EXPECT_EQ(report.cellText(1, aTime), " lead");
    EXPECT_EQ(report.cellText(1, aFreq), "g");
    // Rows the table loses after the report was built print as empty cells.
    table.clear();
    EXPECT_EQ(report.rowCount(), 2);
    EXPECT_EQ(report.cellText(1, aFreq), "");
}

TEST(ReportCells, RowsAddedAfterBuildingWaitForTheNextReport) {
    RecordTable table;
    fillRows(table, 41);
    const RecordReport report(table, QLocale::c(), builtAt);
    // The row count is fixed when the report is built: 41 rows still make one page, though a 42nd
    // would need two.
    fillRows(table, 1);
    EXPECT_EQ(report.rowCount(), 41);
    EXPECT_EQ(report.pageCount(), 1);
}

struct ClockCase {
    const char* locale;
    QTime time;
    const char* date;
    const char* clock;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.locale;
}

class ReportClock : public ::testing::TestWithParam<ClockCase> {};

// The short date as the locale writes it; the time on a 24-hour clock with two digits
// each and the locale's separator, seconds left out.
TEST_P(ReportClock, DateAndTimeFollowTheLocale) {
    const ClockCase& c = GetParam();
    RecordTable table;
    // Only the locale and the time of day vary; the date is always 4 March 2026.
    const RecordReport report(table, QLocale(QString::fromLatin1(c.locale)),
                              QDateTime(QDate(2026, 3, 4), c.time));
    EXPECT_EQ(report.dateText(), QString::fromUtf8(c.date));
    EXPECT_EQ(report.timeText(), QString::fromUtf8(c.clock));
}

// Seconds are cut, never rounded: 07:00:59 shows "07:00" and 23:59:59 shows "23:59". Hours are
// padded ("00", "07"), and the Finnish locale uses "." between hour and minute.
INSTANTIATE_TEST_SUITE_P(Report, ReportClock,
                         ::testing::Values(ClockCase{"en_US", QTime(21, 5, 9), "3/4/26", "21:05"},
                                           ClockCase{"de_DE", QTime(7, 0, 59), "04.03.26", "07:00"},
                                           ClockCase{"fi_FI", QTime(0, 9, 0), "4.3.2026", "00.09"},
                                           ClockCase{"ja_JP", QTime(23, 59, 59), "2026/03/04",
                                                     "23:59"}));

// Laying out the same page twice must give equal items, so the clock is read only from the time
// passed at build.
TEST(ReportClock, TakenOnceWhenBuilt) {
    RecordTable table;
    const RecordReport report(table, QLocale(QStringLiteral("en_US")), builtAt);
    const std::vector<ReportText> first = report.pageItems(1);
    const std::vector<ReportText> again = report.pageItems(1);
    EXPECT_EQ(first, again);
}

} // namespace
