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

QFont reportFont(double pointSize, double pxPerMm, const QPaintDevice* device) {
    QFont font;
    // Where Arial is missing, a face with its metrics keeps every text in its cell.
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setStyleHint(QFont::SansSerif);
    // The painter turns points into pixels at the device's resolution; the paper may be
    // drawn at another scale (a zoomed preview), which the size makes up for.
    const double devicePxPerMm = (device != nullptr ? device->logicalDpiY() : 96) / 25.4;
    font.setPointSizeF(pointSize * pxPerMm / devicePxPerMm);
    return font;
}

QRectF toDevice(const QRectF& mm, const QRectF& paper, double pxPerMm) {
    return QRectF(paper.left() + mm.left() * pxPerMm, paper.top() + mm.top() * pxPerMm,
                  mm.width() * pxPerMm, mm.height() * pxPerMm);
}

} // namespace

void paintRecordReportPage(QPainter& painter, const RecordReport& report, int page,
                           const QRectF& paper) {
    const double pxPerMm = paper.width() / rl::paperWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // At least one device pixel, so that the frames never vanish in a small preview.
    QPen framePen(Qt::black, std::max(rl::frameWidth * pxPerMm, 1.0));
    framePen.setJoinStyle(Qt::MiterJoin);
    const QFont textFont = reportFont(rl::textPointSize, pxPerMm, painter.device());
    const QFont titleFont = reportFont(rl::titlePointSize, pxPerMm, painter.device());
    const double padX = rl::cellPadding * pxPerMm;
    const double padY = rl::frameWidth * pxPerMm;

    painter.setBrush(Qt::NoBrush);
    for (const ReportText& item : report.pageItems(page)) {
        const QRectF box = toDevice(item.rect, paper, pxPerMm);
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

QRectF reportPaperRect(const QPagedPaintDevice& device) {
    const QPageLayout layout = device.pageLayout();
    const int dpi = device.logicalDpiX();
    const QRectF full = layout.fullRectPixels(dpi);
    const QRectF paint = layout.paintRectPixels(dpi);
    // The painter's origin is the paintable area's corner; the paper starts above and
    // left of it by the margins.
    const double scale =
        std::min({full.width() / rl::paperWidth, full.height() / rl::paperHeight, dpi / 25.4});
    return QRectF(full.left() - paint.left(), full.top() - paint.top(), rl::paperWidth * scale,
                  rl::paperHeight * scale);
}

bool streamRecordReport(const RecordReport& report, QPagedPaintDevice& device, QPainter& painter,
                        int first, int last, const ReportProgress& progress) {
    first = std::max(first, 1);
    last = std::min(last, report.pageCount());
    const QRectF paper = reportPaperRect(device);
    const int total = last - first + 1;
    for (int page = first; page <= last; ++page) {
        if (progress && !progress(page - first, total)) {
            return false;
        }
        if (page != first) {
            device.newPage();
        }
        paintRecordReportPage(painter, report, page, paper);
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
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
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
