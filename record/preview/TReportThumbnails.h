#pragma once

#include <QListView>

class RecordReport;
class ReportSearch;
class ReportThumbnailModel;

// The report's pages small, one below the other, each with its number, the current page
// selected and pages holding a match of the find box framed. Every page is an item of
// the same size, so a report of thousands of pages scrolls at once: only the pages in
// view are painted, when they come into view. Clicking a page (or moving to it with the
// keys) chooses it.
class TReportThumbnails : public QListView {
    Q_OBJECT
public:
    explicit TReportThumbnails(QWidget* parent = nullptr);

    // The report shown; it must outlive the list or be replaced first.
    void setReport(const RecordReport* report);
    // The report's pagination changed.
    void reportLaidOut();
    // Pages with matches of the search are framed; null frames none.
    void setSearch(const ReportSearch* search);
    // Selects the page and scrolls it into view, without announcing it.
    void setCurrentPage(int page);
    int currentPage() const;

    // Thumbnails painted so far (for the tests and benchmarks).
    long long pagesPainted() const;

    // The width of a page's picture in pixels.
    static constexpr int thumbnailWidth = 110;

signals:
    void pageChosen(int page);

private:
    ReportThumbnailModel* m_model = nullptr;
    class Delegate;
    Delegate* m_delegate = nullptr;
    bool m_following = false; // selecting the preview's page, not choosing one
};
