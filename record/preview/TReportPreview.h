#pragma once

#include "RecordReport.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;
class QToolBar;
class ReportSearch;
class TReportPageView;
class TReportThumbnails;
struct ReportPageSetup;

// The print preview of a built record report: page navigation, zoom, page setup,
// printing through the platform's print dialog and export to PDF. Every print goes
// through it, and what it shows is what prints: the paper, orientation and margins of
// the page setup, or those chosen in the print dialog, lay out the pages shown, printed
// and exported alike. Pages are drawn only when they come into view; printing and
// exporting stream the pages one by one, with a progress dialog (and Cancel) for long
// runs. Copies the printer does not make itself are painted that many times.
class TReportPreview : public QDialog {
    Q_OBJECT
public:
    // The preview lays out its own copy of the report; the table must outlive it.
    explicit TReportPreview(const RecordReport& report, QWidget* parent = nullptr);
    ~TReportPreview() override;

    // Test seams, each the real dialog by default.
    // The print dialog: sets up the printer and returns true to print.
    void setPrintDialog(std::function<bool(QPrinter&)> dialog);
    // The save dialog of "Export PDF…": the chosen file name, or empty to cancel.
    void setSaveDialog(std::function<QString()> dialog);
    // Shows a failure (the system error box by default).
    void setErrorHandler(std::function<void(const QString&)> handler);

    // The commands of the tool bar.
    void printReport();
    void exportPdf();
    void pageSetup();
    // Finds the find box's text (searching afresh when it changed) and moves to the next
    // or previous match, round the end of the report.
    void findNext();
    void findPrevious();

    // The last search and its current match (-1 for none).
    const ReportSearch* search() const { return m_search.get(); }
    int currentMatch() const { return m_currentMatch; }

    TReportPageView* pages() const { return m_view; }
    TReportThumbnails* thumbnails() const { return m_thumbnails; }
    const RecordReport& report() const { return m_report; }
    // Lays the report out on another paper or with other margins; false if it does not fit.
    bool applyPageSetup(const ReportPageSetup& setup);
    QPrinter& printer();

    QToolBar* toolBar = nullptr;
    QAction* actFirst = nullptr;
    QAction* actPrevious = nullptr;
    QSpinBox* edtPage = nullptr;
    QLabel* lblPageCount = nullptr;
    QAction* actNext = nullptr;
    QAction* actLast = nullptr;
    QComboBox* cbbZoom = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actPageSetup = nullptr;
    QAction* actPrint = nullptr;
    QAction* actExportPdf = nullptr;
    QAction* actClose = nullptr;
    QToolBar* tbFind = nullptr;
    QLineEdit* edtFind = nullptr;
    QAction* actFindPrevious = nullptr;
    QAction* actFindNext = nullptr;
    QLabel* lblFound = nullptr;

private:
    void createToolBar();
    void createFindBar();
    void find(int step);
    void showFound();
    void showPage(int page);
    void showZoom(double factor);
    void zoomChosen(int index);
    bool runPrintDialog(QPrinter& printer);
    QString runSaveDialog();
    void fail(const QString& text);

    RecordReport m_report;
    TReportPageView* m_view = nullptr;
    TReportThumbnails* m_thumbnails = nullptr;
    std::unique_ptr<ReportSearch> m_search;
    int m_currentMatch = -1;
    int m_matchPages = 0; // pages holding a match, for the current pagination
    std::unique_ptr<QPrinter> m_printer;
    std::function<bool(QPrinter&)> m_printDialog;
    std::function<QString()> m_saveDialog;
    std::function<void(const QString&)> m_error;
};
