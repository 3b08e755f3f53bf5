#include "RecordReportPainter.h"

#include "RecordReport.h"

#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace rl = reportlayout;

namespace {

// Resolution of the PDF files: positions are written as numbers, so this only sets how
// finely they are rounded.
constexpr int pdfResolution = 600;

// Text is laid out at this many pixels per millimetre (600 dpi) on every device and the
// result scaled to the device: a font at a screen's few pixels per millimetre has its
// glyph widths rounded to whole pixels, a line of digits grows by several per cent and
// runs into its cell's frame. Laid out finely, the text keeps its printed width at any
// zoom.
constexpr double layoutPxPerMm = 600 / 25.4;

QFont reportFont(double pointSize, const QPaintDevice* device) {
    QFont font;
    // Where Arial is missing, a face with its metrics keeps every text in its cell.
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    // The painter turns points into pixels at the device's resolution; the page is drawn
    // at the layout scale, which the size makes up for.
    const double devicePxPerMm = (device != nullptr ? device->logicalDpiY() : 96) / 25.4;
    font.setPointSizeF(pointSize * layoutPxPerMm / devicePxPerMm);
    return font;
}

QRectF atLayoutScale(const QRectF& mm) {
    return QRectF(mm.left() * layoutPxPerMm, mm.top() * layoutPxPerMm, mm.width() * layoutPxPerMm,
                  mm.height() * layoutPxPerMm);
}

} // namespace

void paintRecordReportPage(QPainter& painter, const RecordReport& report, int page,
                           const QRectF& paper) {
    const double pxPerMm = paper.width() / report.pageSetup().width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(paper.topLeft());
    painter.scale(pxPerMm / layoutPxPerMm, pxPerMm / layoutPxPerMm);
    // At least one device pixel, so that the frames never vanish in a small preview.
    QPen framePen(Qt::black, std::max(rl::frameWidth * pxPerMm, 1.0) * layoutPxPerMm / pxPerMm);
    framePen.setJoinStyle(Qt::MiterJoin);
    const QFont textFont = reportFont(rl::textPointSize, painter.device());
    const QFont titleFont = reportFont(rl::titlePointSize, painter.device());
    const double padX = rl::cellPadding * layoutPxPerMm;
    const double padY = rl::frameWidth * layoutPxPerMm;

    painter.setBrush(Qt::NoBrush);
    for (const ReportText& item : report.pageItems(page)) {
        const QRectF box = atLayoutScale(item.rect);
        if (item.framed) {
            painter.setPen(framePen);
            painter.drawRect(box);
        }
        if (item.text.isEmpty()) {
            continue;
        }
        painter.setPen(Qt::black);
        painter.setFont(item.pointSize == rl::titlePointSize ? titleFont : textFont);
        QRectF textBox = item.framed ? box.adjusted(padX, padY, -padX, -padY) : box;
        Qt::Alignment alignment = item.alignment;
        int flags = Qt::TextSingleLine;
        // A free text wider than its box (a long date format) grows to the left rather
        // than into the item on its right, drawn whole (a text rectangle clips).
        if (!item.framed && (alignment & Qt::AlignLeft) &&
            painter.fontMetrics().horizontalAdvance(item.text) > textBox.width()) {
            alignment = (alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
            textBox.setRight(textBox.right() - 2 * padX);
            flags |= Qt::TextDontClip;
        }
        painter.drawText(textBox, static_cast<int>(alignment) | flags, item.text);
    }
    painter.restore();
}

QPageLayout reportPageLayout(const ReportPageSetup& setup) {
    const QPageSize size(QSizeF(setup.paperWidth, setup.paperHeight), QPageSize::Millimeter,
                         QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

ReportPageSetup reportPageSetupFor(const QPageLayout& layout, ReportPageSetup margins) {
    const QSizeF upright = layout.pageSize().size(QPageSize::Millimeter);
    margins.paperWidth = std::min(upright.width(), upright.height());
    margins.paperHeight = std::max(upright.width(), upright.height());
    margins.landscape = layout.orientation() == QPageLayout::Landscape;
    return margins;
}

QRectF reportPaperRect(const QPagedPaintDevice& device, const ReportPageSetup& setup) {
    const QPageLayout layout = device.pageLayout();
    const int dpi = device.logicalDpiX();
    const QRectF full = layout.fullRectPixels(dpi);
    const QRectF paint = layout.paintRectPixels(dpi);
    // The painter's origin is the paintable area's corner; the paper starts above and
    // left of it by the margins. A device whose paper is smaller than the report's gets
    // the page scaled down to fit rather than cut off.
    const double scale =
        std::min({full.width() / setup.width(), full.height() / setup.height(), dpi / 25.4});
    return QRectF(full.left() - paint.left(), full.top() - paint.top(), setup.width() * scale,
                  setup.height() * scale);
}

bool streamRecordReport(const RecordReport& report, QPagedPaintDevice& device, QPainter& painter,
                        int first, int last, const ReportProgress& progress) {
    return streamRecordReport(report, device, painter, ReportPrintRun{first, last, 1, true},
                              progress);
}

bool streamRecordReport(const RecordReport& report, QPagedPaintDevice& device, QPainter& painter,
                        ReportPrintRun run, const ReportProgress& progress) {
    run.first = std::max(run.first, 1);
    run.last = std::min(run.last, report.pageCount());
    const QRectF paper = reportPaperRect(device, report.pageSetup());
    const int total = run.sheetCount();
    for (int sheet = 0; sheet < total; ++sheet) {
        if (progress && !progress(sheet, total)) {
            return false;
        }
        if (sheet != 0) {
            device.newPage();
        }
        paintRecordReportPage(painter, report, run.pageAt(sheet), paper);
    }
    return !progress || progress(total, total);
}

ReportExportResult exportRecordReportPdf(const RecordReport& report, const QString& fileName,
                                         const ReportProgress& progress) {
    ReportExportResult result;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    bool complete = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(pdfResolution);
        writer.setPageLayout(reportPageLayout(report.pageSetup()));
        writer.setTitle(QStringLiteral("Data"));
        writer.setCreator(QStringLiteral("VELOR"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            result.error = QStringLiteral("the PDF could not be started");
            file.cancelWriting();
            return result;
        }
        complete = streamRecordReport(report, writer, painter, 1, report.pageCount(), progress);
        painter.end();
    }
    if (!complete) {
        file.cancelWriting(); // the temporary file goes with it
        result.cancelled = true;
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}
