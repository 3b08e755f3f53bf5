// Finding in a long report (10^5 rows on 2,273 pages) and its page list: the find box's
// next and previous round the report, the count of matches and of the pages that hold
// them, the match marked on its page; the page list paints only the pages in view and
// moves the preview to the page clicked.
#include "PreviewFixture.h"
#include "ReportSearch.h"
#include "TReportThumbnails.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <set>

namespace {

constexpr int longRows = 100000;

// The page of a row (from 0) on the described A4 page: 41 rows, then 44 each.
int pageOfRow(int row) {
    return row < 41 ? 1 : 2 + (row - 41) / 44;
}

// Whether the match's cell is painted with the current match's orange marker.
bool markedCurrent(TReportPageView& view, const ReportMatch& match) {
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cell = view.cellRect(match.row, match.field) & shot.rect();
    int orange = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            orange += c.red() > 230 && c.green() > 120 && c.green() < 180 && c.blue() < 80 ? 1 : 0;
        }
    }
    return orange > cell.width() * cell.height() / 4;
}

class PreviewFind : public PreviewTest {
protected:
    void findText(const QString& text) {
        preview->edtFind->clear();
        QTest::keyClicks(preview->edtFind, text);
        QTest::keyClick(preview->edtFind, Qt::Key_Return);
    }
    ReportMatch current() const {
        return preview->search()->matches()[static_cast<std::size_t>(preview->currentMatch())];
    }
};

TEST_F(PreviewFind, FindsRoundALongReportAndMarksTheMatchOnItsPage) {
    open(longRows);
    ASSERT_EQ(view().pageCount(), 2273);
    // The numbers containing 4321, counted here on their own, and their pages.
    std::vector<int> rows;
    std::set<int> pages;
    for (int n = 1; n <= longRows; ++n) {
        if (QString::number(n).contains(QStringLiteral("4321"))) {
            rows.push_back(n - 1);
            pages.insert(pageOfRow(n - 1));
        }
    }
    ASSERT_EQ(rows.size(), 20u);
    // From the page in view on: page 500 lies after the first match's row 4320.
    preview->edtPage->setValue(500);
    findText(QStringLiteral("4321"));
    ASSERT_NE(preview->search(), nullptr);
    EXPECT_EQ(preview->search()->matchCount(), 20);
    const int firstAfter = static_cast<int>(
        std::find_if(rows.begin(), rows.end(), [](int r) { return pageOfRow(r) >= 500; }) -
        rows.begin());
    EXPECT_EQ(preview->currentMatch(), firstAfter);
    EXPECT_EQ(preview->lblFound->text(),
              QStringLiteral("Match %1 of 20, on %2 pages").arg(firstAfter + 1).arg(pages.size()));
    EXPECT_EQ(current().row, rows[static_cast<std::size_t>(firstAfter)]);
    EXPECT_EQ(current().field, aNO);
    EXPECT_EQ(view().currentPage(), pageOfRow(current().row));
    EXPECT_EQ(preview->edtPage->value(), view().currentPage());
    EXPECT_TRUE(markedCurrent(view(), current()));

    // Next round the end to the first match, previous back round to the last.
    for (int i = firstAfter + 1; i < 20; ++i) {
        preview->actFindNext->trigger();
    }
    EXPECT_EQ(current().row, rows.back());
    preview->actFindNext->trigger();
    EXPECT_EQ(preview->currentMatch(), 0);
    EXPECT_EQ(view().currentPage(), pageOfRow(rows.front()));
    EXPECT_TRUE(markedCurrent(view(), current()));
    EXPECT_EQ(preview->lblFound->text(),
              QStringLiteral("Match 1 of 20, on %1 pages").arg(pages.size()));
    QTest::keyClick(preview->edtFind, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(preview->currentMatch(), 19);
    EXPECT_EQ(view().currentPage(), pageOfRow(rows.back()));
    EXPECT_TRUE(markedCurrent(view(), current()));

    // A text on every row: a match in every one of the 2,273 pages.
    findText(QStringLiteral("10:00:00"));
    EXPECT_EQ(preview->search()->matchCount(), longRows);
    EXPECT_TRUE(preview->lblFound->text().endsWith(QStringLiteral(" of 100000, on 2273 pages")))
        << preview->lblFound->text().toStdString();
    findText(QStringLiteral("no such text"));
    EXPECT_EQ(preview->lblFound->text(), "Not found");
    // A changed text clears the marks until it is searched.
    QTest::keyClicks(preview->edtFind, QStringLiteral("x"));
    EXPECT_EQ(preview->search(), nullptr);
    EXPECT_TRUE(preview->lblFound->text().isEmpty());
}

TEST_F(PreviewFind, ThePageListPaintsOnlyThePagesInViewAndChoosesThePageClicked) {
    open(longRows);
    TReportThumbnails& list = *preview->thumbnails();
    ASSERT_EQ(list.model()->rowCount(), 2273);
    const long long before = list.pagesPainted();
    list.viewport()->repaint();
    const int itemHeight = list.visualRect(list.model()->index(0, 0)).height();
    ASSERT_GT(itemHeight, 0);
    const long long painted = list.pagesPainted() - before;
    EXPECT_GE(painted, 1);
    EXPECT_LE(painted, list.viewport()->height() / itemHeight + 2);

    // The last page: the list follows the preview.
    preview->actLast->trigger();
    EXPECT_EQ(list.currentPage(), 2273);
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualRect(list.model()->index(2272, 0))));
    // A page clicked in the list is the preview's page.
    const QModelIndex above = list.model()->index(2270, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(above).center());
    EXPECT_EQ(view().currentPage(), 2271);
    EXPECT_EQ(preview->edtPage->value(), 2271);
    EXPECT_TRUE(view().pageRect(2271).intersects(view().viewport()->rect()));
    // Scrolled to the far end and back, still only the pages in view are painted.
    const long long beforeScroll = list.pagesPainted();
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    list.viewport()->repaint();
    EXPECT_LE(list.pagesPainted() - beforeScroll, list.viewport()->height() / itemHeight + 2);
}

} // namespace
