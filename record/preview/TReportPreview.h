#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolBar;
class RecordReport;
class TReportPageView;

// The print preview of a built record report: page navigation, zoom, page setup,
// printing through the platform's print dialog and export to PDF. Every print goes
// through it. Pages are drawn only when they come into view; printing and exporting
// stream the pages one by one, with a progress dialog (and Cancel) for long runs.
class TReportPreview : public QDialog {
    Q_OBJECT
public:
    // The report must outlive the preview.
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

    TReportPageView* pages() const { return m_view; }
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

private:
    void createToolBar();
    void showPage(int page);
    void showZoom(double factor);
    void zoomChosen(int index);
    bool runPrintDialog(QPrinter& printer);
    QString runSaveDialog();
    void fail(const QString& text);

    const RecordReport& m_report;
    TReportPageView* m_view = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    std::function<bool(QPrinter&)> m_printDialog;
    std::function<QString()> m_saveDialog;
    std::function<void(const QString&)> m_error;
};
