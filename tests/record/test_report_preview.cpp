// The print preview offscreen: it draws only the pages in view, however long the report;
// its navigation and zoom; printing and exporting through its dialogs' seams.
#include "PreviewFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

TEST_F(PreviewTest, AMillionRowsOpenAtOnceAndOnlyPagesInViewArePainted) {
    open(1000000);
    EXPECT_EQ(view().pageCount(), 22728);
    EXPECT_EQ(preview->lblPageCount->text().trimmed(), "of 22728");
    EXPECT_DOUBLE_EQ(view().zoomFactor(), 1.0);
    EXPECT_EQ(view().currentPage(), 1);
    // At 100 % a page is taller than the view: one page, perhaps the start of a second.
    EXPECT_GE(paintNow(), 1);
    EXPECT_LE(view().pagesPainted(), 4);
    preview->actLast->trigger();
    EXPECT_EQ(view().currentPage(), 22728);
    EXPECT_EQ(preview->edtPage->value(), 22728);
    EXPECT_FALSE(preview->actNext->isEnabled());
    EXPECT_TRUE(preview->actPrevious->isEnabled());
    EXPECT_LE(paintNow(), 2);
    EXPECT_TRUE(view().pageRect(22728).intersects(view().viewport()->rect()));
    // Whole pages at the smallest zoom: still only what fits on the screen.
    view().setZoomFactor(TReportPageView::minZoom);
    EXPECT_LE(paintNow(), view().viewport()->height() / view().pageRect(1).height() + 2);
}

TEST_F(PreviewTest, NavigationMovesThePageIntoViewAndFollowsScrolling) {
    open(86);
    EXPECT_FALSE(preview->actFirst->isEnabled());
    EXPECT_FALSE(preview->actPrevious->isEnabled());
    preview->actNext->trigger();
    EXPECT_EQ(view().currentPage(), 2);
    EXPECT_EQ(view().pageRect(2).top(), 12 - 0); // the page's top at the desk's margin
    preview->actNext->trigger();
    preview->actNext->trigger(); // past the end stays on the last
    EXPECT_EQ(view().currentPage(), 3);
    preview->edtPage->setValue(1);
    EXPECT_EQ(view().currentPage(), 1);
    preview->actPrevious->trigger();
    EXPECT_EQ(view().currentPage(), 1);
    // Scrolling by hand makes the page at the top current.
    view().verticalScrollBar()->setValue(view().pageRect(2).top() + 100 +
                                         view().verticalScrollBar()->value());
    EXPECT_EQ(view().currentPage(), 2);
    EXPECT_EQ(preview->edtPage->value(), 2);
}

TEST_F(PreviewTest, ZoomModesFitThePageToTheView) {
    open(42);
    const QSize viewSize = view().viewport()->size();
    preview->cbbZoom->setCurrentIndex(1);
    emit preview->cbbZoom->activated(1); // whole page
    EXPECT_LE(view().pageRect(1).height(), viewSize.height());
    EXPECT_GE(view().pageRect(1).height(), viewSize.height() - 30);
    emit preview->cbbZoom->activated(0); // fit width
    EXPECT_NEAR(view().pageRect(1).width(), viewSize.width() - 24, 2);
    view().setZoomFactor(1.0);
    const int width = view().pageRect(1).width();
    preview->actZoomIn->trigger();
    EXPECT_NEAR(view().pageRect(1).width(), width * 1.25, 2);
    EXPECT_EQ(preview->cbbZoom->currentText(), "125%");
    preview->actZoomOut->trigger();
    preview->actZoomOut->trigger();
    EXPECT_EQ(preview->cbbZoom->currentText(), "80%");
    // Zooming keeps the current page in view.
    preview->actLast->trigger();
    for (QAction* zoom : {preview->actZoomIn, preview->actZoomOut, preview->actZoomOut}) {
        zoom->trigger();
        EXPECT_EQ(view().currentPage(), 2);
        EXPECT_TRUE(view().pageRect(2).contains(view().viewport()->rect().center()));
    }
    view().setZoomFactor(100);
    EXPECT_DOUBLE_EQ(view().zoomFactor(), TReportPageView::maxZoom);
    EXPECT_FALSE(preview->actZoomIn->isEnabled());
}

TEST_F(PreviewTest, PrintStreamsTheChosenPagesToThePrinter) {
    open(200); // 5 pages
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    preview->setPrintDialog([&file](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    preview->actPrint->trigger();
    EXPECT_TRUE(errors.isEmpty());
    const PdfInfo info = pdfInfo(file);
    EXPECT_EQ(info.pages, 2);
    EXPECT_EQ(info.pageSize, QStringLiteral("595 x 842 pts (A4)"));
    const QStringList lines = pdfPageLines(file, 2);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "3/5");
    EXPECT_EQ(words(lines[1]).value(0), "86");
    // The dialog cancelled: nothing printed.
    QFile::remove(file);
    preview->setPrintDialog([](QPrinter&) { return false; });
    preview->actPrint->trigger();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PreviewTest, ExportPdfWritesTheChosenFileOrSaysWhyNot) {
    open(42);
    QTemporaryDir dir;
    QString chosen = dir.filePath(QStringLiteral("report.pdf"));
    preview->setSaveDialog([&chosen] { return chosen; });
    preview->actExportPdf->trigger();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(pdfInfo(chosen).pages, 2);
    chosen = dir.filePath(QStringLiteral("gone/report.pdf"));
    preview->actExportPdf->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Could not export the report to ")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("report.pdf")));
    chosen.clear(); // the dialog cancelled
    preview->actExportPdf->trigger();
    EXPECT_EQ(errors.size(), 1);
}

// A long export shows its progress with Cancel; cancelling leaves no file behind.
TEST_F(PreviewTest, CancellingALongExportLeavesNoFile) {
    open(100000); // 2273 pages: seconds of work
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("long.pdf"));
    preview->setSaveDialog([&chosen] { return chosen; });
    bool progressShown = false;
    auto* poll = new QTimer(preview.get());
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [&progressShown, poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(w);
            if (progress != nullptr && progress->isVisible() && progress->value() > 0) {
                progressShown = true;
                poll->stop();
                progress->cancel();
            }
        }
    });
    poll->start();
    preview->actExportPdf->trigger();
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(errors.isEmpty()); // a cancel is no failure
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
