#pragma once

#include <QAbstractScrollArea>

class RecordReport;
class ReportSearch;

// The pages of a built record report, one below the other on a grey desk, as the print
// preview shows them. Only the pages in view are painted, when they come into view:
// nothing is laid out or kept ahead, so a report of a million rows opens at once.
class TReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Factor, FitWidth, WholePage };

    explicit TReportPageView(QWidget* parent = nullptr);

    // The report shown; it must outlive the view or be replaced first. Null shows nothing.
    void setReport(const RecordReport* report);
    // The report's paper or pagination changed: the current page stays in view (or the
    // last page, when the report has fewer now).
    void reportLaidOut();
    int pageCount() const;

    // The page whose top part is in view (1-based); navigation moves its top into view.
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);

    // 1.0 is the paper's real size at the screen's resolution (100 %).
    double zoomFactor() const { return m_factor; }
    ZoomMode zoomMode() const { return m_mode; }
    void setZoomFactor(double factor);
    void setZoomMode(ZoomMode mode);
    void zoomIn();
    void zoomOut();

    static constexpr double minZoom = 0.1;
    static constexpr double maxZoom = 4.0;

    // The matches of a search marked on the pages, the current one (an index into its
    // matches, -1 for none) more strongly. The search must outlive the view or be
    // replaced; null marks nothing.
    void setSearch(const ReportSearch* search, int current);
    // Makes the current match current and scrolls its cell into view.
    void showMatch(int current);

    // The page's rectangle in the viewport's coordinates (for the tests and pictures).
    QRect pageRect(int page) const;
    // A data cell's rectangle in the viewport's coordinates.
    QRect cellRect(int row, int field) const;
    // Pages painted so far, counted once per paint of a page.
    long long pagesPainted() const { return m_pagesPainted; }

signals:
    void currentPageChanged(int page);
    void zoomChanged(double factor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double pixelsPerMm(double factor) const;
    QSizeF paperMm() const;
    QSize pageSize() const;
    long long pageStride() const;
    void applyZoom(double factor);
    void updateScrollBars();
    void setCurrent(int page);

    void paintMatches(QPainter& painter, int page, const QRect& paper);

    const RecordReport* m_report = nullptr;
    const ReportSearch* m_search = nullptr;
    int m_currentMatch = -1;
    ZoomMode m_mode = ZoomMode::Factor;
    double m_factor = 1.0;
    int m_current = 1;
    bool m_scrolling = false;
    long long m_pagesPainted = 0;
};
