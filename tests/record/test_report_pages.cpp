// What the preview shows is what prints: the page setup window's paper, orientation and
// margins lay out the preview and the printed pages alike, a paper chosen in the print
// dialog comes back into the preview, copies are printed where the printer does not make
// them, and the text keeps clear of its cells' frames at any zoom.
#include "PreviewFixture.h"
#include "TReportPageSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>

namespace {

// Qt's warnings while a test step runs.
class WarningLog {
public:
    WarningLog() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_lines << text; });
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

struct SetupDialogCase {
    const char* what;
    int paper; // the item of cbbPaper: A4, Letter, Legal, A3
    bool landscape;
    double left, top, bottom;
    int firstRows;
    const char* pdfSize; // as pdfinfo says it
};

void PrintTo(const SetupDialogCase& c, std::ostream* os) {
    *os << c.what;
}

class PreviewSetup : public PreviewTest, public ::testing::WithParamInterface<SetupDialogCase> {
protected:
    // Prints every page to a PDF file through the print dialog's seam.
    QString printToPdf(const QString& name) {
        const QString file = dir.filePath(name);
        preview->setPrintDialog([file](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        preview->actPrint->trigger();
        return file;
    }
    // The preview's first page as shown, whole, and the millimetres per pixel it is drawn at.
    QImage shownPage(double* mmPerPx) {
        view().setZoomMode(TReportPageView::ZoomMode::WholePage);
        view().setCurrentPage(1);
        const QImage shot =
            view().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect page = view().pageRect(1);
        *mmPerPx = preview->report().pageSetup().width() / page.width();
        return shot.copy(page);
    }

    QTemporaryDir dir;
};

// The page setup window changes the report's paper, orientation and margins; the preview
// shows the pages as laid out on it and the printer gets the same pages, ink where the
// preview shows ink; no warning from Qt's own page setup dialog.
TEST_P(PreviewSetup, PageSetupLaysOutThePreviewAndThePrintAlike) {
    const SetupDialogCase& c = GetParam();
    open(100);
    const WarningLog warnings;
    onNextModal<TReportPageSetup>([&c](TReportPageSetup& dialog) {
        dialog.cbbPaper->setCurrentIndex(c.paper);
        (c.landscape ? dialog.rbLandscape : dialog.rbPortrait)->setChecked(true);
        dialog.edtMarginLeft->setValue(c.left);
        dialog.edtMarginTop->setValue(c.top);
        dialog.edtMarginBottom->setValue(c.bottom);
        QTest::mouseClick(dialog.buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    preview->actPageSetup->trigger();
    for (const QString& line : warnings.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("QPageSetupDialog"))) << line.toStdString();
    }
    const ReportPageSetup setup = preview->report().pageSetup();
    EXPECT_EQ(setup.landscape, c.landscape);
    EXPECT_DOUBLE_EQ(setup.marginLeft, c.left);
    EXPECT_EQ(setup.firstPageRows(), c.firstRows);
    const int pages = preview->report().pageCount();
    EXPECT_EQ(preview->lblPageCount->text().trimmed(), QStringLiteral("of %1").arg(pages));
    EXPECT_EQ(preview->edtPage->maximum(), pages);
    // The preview's paper has the chosen shape.
    const QRect shown = view().pageRect(1);
    EXPECT_NEAR(double(shown.width()) / shown.height(), setup.width() / setup.height(), 0.01);

    double mmPerPx = 0;
    const QImage page = shownPage(&mmPerPx);
    const QString file = printToPdf(QStringLiteral("printed.pdf"));
    EXPECT_TRUE(errors.isEmpty());
    const PdfInfo info = pdfInfo(file);
    EXPECT_EQ(info.pages, pages);
    EXPECT_EQ(info.pageSize, QString::fromLatin1(c.pdfSize));
    const QStringList lines = pdfPageLines(file, 1);
    EXPECT_EQ(lines.size(), 4 + c.firstRows); // title, date, column titles, rows, footer
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("1/%1").arg(pages));

    // The ink of the first page, in millimetres from the paper's corner, shown and printed.
    const int dpi = 72;
    const QImage printed = pdfPageImage(file, 1, dpi);
    ASSERT_FALSE(printed.isNull());
    EXPECT_NEAR(printed.width() * 25.4 / dpi, setup.width(), 1.0);
    EXPECT_NEAR(printed.height() * 25.4 / dpi, setup.height(), 1.0);
    const QRect shownInk = inkBox(page);
    const QRect printedInk = inkBox(printed);
    ASSERT_FALSE(shownInk.isEmpty());
    ASSERT_FALSE(printedInk.isEmpty());
    const double mmPerDot = 25.4 / dpi;
    EXPECT_NEAR(shownInk.left() * mmPerPx, printedInk.left() * mmPerDot, 1.0);
    EXPECT_NEAR(shownInk.top() * mmPerPx, printedInk.top() * mmPerDot, 1.0);
    EXPECT_NEAR(shownInk.right() * mmPerPx, printedInk.right() * mmPerDot, 1.0);
    EXPECT_NEAR(shownInk.bottom() * mmPerPx, printedInk.bottom() * mmPerDot, 1.0);
    // The bands at the left margin, 200 mm wide.
    EXPECT_NEAR(printedInk.left() * mmPerDot, c.left + 1, 0.8);
    EXPECT_NEAR(printedInk.right() * mmPerDot, c.left + 200, 0.8);
}

INSTANTIATE_TEST_SUITE_P(
    Report, PreviewSetup,
    ::testing::Values(SetupDialogCase{"A4Landscape", 0, true, 20, 10, 10, 26, "842 x 595 pts (A4)"},
                      SetupDialogCase{"A4Margins", 0, false, 0, 30, 20, 36, "595 x 842 pts (A4)"},
                      SetupDialogCase{"LetterLandscape", 1, true, 40, 10, 10, 27,
                                      "792 x 612 pts (letter)"}),
    [](const ::testing::TestParamInfo<SetupDialogCase>& p) { return p.param.what; });

// The window offers only settings that fit: the left margin stops where the bands reach
// the paper's right edge, and OK says how many rows the pages then hold.
TEST_F(PreviewTest, PageSetupHoldsTheMarginsToThePaper) {
    open(10);
    bool seen = false;
    onNextModal<TReportPageSetup>([&seen](TReportPageSetup& dialog) {
        seen = true;
        EXPECT_EQ(dialog.cbbPaper->currentIndex(), 0);
        EXPECT_TRUE(dialog.rbPortrait->isChecked());
        EXPECT_DOUBLE_EQ(dialog.edtMarginLeft->maximum(), 10);
        EXPECT_EQ(dialog.lblRows->text(), "Rows per page: 41 on the first, 44 on each further");
        dialog.rbLandscape->setChecked(true);
        EXPECT_DOUBLE_EQ(dialog.edtMarginLeft->maximum(), 97);
        EXPECT_EQ(dialog.lblRows->text(), "Rows per page: 26 on the first, 29 on each further");
        dialog.edtMarginLeft->setValue(300);
        EXPECT_DOUBLE_EQ(dialog.edtMarginLeft->value(), 97);
        dialog.edtMarginTop->setValue(500);
        EXPECT_TRUE(dialog.setup().fits());
        EXPECT_EQ(dialog.setup().firstPageRows(), 1);
        dialog.reject();
    });
    preview->actPageSetup->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(preview->report().pageSetup(), ReportPageSetup{}); // cancelled: as it was
}

// A paper or orientation chosen in the print dialog is what the report is laid out on,
// printed and shown; a paper narrower than the bands is refused before anything prints.
TEST_F(PreviewTest, ThePrintDialogsPaperComesBackIntoThePreview) {
    open(100);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("turned.pdf"));
    preview->setPrintDialog([&file](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    preview->actPrint->trigger();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(preview->report().pageSetup().landscape);
    EXPECT_GT(view().pageRect(1).width(), view().pageRect(1).height());
    EXPECT_EQ(preview->report().pageCount(), 4); // 26 + 29 + 29 + 16
    EXPECT_EQ(preview->lblPageCount->text().trimmed(), "of 4");
    EXPECT_EQ(pdfInfo(file).pageSize, "842 x 595 pts (A4)");
    EXPECT_EQ(pdfInfo(file).pages, 4);

    const QString narrow = dir.filePath(QStringLiteral("a5.pdf"));
    preview->setPrintDialog([&narrow](QPrinter& printer) {
        printer.setOutputFileName(narrow);
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    });
    preview->actPrint->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], "The report is 200 mm wide and does not fit on A5 paper upright. "
                         "Choose a larger paper or Landscape.");
    EXPECT_FALSE(QFile::exists(narrow));
    EXPECT_TRUE(preview->report().pageSetup().landscape); // the preview as it was
}

struct CopiesCase {
    bool collate;
    QStringList footers;
};

class PreviewCopies : public PreviewTest, public ::testing::WithParamInterface<CopiesCase> {};

// A PDF file makes no copies itself: the pages are painted once per copy, collated or
// page by page as asked. Chosen in the real print dialog.
TEST_P(PreviewCopies, CopiesArePaintedWhereThePrinterMakesNone) {
    const CopiesCase& c = GetParam();
    open(60); // 2 pages
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("copies.pdf"));
    preview->printer().setOutputFormat(QPrinter::PdfFormat);
    preview->printer().setOutputFileName(file);
    bool dialogSeen = false;
    onNextModal<QPrintDialog>([&](QPrintDialog& dialog) {
        dialogSeen = true;
        auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
        auto* collate = dialog.findChild<QCheckBox*>(QStringLiteral("collate"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        if (copies == nullptr || collate == nullptr || name == nullptr) {
            ADD_FAILURE() << "the print dialog's copies, collate or file name not found";
            dialog.reject();
            return;
        }
        name->setText(file);
        copies->setValue(2);
        collate->setChecked(c.collate);
        dialog.accept();
    });
    preview->actPrint->trigger();
    ASSERT_TRUE(dialogSeen);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(pdfInfo(file).pages, 4);
    QStringList footers;
    for (int page = 1; page <= 4; ++page) {
        const QStringList lines = pdfPageLines(file, page);
        footers << lines.value(lines.size() - 1);
    }
    EXPECT_EQ(footers, c.footers);
}

INSTANTIATE_TEST_SUITE_P(Report, PreviewCopies,
                         ::testing::Values(CopiesCase{true, {"1/2", "2/2", "1/2", "2/2"}},
                                           CopiesCase{false, {"1/2", "1/2", "2/2", "2/2"}}),
                         [](const ::testing::TestParamInfo<CopiesCase>& p) {
                             return p.param.collate ? "Collated" : "PageByPage";
                         });

// The widest text of a data line, a full date and time, keeps a gap to both sides of its
// cell's frame at the zooms a user picks, 64 % among them.
TEST_F(PreviewTest, TheTimeKeepsClearOfItsCellsFrameAtAnyZoom) {
    open(40);
    for (const double zoom : {0.5, 0.64, 0.75, 1.0, 1.25}) {
        SCOPED_TRACE(zoom);
        view().setZoomFactor(zoom);
        view().setCurrentPage(1);
        const QImage shot =
            view().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int checked = 0;
        for (int row = 0; row < 40; ++row) {
            const QRect cell = view().cellRect(row, aTime);
            if (!shot.rect().contains(cell.adjusted(-2, -2, 2, 2))) {
                continue;
            }
            ++checked;
            // Columns with ink between the frame's top and bottom lines.
            auto inked = [&](int x) {
                for (int y = cell.top() + 3; y <= cell.bottom() - 3; ++y) {
                    if (qGray(shot.pixel(x, y)) < 110) {
                        return true;
                    }
                }
                return false;
            };
            // From each frame line inwards: the line, then at least one clear column.
            int fromLeft = cell.left() - 2;
            while (fromLeft < cell.right() && !inked(fromLeft)) {
                ++fromLeft;
            }
            int leftRun = 0;
            while (inked(fromLeft + leftRun)) {
                ++leftRun;
            }
            int fromRight = cell.right() + 2;
            while (fromRight > cell.left() && !inked(fromRight)) {
                --fromRight;
            }
            int rightRun = 0;
            while (inked(fromRight - rightRun)) {
                ++rightRun;
            }
            EXPECT_LE(leftRun, 3) << "row " << row << ": the text touches the left frame";
            EXPECT_LE(rightRun, 3) << "row " << row << ": the text touches the right frame";
        }
        EXPECT_GT(checked, 5);
    }
}

} // namespace
