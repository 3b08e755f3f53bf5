/*
 * A scroll area that shows a report's pages stacked vertically, with the same gap between and
 * around them. All geometry comes from the paper size in mm, the screen's logical DPI and the zoom
 * factor: pageSize, pageStride (a page's height plus one gap) and pageRect, which places a page in
 * the viewport from the scroll bar values. The vertical scroll bar covers the whole stack in
 * pixels. scrollContentsBy derives the current page from its value, except while m_scrolling marks
 * a move the view makes itself. Every zoom change goes through applyZoom, which clamps the factor,
 * rescales the bars and keeps the same part of the current page at the top. paintEvent paints only
 * the pages that cross the view, then the search markers over them.
 */
#include "TReportPageView.h"

#include "RecordReport.h"
#include "RecordReportPainter.h"
#include "ReportSearch.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace rl = reportlayout;

namespace {

constexpr int gap = 12;   // desk between the pages and around them
constexpr int shadow = 3; // the paper's shadow on the desk
// Each zoomIn multiplies the factor by this and each zoomOut divides by it: 100 % becomes 125 %,
// then about 156 %.
constexpr double zoomStep = 1.25;
const QColor matchColor(255, 240, 120);       // every match on the page: pale yellow
const QColor matchCurrentColor(255, 150, 50); // the current match: orange

} // namespace

// The Dark role, filled automatically, is the desk behind the pages. Each arrow click of either
// scroll bar moves 40 pixels.
TReportPageView::TReportPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("reportPages"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

// Always starts at page 1 with the view at the top, and emits directly rather than through
// setCurrent so listeners hear of the new report even when the page number stays 1.
void TReportPageView::setReport(const RecordReport* report) {
    m_report = report;
    m_current = 1;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(m_current);
}

// Without a report there are no pages, which the page arithmetic below checks for.
int TReportPageView::pageCount() const {
    return m_report != nullptr ? m_report->pageCount() : 0;
}

// A default ReportPageSetup supplies the size when there is no report, so zoom and scroll geometry
// stay defined.
QSizeF TReportPageView::paperMm() const {
    const ReportPageSetup setup = m_report != nullptr ? m_report->pageSetup() : ReportPageSetup{};
    return QSizeF(setup.width(), setup.height());
}

// The page is clamped to the new count before anything moves, so a view on page 12 of a report
// that now has 8 pages ends on page 8. A fit mode is recomputed for the new paper, while a fixed
// factor is applied again, subject to the page-count limit.
void TReportPageView::reportLaidOut() {
    const int page = std::clamp(m_current, 1, std::max(1, pageCount()));
    if (m_mode != ZoomMode::Factor) {
        setZoomMode(m_mode);
    } else {
        applyZoom(m_factor);
    }
    updateScrollBars();
    m_current = 0; // announced afresh: the page count may have changed under it
    setCurrentPage(page);
    viewport()->update();
}

// Logical DPI divided by 25.4 mm per inch, times the zoom. At 96 DPI and 1.0 that is about 3.78 px
// per mm, so a 210 mm wide page is about 794 px.
double TReportPageView::pixelsPerMm(double factor) const {
    return logicalDpiX() / 25.4 * factor;
}

QSize TReportPageView::pageSize() const {
    const double px = pixelsPerMm(m_factor);
    const QSizeF paper = paperMm();
    return QSize(static_cast<int>(std::lround(paper.width() * px)),
                 static_cast<int>(std::lround(paper.height() * px)));
}

// The stride is kept as long long so that page number times stride cannot overflow int in a long
// report.
long long TReportPageView::pageStride() const {
    return static_cast<long long>(pageSize().height()) + gap;
}

// When the page and both gaps fit the viewport's width, the page is centred and the horizontal bar
// has no range. Otherwise it follows the horizontal bar with one gap at its left. The top is gap +
// (page − 1) × stride − scroll value: with a stride of 1135, page 3 at scroll 2000 starts at 12 +
// 2270 − 2000 = 282.
QRect TReportPageView::pageRect(int page) const {
    const QSize size = pageSize();
    const int contentWidth = size.width() + 2 * gap;
    const int left = contentWidth <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                         : gap - horizontalScrollBar()->value();
    const long long top = gap + (page - 1) * pageStride() - verticalScrollBar()->value();
    // Pages far out of view are clamped; they are never painted.
    const long long clamped = std::clamp<long long>(top, INT_MIN / 2, INT_MAX / 2);
    return QRect(QPoint(left, static_cast<int>(clamped)), size);
}

// Maps the cell's rectangle in millimetres onto the page's rectangle at the current zoom.
// toAlignedRect rounds outwards, so the result covers fractional pixels. A place on page 0 gives
// an empty rect.
QRect TReportPageView::cellRect(int row, int field) const {
    const ReportCellPlace place = m_report != nullptr
                                      ? m_report->cellPlace(row, static_cast<RecordField>(field))
                                      : ReportCellPlace{};
    if (place.page == 0) {
        return {};
    }
    const QRect paper = pageRect(place.page);
    const double px = pixelsPerMm(m_factor);
    return QRectF(paper.left() + place.rect.left() * px, paper.top() + place.rect.top() * px,
                  place.rect.width() * px, place.rect.height() * px)
        .toAlignedRect();
}

// Only repaints. Scrolling to a match is left to showMatch.
void TReportPageView::setSearch(const ReportSearch* search, int current) {
    m_search = search;
    m_currentMatch = current;
    viewport()->update();
}

// Without a search, or with an index outside the matches, only repaints, so no match is marked as
// current. Otherwise it scrolls only when the cell is not wholly in view.
void TReportPageView::showMatch(int current) {
    m_currentMatch = current;
    if (m_search == nullptr || current < 0 || current >= m_search->matchCount()) {
        viewport()->update();
        return;
    }
    const ReportMatch& match = m_search->matches()[static_cast<std::size_t>(current)];
    const ReportCellPlace place = m_report->cellPlace(match.row, match.field);
    if (place.page == 0) {
        return;
    }
    // The cell a third down the view, unless it is in view already.
    const QRect cell = cellRect(match.row, match.field);
    // The cell's top goes a third of the way down the view, held to the bar's range. For example,
    // with scroll 1000, the cell at 900 in the viewport and a 600 px view, the target is 1900 −
    // 200 = 1700.
    if (!viewport()->rect().contains(cell)) {
        const long long cellTop = verticalScrollBar()->value() + cell.top();
        const long long target = cellTop - viewport()->height() / 3;
        verticalScrollBar()->setValue(
            static_cast<int>(std::clamp<long long>(target, 0, verticalScrollBar()->maximum())));
        // Measured again after the vertical move. When the cell sticks out at a side, it is
        // centred horizontally, and the scroll bar clamps the value to its range.
        const QRect moved = cellRect(match.row, match.field);
        if (moved.left() < 0 || moved.right() > viewport()->width()) {
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + moved.center().x() -
                                            viewport()->width() / 2);
        }
    }
    // Scrolling above has already chosen a page by position. This makes the match's own page
    // current.
    setCurrent(place.page);
    viewport()->update();
}

// Puts the gap above the page at the view's top. m_scrolling stops scrollContentsBy from choosing
// a page by position. That matters near the end: the bar's maximum can stop short of the last
// pages' tops, and the requested page is still the one announced.
void TReportPageView::setCurrentPage(int page) {
    if (pageCount() == 0) {
        return;
    }
    page = std::clamp(page, 1, pageCount());
    m_scrolling = true;
    const long long top = (page - 1) * pageStride();
    verticalScrollBar()->setValue(static_cast<int>(std::min<long long>(top, INT_MAX)));
    m_scrolling = false;
    setCurrent(page);
}

// Emits only on a real change, so repeated scrolling within one page stays quiet.
void TReportPageView::setCurrent(int page) {
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

// An explicit factor leaves any fit mode, so resizing no longer rescales the page.
void TReportPageView::setZoomFactor(double factor) {
    m_mode = ZoomMode::Factor;
    applyZoom(factor);
}

// w and h are the factors at which the page plus a gap on each side exactly fills the viewport's
// width or height. WholePage takes the smaller one, so the whole page is visible. At 96 DPI, an
// 818 px wide view fits a 210 mm page at about 1.0.
void TReportPageView::setZoomMode(ZoomMode mode) {
    m_mode = mode;
    const QSizeF paper = paperMm();
    const double w = (viewport()->width() - 2.0 * gap) / (paper.width() * pixelsPerMm(1.0));
    const double h = (viewport()->height() - 2.0 * gap) / (paper.height() * pixelsPerMm(1.0));
    switch (mode) {
    case ZoomMode::FitWidth:
        applyZoom(w);
        break;
    case ZoomMode::WholePage:
        applyZoom(std::min(w, h));
        break;
    case ZoomMode::Factor:
        applyZoom(m_factor);
        break;
    }
}

void TReportPageView::zoomIn() {
    setZoomFactor(m_factor * zoomStep);
}

void TReportPageView::zoomOut() {
    setZoomFactor(m_factor / zoomStep);
}

void TReportPageView::applyZoom(double factor) {
    // The clamped factor is further capped so the stack's height, at pageCount × stride, stays
    // within half the int range. With a million pages of 297 mm at 96 DPI (about 1135 px each with
    // the gap), the cap is about 0.95. The cap never goes below minZoom.
    factor = std::clamp(factor, minZoom, maxZoom);
    // The scroll bars count in int: a long report is held to a zoom that still fits.
    const double limit =
        (INT_MAX / 2.0) / std::max(1, pageCount()) / (paperMm().height() * pixelsPerMm(1.0) + gap);
    factor = std::min(factor, std::max(minZoom, limit));
    // The current page stays in view with the same part of it at the top.
    const int page = m_current;
    // The part of the current page's stride above the view's top, taken at the old factor and kept
    // between 0 and 1. At a 1135 px stride on page 3 with scroll 2838, it is 0.5, and it keeps the
    // page half scrolled past at the new stride.
    const double within =
        std::clamp(static_cast<double>(verticalScrollBar()->value() - (page - 1) * pageStride()) /
                       static_cast<double>(pageStride()),
                   0.0, 1.0);
    const bool changed = factor != m_factor;
    m_factor = factor;
    // The ranges are updated first, so the bar accepts the new, possibly larger position.
    updateScrollBars();
    const long long top = (page - 1) * pageStride() + std::llround(within * pageStride());
    // The current page does not change while the view repositions itself.
    m_scrolling = true;
    verticalScrollBar()->setValue(static_cast<int>(std::min<long long>(top, INT_MAX)));
    m_scrolling = false;
    viewport()->update();
    // When a clamp leaves the factor as it was (zoomIn at 4.0), nothing is emitted, so callers
    // refresh their display themselves.
    if (changed) {
        emit zoomChanged(m_factor);
    }
}

void TReportPageView::updateScrollBars() {
    const QSize size = pageSize();
    // One gap above the first page, then one stride per page, each ending in its gap. The range is
    // that height less the view, never below 0.
    const long long height = gap + pageCount() * pageStride();
    const QSize view = viewport()->size();
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<long long>(height - view.height(), 0, INT_MAX)));
    horizontalScrollBar()->setPageStep(view.width());
    // 0 whenever the page and its two gaps fit, which is when pageRect centres it.
    horizontalScrollBar()->setRange(0, std::max(0, size.width() + 2 * gap - view.width()));
}

// A fit mode depends on the viewport's size and is recomputed, while a fixed factor only needs new
// scroll ranges.
void TReportPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_mode != ZoomMode::Factor) {
        setZoomMode(m_mode);
    } else {
        updateScrollBars();
    }
}

// Pages are painted from the scroll values rather than shifted, so the whole viewport is
// repainted. The current page is the nearest stride boundary: with a stride of 1000, values 0–499
// give page 1 and 500–1499 give page 2.
void TReportPageView::scrollContentsBy(int, int) {
    viewport()->update();
    if (m_scrolling || pageCount() == 0) {
        return;
    }
    // The page that fills the upper half of a page's height below the view's top.
    const long long value = verticalScrollBar()->value();
    const long long page = (value + pageStride() / 2) / pageStride() + 1;
    setCurrent(static_cast<int>(std::clamp<long long>(page, 1, pageCount())));
}

// Ctrl+wheel zooms one step per event, whatever the size of the delta. A purely horizontal wheel
// is accepted without zooming. Without Ctrl, the wheel scrolls as usual.
void TReportPageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0) {
            zoomIn();
        } else if (event->angleDelta().y() < 0) {
            zoomOut();
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void TReportPageView::paintEvent(QPaintEvent* event) {
    if (m_report == nullptr) {
        return;
    }
    QPainter painter(viewport());
    const long long value = verticalScrollBar()->value();
    const long long stride = pageStride();
    // Only the pages that can cross the view are visited. At stride 1000, value 2500 and a 600 px
    // view, these are pages 3 and 4, since page 4 starts at 3012 and the view ends at 3100.
    const int first = static_cast<int>(std::max<long long>(0, (value - gap) / stride)) + 1;
    const int last = static_cast<int>(
        std::min<long long>(pageCount(), (value + viewport()->height()) / stride + 1));
    for (int page = first; page <= last; ++page) {
        const QRect paper = pageRect(page);
        // Pages outside the exposed region, shadow included, are skipped.
        if (!paper.adjusted(0, 0, shadow, shadow).intersects(event->rect())) {
            continue;
        }
        painter.fillRect(paper.translated(shadow, shadow), palette().color(QPalette::Shadow));
        painter.fillRect(paper, Qt::white);
        painter.save();
        // The clip keeps report painting and markers on the paper. The markers come after the
        // page, so they lie over its text.
        painter.setClipRect(paper);
        paintRecordReportPage(painter, *m_report, page, QRectF(paper));
        paintMatches(painter, page, paper);
        painter.restore();
        // Counted per page painted, not per paint event.
        ++m_pagesPainted;
    }
}

// A marker over the matching cells: multiplied, so the text stays black beneath it.
void TReportPageView::paintMatches(QPainter& painter, int page, const QRect& paper) {
    // pageMatches gives the page's matches as one run of indices, first to first + count − 1. Each
    // cell is placed as in cellRect, but in floating point without rounding outwards.
    if (m_search == nullptr) {
        return;
    }
    const auto [first, count] = m_search->pageMatches(*m_report, page);
    if (count == 0) {
        return;
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const double px = pixelsPerMm(m_factor);
    for (int i = first; i < first + count; ++i) {
        const ReportMatch& match = m_search->matches()[static_cast<std::size_t>(i)];
        const QRectF mm = m_report->cellPlace(match.row, match.field).rect;
        const QRectF cell(paper.left() + mm.left() * px, paper.top() + mm.top() * px,
                          mm.width() * px, mm.height() * px);
        painter.fillRect(cell, i == m_currentMatch ? matchCurrentColor : matchColor);
    }
    painter.restore();
}
