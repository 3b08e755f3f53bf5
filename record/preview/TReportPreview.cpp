/*
 * The print preview dialog, which joins a page view and a thumbnail list to the dialog's report,
 * above them a tool bar for navigation, zoom and output and a find bar. The view's
 * currentPageChanged drives showPage, which updates the page box, the thumbnails and the
 * navigation actions. Zoom changes come back through showZoom. find() builds a ReportSearch once
 * per text, shares it with the view and the thumbnails, and steps through its matches.
 * applyPageSetup lays the report out again and updates every widget that depends on the page
 * count. Printing and PDF export stream pages behind a progress dialog with Cancel. The print,
 * save and error dialogs can each be replaced by a callback.
 */
#include "TReportPreview.h"

#include "RecordReport.h"
#include "RecordReportPainter.h"
#include "ReportSearch.h"
#include "SystemErrorBox.h"
#include "TReportPageSetup.h"
#include "TReportPageView.h"
#include "TReportThumbnails.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A run of more pages than this may take a moment; the progress dialog appears if it
// still runs after its minimum duration.
constexpr int progressMinimumMs = 400;

// The combo box lists the two fit modes first and then these percents, so combo index 2 is 25 %
// and index 9 is 400 %.
const int zoomPercents[] = {25, 50, 75, 100, 125, 150, 200, 400};
enum ZoomItem { FitWidthItem = 0, WholePageItem = 1, FirstPercentItem = 2 };

// Streams with a progress dialog that keeps the windows painting and offers Cancel.
class RunProgress {
public:
    // Auto close and auto reset are off, so reaching the total does not reset or hide the dialog.
    // It goes away when this object leaves scope after the run.
    RunProgress(const QString& label, int total, QWidget* parent)
        : m_dialog(label, QStringLiteral("Cancel"), 0, total, parent) {
        m_dialog.setWindowTitle(QStringLiteral("Print Preview"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(progressMinimumMs);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
    }
    ReportProgress callback() {
        // Returns false once Cancel has been pressed, which asks the run to stop. The total
        // argument is not used. The lambda captures this, so it is valid only while the
        // RunProgress lives, which in both callers spans the whole run.
        return [this](int done, int) {
            m_dialog.setValue(done); // a window-modal dialog processes events here
            return !m_dialog.wasCanceled();
        };
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

// The view is created before the tool bar, because the tool bar's handlers and its page box
// connect to m_view. setReport emits before the signals are connected, so showPage and showZoom
// are called once by hand.
TReportPreview::TReportPreview(const RecordReport& report, QWidget* parent)
    : QDialog(parent), m_report(report) {
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The page list as wide as its pages, the pages themselves beside it.
    auto* pagesRow = new QHBoxLayout;
    pagesRow->setSpacing(0);
    m_thumbnails = new TReportThumbnails(this);
    m_view = new TReportPageView(this);
    pagesRow->addWidget(m_thumbnails);
    pagesRow->addWidget(m_view, 1);
    createToolBar();
    createFindBar();
    layout->addWidget(toolBar);
    layout->addWidget(tbFind);
    layout->addLayout(pagesRow, 1);
    m_view->setReport(&m_report);
    m_thumbnails->setReport(&m_report);
    connect(m_view, &TReportPageView::currentPageChanged, this, &TReportPreview::showPage);
    connect(m_thumbnails, &TReportThumbnails::pageChosen, m_view, &TReportPageView::setCurrentPage);
    connect(m_view, &TReportPageView::zoomChanged, this, &TReportPreview::showZoom);
    showPage(m_view->currentPage());
    showZoom(m_view->zoomFactor());
    m_view->setFocus();
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::createToolBar() {
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbPreview"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The handler may be a lambda or a member function. With this as the context, the connection
    // ends with the dialog.
    auto addAction = [this](const QString& text, const QKeySequence& key, auto handler) {
        QAction* action = toolBar->addAction(text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    actFirst = addAction(QStringLiteral("First"), QKeySequence(Qt::CTRL | Qt::Key_Home),
                         [this] { m_view->setCurrentPage(1); });
    actPrevious = addAction(QStringLiteral("Previous"), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                            [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    edtPage = new QSpinBox(toolBar);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    // At least 1, so a report with no pages still has a valid range. With keyboard tracking off,
    // typing "12" does not jump to page 1 first. The width allows the page count's digits plus
    // three.
    edtPage->setRange(1, std::max(1, m_report.pageCount()));
    edtPage->setKeyboardTracking(false);
    edtPage->setAlignment(Qt::AlignRight);
    edtPage->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtPage->setMinimumWidth(edtPage->fontMetrics().horizontalAdvance(u'0') *
                             (QString::number(m_report.pageCount()).size() + 3));
    toolBar->addWidget(edtPage);
    lblPageCount = new QLabel(QStringLiteral(" of %1 ").arg(m_report.pageCount()), toolBar);
    toolBar->addWidget(lblPageCount);
    // The spin box and setCurrentPage both clamp, so any value lands on an existing page.
    connect(edtPage, &QSpinBox::valueChanged, m_view, &TReportPageView::setCurrentPage);
    actNext = addAction(QStringLiteral("Next"), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                        [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    actLast = addAction(QStringLiteral("Last"), QKeySequence(Qt::CTRL | Qt::Key_End),
                        [this] { m_view->setCurrentPage(m_view->pageCount()); });
    toolBar->addSeparator();

    cbbZoom = new QComboBox(toolBar);
    cbbZoom->setObjectName(QStringLiteral("cbbZoom"));
    cbbZoom->setEditable(true);
    cbbZoom->setInsertPolicy(QComboBox::NoInsert);
    cbbZoom->addItem(QStringLiteral("Fit width"));
    cbbZoom->addItem(QStringLiteral("Whole page"));
    for (int percent : zoomPercents) {
        cbbZoom->addItem(QStringLiteral("%1%").arg(percent));
    }
    cbbZoom->setMinimumContentsLength(10);
    toolBar->addWidget(cbbZoom);
    // activated fires only on the user's choice from the list. Typed text goes through
    // editingFinished: "150%" and "150" both set 1.5. Text that is not a number, or is not above
    // zero, is ignored. showZoom then writes back the factor actually applied, so 1000 shows as
    // 400%.
    connect(cbbZoom, &QComboBox::activated, this, &TReportPreview::zoomChosen);
    connect(cbbZoom->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        QString text = cbbZoom->currentText().trimmed();
        text.remove(u'%');
        bool ok = false;
        const double percent = text.toDouble(&ok);
        if (ok && percent > 0) {
            m_view->setZoomFactor(percent / 100.0);
        }
        showZoom(m_view->zoomFactor());
    });
    actZoomOut =
        addAction(QStringLiteral("Zoom out"), QKeySequence::ZoomOut, [this] { m_view->zoomOut(); });
    actZoomIn =
        addAction(QStringLiteral("Zoom in"), QKeySequence::ZoomIn, [this] { m_view->zoomIn(); });
    toolBar->addSeparator();
    actPageSetup =
        addAction(QStringLiteral("Page setup…"), QKeySequence(), &TReportPreview::pageSetup);
    actPrint =
        addAction(QStringLiteral("Print…"), QKeySequence::Print, &TReportPreview::printReport);
    actExportPdf =
        addAction(QStringLiteral("Export PDF…"), QKeySequence(), &TReportPreview::exportPdf);
    toolBar->addSeparator();
    // Close accepts the dialog rather than rejecting it.
    actClose = addAction(QStringLiteral("Close"), QKeySequence(), &QDialog::accept);
}

void TReportPreview::createFindBar() {
    tbFind = new QToolBar(this);
    tbFind->setObjectName(QStringLiteral("tbFind"));
    tbFind->setToolButtonStyle(Qt::ToolButtonTextOnly);
    edtFind = new QLineEdit(tbFind);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(QStringLiteral("Find in the rows"));
    edtFind->setClearButtonEnabled(true);
    edtFind->setMaximumWidth(260);
    tbFind->addWidget(edtFind);
    actFindPrevious = tbFind->addAction(QStringLiteral("Previous"));
    actFindPrevious->setObjectName(QStringLiteral("actFindPrevious"));
    actFindPrevious->setShortcut(QKeySequence::FindPrevious);
    actFindNext = tbFind->addAction(QStringLiteral("Next"));
    actFindNext->setObjectName(QStringLiteral("actFindNext"));
    actFindNext->setShortcut(QKeySequence::FindNext);
    lblFound = new QLabel(tbFind);
    lblFound->setObjectName(QStringLiteral("lblFound"));
    lblFound->setContentsMargins(8, 0, 8, 0);
    tbFind->addWidget(lblFound);
    connect(actFindNext, &QAction::triggered, this, &TReportPreview::findNext);
    connect(actFindPrevious, &QAction::triggered, this, &TReportPreview::findPrevious);
    connect(edtFind, &QLineEdit::returnPressed, this, &TReportPreview::findNext);
    connect(edtFind, &QLineEdit::textChanged, this, [this] {
        // A changed text is searched at the next Enter, Next or Previous; until then
        // nothing stays marked for the old one.
        if (m_search && m_search->text() != edtFind->text()) {
            m_search.reset();
            m_currentMatch = -1;
            m_view->setSearch(nullptr, -1);
            m_thumbnails->setSearch(nullptr);
            lblFound->clear();
        }
    });
    // A dialog-level action, so Find works from any widget in the dialog and then selects the text
    // for retyping.
    auto* focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    addAction(focusFind);
    connect(focusFind, &QAction::triggered, this, [this] {
        edtFind->setFocus(Qt::ShortcutFocusReason);
        edtFind->selectAll();
    });
}

void TReportPreview::findNext() {
    find(1);
}

void TReportPreview::findPrevious() {
    find(-1);
}

// Empty text does nothing. A new text is searched once under a wait cursor, and its page count is
// kept for showFound.
void TReportPreview::find(int step) {
    const QString text = edtFind->text();
    if (text.isEmpty()) {
        return;
    }
    if (!m_search || m_search->text() != text) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_search = std::make_unique<ReportSearch>(m_report, text);
        m_matchPages = m_search->pageCount(m_report);
        QApplication::restoreOverrideCursor();
        m_view->setSearch(m_search.get(), -1);
        m_thumbnails->setSearch(m_search.get());
        // The first match from the page in view on, or round to the report's start.
        m_currentMatch = m_search->firstFromRow(m_report.pageRows(m_view->currentPage()).first);
        if (m_currentMatch < 0 && m_search->matchCount() > 0) {
            m_currentMatch = step > 0 ? 0 : m_search->matchCount() - 1;
        }
    } else if (m_search->matchCount() > 0) {
        const int count = m_search->matchCount();
        // Wraps both ways. With 5 matches, Previous from 0 gives (−1 % 5 + 5) % 5 = 4. With no
        // current match, it starts at 0 whichever way it steps.
        m_currentMatch = ((m_currentMatch < 0 ? 0 : m_currentMatch + step) % count + count) % count;
    }
    m_view->showMatch(m_currentMatch);
    showFound();
}

// Shows the 1-based match number, as in "Match 3 of 10, on 2 pages", or Not found. The label is
// cleared when there is no search.
void TReportPreview::showFound() {
    if (!m_search) {
        lblFound->clear();
        return;
    }
    const int count = m_search->matchCount();
    if (count == 0) {
        lblFound->setText(QStringLiteral("Not found"));
        return;
    }
    const int pages = m_matchPages;
    lblFound->setText(QStringLiteral("Match %1 of %2, on %3 %4")
                          .arg(m_currentMatch + 1)
                          .arg(count)
                          .arg(pages)
                          .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
}

void TReportPreview::showPage(int page) {
    // The blocker stops edtPage's valueChanged from calling setCurrentPage, which would snap a
    // freely scrolled view back to the page's top.
    const QSignalBlocker block(edtPage);
    edtPage->setValue(page);
    m_thumbnails->setCurrentPage(page);
    const int count = m_view->pageCount();
    actFirst->setEnabled(page > 1);
    actPrevious->setEnabled(page > 1);
    actNext->setEnabled(page < count);
    actLast->setEnabled(page < count);
}

// The text shows the applied factor rounded to a whole percent. Zoom in and out are disabled at
// the view's bounds.
void TReportPreview::showZoom(double factor) {
    cbbZoom->setEditText(QStringLiteral("%1%").arg(std::lround(factor * 100)));
    actZoomIn->setEnabled(factor < TReportPageView::maxZoom);
    actZoomOut->setEnabled(factor > TReportPageView::minZoom);
}

// Maps the combo index via ZoomItem: 0 and 1 are the fit modes, and any later index picks from
// zoomPercents, so index 3 gives 0.5.
void TReportPreview::zoomChosen(int index) {
    if (index == FitWidthItem) {
        m_view->setZoomMode(TReportPageView::ZoomMode::FitWidth);
    } else if (index == WholePageItem) {
        m_view->setZoomMode(TReportPageView::ZoomMode::WholePage);
    } else if (index >= FirstPercentItem) {
        m_view->setZoomFactor(zoomPercents[index - FirstPercentItem] / 100.0);
    }
    showZoom(m_view->zoomFactor());
}

// An empty function leaves the real print dialog in use. The same holds for the two setters below.
void TReportPreview::setPrintDialog(std::function<bool(QPrinter&)> dialog) {
    m_printDialog = std::move(dialog);
}

void TReportPreview::setSaveDialog(std::function<QString()> dialog) {
    m_saveDialog = std::move(dialog);
}

void TReportPreview::setErrorHandler(std::function<void(const QString&)> handler) {
    m_error = std::move(handler);
}

// The printer paints the whole page, including the report's margins, with its layout taken from
// the report's setup.
QPrinter& TReportPreview::printer() {
    if (!m_printer) {
        // Made on first use: finding the system's printers can take a moment.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The report's own margins are part of the page it paints.
        m_printer->setFullPage(true);
        m_printer->setPageLayout(reportPageLayout(m_report.pageSetup()));
        m_printer->setDocName(QStringLiteral("Data"));
    }
    return *m_printer;
}

// The handler set by setErrorHandler takes precedence over the system error box.
void TReportPreview::fail(const QString& text) {
    if (m_error) {
        m_error(text);
    } else {
        showSystemError(this, text);
    }
}

// Our own dialog rather than the platform's: that one offers settings the report does
// not follow (a right margin, scaling) and refuses printers that are not the system's own
// (a PDF file) with a warning.
void TReportPreview::pageSetup() {
    TReportPageSetup dialog(m_report.pageSetup(), this);
    if (dialog.exec() == QDialog::Accepted) {
        applyPageSetup(dialog.setup());
    }
}

// When the report refuses the setup, nothing here changes and false is returned. The order
// matters: the page box's range is set with signals blocked, so the clamp does not scroll the
// view. The view and thumbnails are laid out again before showPage reads the view's possibly
// clamped page.
bool TReportPreview::applyPageSetup(const ReportPageSetup& setup) {
    if (!m_report.setPageSetup(setup)) {
        return false;
    }
    if (m_printer) {
        m_printer->setPageLayout(reportPageLayout(setup));
    }
    const int count = m_report.pageCount();
    {
        const QSignalBlocker block(edtPage);
        edtPage->setRange(1, std::max(1, count));
    }
    lblPageCount->setText(QStringLiteral(" of %1 ").arg(count));
    m_view->reportLaidOut();
    m_thumbnails->reportLaidOut();
    showPage(m_view->currentPage());
    if (m_search) {
        m_matchPages = m_search->pageCount(m_report); // the matches lie on other pages now
    }
    showFound();
    return true;
}

namespace {

// A 0.1 mm tolerance, as in the page setup dialog, so sizes that differ only by conversion between
// layouts count as the same.
bool sameSetup(const ReportPageSetup& a, const ReportPageSetup& b) {
    const auto near = [](double x, double y) { return std::abs(x - y) < 0.1; };
    return near(a.paperWidth, b.paperWidth) && near(a.paperHeight, b.paperHeight) &&
           a.landscape == b.landscape && near(a.marginLeft, b.marginLeft) &&
           near(a.marginTop, b.marginTop) && near(a.marginBottom, b.marginBottom);
}

} // namespace

// Offers a page range of 1 to the page count and the current page as choices.
bool TReportPreview::runPrintDialog(QPrinter& target) {
    if (m_printDialog) {
        return m_printDialog(target);
    }
    QPrintDialog dialog(&target, this);
    dialog.setMinMax(1, m_report.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    return dialog.exec() == QDialog::Accepted;
}

void TReportPreview::printReport() {
    QPrinter& target = printer();
    // The layout and range are reset for each print, so the previous run's page choice is not
    // offered again.
    target.setPageLayout(reportPageLayout(m_report.pageSetup()));
    target.setFromTo(0, 0);
    target.setPrintRange(QPrinter::AllPages);
    if (!runPrintDialog(target)) {
        return;
    }
    // The print dialog may have changed the paper or its orientation (the printer's own
    // paper, its properties): the report is laid out on it, and the preview shows it.
    ReportPageSetup chosen = reportPageSetupFor(target.pageLayout(), m_report.pageSetup());
    // The left margin is cut to what the chosen paper allows (never below 0) before the setup is
    // compared and applied.
    chosen.marginLeft = std::min(chosen.marginLeft, std::max(0.0, chosen.maxMarginLeft()));
    if (!sameSetup(chosen, m_report.pageSetup()) && !applyPageSetup(chosen)) {
        fail(QStringLiteral("The report is %1 mm wide and does not fit on %2 paper %3. "
                            "Choose a larger paper or Landscape.")
                 .arg(reportlayout::bandWidth)
                 .arg(target.pageLayout().pageSize().name(), chosen.landscape
                                                                 ? QStringLiteral("in landscape")
                                                                 : QStringLiteral("upright")));
        return;
    }
    target.setPageLayout(reportPageLayout(m_report.pageSetup()));
    int first = 1;
    int last = m_report.pageCount();
    // A range with a from-page uses it, and the last page is at least the first, so "5 to 3"
    // prints page 5 only. Current page prints the page shown in the view.
    if (target.printRange() == QPrinter::PageRange && target.fromPage() > 0) {
        first = target.fromPage();
        last = std::max(first, target.toPage());
    } else if (target.printRange() == QPrinter::CurrentPage) {
        first = last = m_view->currentPage();
    }
    QPainter painter;
    if (!painter.begin(&target)) {
        fail(QStringLiteral("The printer could not be started."));
        return;
    }
    // A printer that makes copies itself gets the pages once; for any other (a PDF
    // file) the pages are painted once per copy, in the order asked.
    const ReportPrintRun run{first, std::min(last, m_report.pageCount()),
                             target.supportsMultipleCopies() ? 1 : std::max(1, target.copyCount()),
                             target.collateCopies()};
    RunProgress progress(QStringLiteral("Printing…"), run.sheetCount(), this);
    // A false result (cancelled or failed) aborts the job. The painter is ended either way.
    if (!streamRecordReport(m_report, target, painter, run, progress.callback())) {
        target.abort();
    }
    painter.end();
}

// An empty string means nothing was chosen.
QString TReportPreview::runSaveDialog() {
    if (m_saveDialog) {
        return m_saveDialog();
    }
    QFileDialog dialog(this, QStringLiteral("Export PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void TReportPreview::exportPdf() {
    const QString fileName = runSaveDialog();
    if (fileName.isEmpty()) {
        return;
    }
    RunProgress progress(QStringLiteral("Exporting PDF…"), m_report.pageCount(), this);
    const ReportExportResult result =
        exportRecordReportPdf(m_report, fileName, progress.callback());
    // Cancelling is silent. Only a failure reports the file, in the platform's separators, and the
    // error.
    if (!result.ok && !result.cancelled) {
        fail(QStringLiteral("Could not export the report to %1: %2")
                 .arg(QDir::toNativeSeparators(fileName), result.error));
    }
}
