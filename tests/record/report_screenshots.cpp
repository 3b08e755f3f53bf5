// Pictures of the print preview on a real screen (not a test: run it by hand under
// xvfb-run with a window manager): a report of 10^5 rows in landscape beside the PDF
// printed from it, the page setup window, the find box with its match marked and the
// page list, and the page at 64 %.
//   velor-report-shots OUTDIR
#include "RecordReport.h"
#include "ReportRows.h"
#include "TReportPageSetup.h"
#include "TReportPageView.h"
#include "TReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void shoot(const QDir& dir, const char* name) {
    const QString file = dir.filePath(QString::fromLatin1(name));
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    RecordTable table;
    fillReportRows(table, 100000);
    const RecordReport report(table, QLocale::system(), QDateTime::currentDateTime());
    TReportPreview preview(report);
    preview.setWindowState(Qt::WindowMaximized);
    preview.show();
    wait(800);

    // The page setup window, chosen as a user would: landscape, 20 mm left.
    QTimer::singleShot(600, &preview, [&dir] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* setup = qobject_cast<TReportPageSetup*>(w); setup && setup->isVisible()) {
                setup->rbLandscape->setChecked(true);
                setup->edtMarginLeft->setValue(20);
                wait(300);
                shoot(dir, "report-pagesetup.png");
                setup->accept();
            }
        }
    });
    preview.actPageSetup->trigger();
    preview.pages()->setZoomMode(TReportPageView::ZoomMode::WholePage);
    preview.pages()->setCurrentPage(2);
    wait(500);
    shoot(dir, "report-landscape.png");

    // The same report printed to a PDF file, pages 1 and 2.
    const QString pdf = dir.filePath(QStringLiteral("report-landscape.pdf"));
    preview.setPrintDialog([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(1, 2);
        return true;
    });
    preview.actPrint->trigger();
    std::printf("%s\n", qPrintable(pdf));

    // Find on the 10^5 rows, the match marked and the pages with matches framed.
    preview.applyPageSetup(ReportPageSetup{});
    preview.pages()->setZoomFactor(1.0);
    preview.edtFind->setText(QStringLiteral("v4321"));
    preview.findNext();
    preview.findNext();
    wait(500);
    shoot(dir, "report-find.png");

    preview.pages()->setZoomFactor(0.64);
    preview.pages()->setCurrentPage(1);
    wait(500);
    shoot(dir, "report-zoom64.png");
    return 0;
}
