// The report on other papers and margins, the order of a print run's copies, and finding
// text in the rows: all arithmetic over the table, without a screen.
#include "RecordReport.h"
#include "RecordTable.h"
#include "ReportRows.h"
#include "ReportSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

namespace {

const QDateTime builtAt(QDate(2026, 3, 4), QTime(21, 5, 9));

ReportPageSetup setupOf(double width, double height, bool landscape, double left, double top,
                        double bottom) {
    ReportPageSetup s;
    s.paperWidth = width;
    s.paperHeight = height;
    s.landscape = landscape;
    s.marginLeft = left;
    s.marginTop = top;
    s.marginBottom = bottom;
    return s;
}

struct SetupCase {
    const char* what;
    ReportPageSetup setup;
    int firstRows;
    int laterRows;
    double footerTop; // the footer text's box, from the paper's top
};

void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.what;
}

class ReportSetup : public ::testing::TestWithParam<SetupCase> {};

// The bands keep their size: the paper's height and the top and bottom margins decide
// the rows per page, the left margin moves every band, the footer sits on the bottom
// margin.
TEST_P(ReportSetup, PaperAndMarginsLayOutThePages) {
    const SetupCase& c = GetParam();
    ASSERT_TRUE(c.setup.fits());
    EXPECT_EQ(c.setup.firstPageRows(), c.firstRows);
    EXPECT_EQ(c.setup.laterPageRows(), c.laterRows);
    RecordTable table;
    const int rows = c.firstRows + c.laterRows + 1;
    fillReportRows(table, rows);
    RecordReport report(table, QLocale::c(), builtAt);
    ASSERT_TRUE(report.setPageSetup(c.setup));
    ASSERT_EQ(report.pageCount(), 3);
    EXPECT_EQ(report.pageRows(2), (ReportPageRows{c.firstRows, c.laterRows}));
    EXPECT_EQ(report.pageRows(3), (ReportPageRows{rows - 1, 1}));
    for (int page = 1; page <= 3; ++page) {
        const std::vector<ReportText> items = report.pageItems(page);
        const double left = std::min_element(items.begin(), items.end(), [](auto& a, auto& b) {
                                return a.rect.left() < b.rect.left();
                            })->rect.left();
        EXPECT_DOUBLE_EQ(left, c.setup.marginLeft + 1) << page;
        EXPECT_DOUBLE_EQ(items.back().rect.top(), c.footerTop) << page;
        EXPECT_EQ(items.back().text, QStringLiteral("%1/3").arg(page));
        EXPECT_DOUBLE_EQ(items.front().rect.top(), c.setup.marginTop + (page == 1 ? 1 : 0));
        for (const ReportText& item : items) {
            EXPECT_LE(item.rect.right(), c.setup.width() + 1e-9);
            if (item.framed) {
                EXPECT_LE(item.rect.bottom(), c.footerTop - 1 + 1e-9);
            }
        }
    }
    // Every data cell where its page prints it.
    for (int row : {0, c.firstRows - 1, c.firstRows, rows - 1}) {
        const ReportCellPlace place = report.cellPlace(row, aMValue);
        const std::vector<ReportText> items = report.pageItems(place.page);
        const auto cell = std::find_if(items.begin(), items.end(), [&](const ReportText& t) {
            return t.text == QStringLiteral("v%1").arg(row + 1);
        });
        ASSERT_NE(cell, items.end()) << row;
        EXPECT_EQ(cell->rect, place.rect) << row;
    }
    EXPECT_EQ(report.cellPlace(rows, aNO).page, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Report, ReportSetup,
    ::testing::Values(
        SetupCase{"A4Portrait", {}, 41, 44, 282},
        SetupCase{"A4Landscape", setupOf(210, 297, true, 5, 10, 10), 26, 29, 195},
        SetupCase{"A4LandscapeCentred", setupOf(210, 297, true, 48.5, 10, 10), 26, 29, 195},
        SetupCase{"A4TopAndBottom", setupOf(210, 297, false, 0, 30, 20), 36, 39, 272},
        SetupCase{"LetterPortrait", setupOf(215.9, 279.4, false, 7.9, 10, 10), 38, 41, 264.4},
        SetupCase{"A3Landscape", setupOf(297, 420, true, 10, 5, 5), 42, 45, 287}),
    [](const ::testing::TestParamInfo<SetupCase>& p) { return p.param.what; });

TEST(ReportSetup, ASetupThatDoesNotFitIsRefused) {
    const ReportPageSetup refused[] = {
        setupOf(210, 297, false, 10.1, 10, 10), // the bands would run off the right edge
        setupOf(148, 210, false, 0, 10, 10),    // A5 is narrower than the bands
        setupOf(210, 297, true, 5, 90, 90),     // no data line below the title
        setupOf(210, 297, false, -1, 10, 10),
    };
    RecordTable table;
    fillReportRows(table, 50);
    RecordReport report(table, QLocale::c(), builtAt);
    for (const ReportPageSetup& s : refused) {
        EXPECT_FALSE(s.fits());
        EXPECT_FALSE(report.setPageSetup(s));
        EXPECT_EQ(report.pageSetup(), ReportPageSetup{});
        EXPECT_EQ(report.pageCount(), 2);
    }
    EXPECT_TRUE(setupOf(210, 297, false, 10, 10, 10).fits()); // the bands end on the edge
    EXPECT_TRUE(setupOf(210, 297, true, 5, 83, 83).fits());   // one data line
    EXPECT_DOUBLE_EQ(setupOf(210, 297, true, 5, 10, 10).maxMarginLeft(), 97);
}

struct RunCase {
    ReportPrintRun run;
    std::vector<int> pages;
};

class ReportRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ReportRun, CopiesComeCollatedOrPageByPage) {
    const RunCase& c = GetParam();
    std::vector<int> pages;
    for (int i = 0; i < c.run.sheetCount(); ++i) {
        pages.push_back(c.run.pageAt(i));
    }
    EXPECT_EQ(pages, c.pages);
}

INSTANTIATE_TEST_SUITE_P(Report, ReportRun,
                         ::testing::Values(RunCase{{1, 3, 2, true}, {1, 2, 3, 1, 2, 3}},
                                           RunCase{{1, 3, 2, false}, {1, 1, 2, 2, 3, 3}},
                                           RunCase{{2, 2, 3, true}, {2, 2, 2}},
                                           RunCase{{4, 5, 1, false}, {4, 5}},
                                           RunCase{{4, 5, 0, true}, {4, 5}},
                                           RunCase{{3, 2, 2, true}, {}}));

struct FindCase {
    const char* text;
    std::vector<ReportMatch> firstMatches; // the first few, in print order
    int count;
    int pages;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ReportFind : public ::testing::TestWithParam<FindCase> {};

// 200 rows on 5 pages: row i (from 1) has number i, time 10:<i%60>:00, value "v<i>",
// secondary value 0.0<i%10> and 1KHz or 100Hz.
TEST_P(ReportFind, FindsEveryCellContainingTheTextIgnoringCase) {
    const FindCase& c = GetParam();
    RecordTable table;
    fillReportRows(table, 200);
    const RecordReport report(table, QLocale::c(), builtAt);
    const ReportSearch search(report, QString::fromUtf8(c.text));
    EXPECT_EQ(search.matchCount(), c.count);
    EXPECT_EQ(search.pageCount(report), c.pages);
    ASSERT_GE(search.matches().size(), c.firstMatches.size());
    EXPECT_TRUE(std::equal(c.firstMatches.begin(), c.firstMatches.end(), search.matches().begin()));
    EXPECT_TRUE(std::is_sorted(search.matches().begin(), search.matches().end()));
    // The pages with matches, counted again from the cells' places.
    std::set<int> pages;
    for (const ReportMatch& m : search.matches()) {
        EXPECT_TRUE(report.cellText(m.row, m.field)
                        .contains(QString::fromUtf8(c.text), Qt::CaseInsensitive));
        pages.insert(report.cellPlace(m.row, m.field).page);
    }
    for (int page = 1; page <= report.pageCount(); ++page) {
        EXPECT_EQ(search.pageHasMatch(report, page), pages.count(page) == 1) << page;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Report, ReportFind,
    ::testing::Values(
        // 38 numbers and as many values (7, 17, … and 70 … 79, 170 … 179), 20 secondary
        // values 0.07 and 20 minutes 07, 17, …, 57
        FindCase{"7", {{6, aNO}, {6, aTime}, {6, aMValue}, {6, aSValue}, {16, aNO}}, 116, 5},
        FindCase{"V123", {{122, aMValue}}, 1, 1},
        FindCase{"10:05:", {{4, aTime}, {64, aTime}, {124, aTime}, {184, aTime}}, 4, 4},
        FindCase{"1khz", {{0, aFreq}, {2, aFreq}}, 100, 5}, FindCase{"none such", {}, 0, 0},
        FindCase{"", {}, 0, 0}));

TEST(ReportFind, PagesFollowTheReportsPageSetup) {
    RecordTable table;
    fillReportRows(table, 200);
    RecordReport report(table, QLocale::c(), builtAt);
    const ReportSearch search(report, QStringLiteral("v14"));
    // v14 and v140 … v149: row 13 on page 1, rows 139 … 148 on page 4.
    EXPECT_EQ(search.pageCount(report), 2);
    ASSERT_TRUE(report.setPageSetup(setupOf(210, 297, true, 5, 10, 10)));
    // 26 rows, then 29 a page: row 13 on page 1, 139 … 141 on page 5, the rest on page 6.
    EXPECT_EQ(search.pageCount(report), 3);
    EXPECT_EQ(search.pageMatches(report, 5), (std::pair<int, int>{1, 3}));
    EXPECT_FALSE(search.pageHasMatch(report, 4));
    EXPECT_EQ(search.firstFromRow(14), 1);
    EXPECT_EQ(search.firstFromRow(149), -1);
}

} // namespace
