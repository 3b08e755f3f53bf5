/*
 * Saves the chart as a picture in a format chosen from the file name's extension. BMP and PNG are
 * written from the raster image the chart renders. SVG and PDF are drawn through QCustomPlot's
 * painter into a vector device, after the plot is synced to the chart's current state.
 */
#include "ChartPicture.h"

#include "ChartView.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>
#include <QSvgGenerator>

ChartPictureFormat chartPictureFormatFor(const QString& fileName) {
    // The comparison ignores case, so "CHART.PNG" is PNG; a name with no suffix or an unlisted one
    // is saved as a bitmap.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png")) {
        return ChartPictureFormat::Png;
    }
    if (suffix == QLatin1String("svg")) {
        return ChartPictureFormat::Svg;
    }
    if (suffix == QLatin1String("pdf")) {
        return ChartPictureFormat::Pdf;
    }
    return ChartPictureFormat::Bmp;
}

// The filters are listed in the same order as the enum's values.
QStringList chartPictureFilters() {
    return {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("PNG pictures (*.png)"),
            QStringLiteral("SVG drawings (*.svg)"), QStringLiteral("PDF documents (*.pdf)")};
}

namespace {

// The chart drawn by QCustomPlot into a vector device, one device unit per pixel.
bool drawVector(ChartView& chart, QPaintDevice* device) {
    // Brings the plot's ranges and points up to date before anything is drawn.
    chart.syncPlot();
    QCPPainter painter;
    // If the device cannot be opened, nothing is drawn and the call fails.
    if (!painter.begin(device)) {
        return false;
    }
    // Both flags are set: vector output, with no pixmap caching of plot parts.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    chart.toPainter(&painter, chart.width(), chart.height());
    // The result is whether the painter closed the device successfully.
    return painter.end();
}

} // namespace

bool writeChartPicture(ChartView& chart, QIODevice* device, ChartPictureFormat format) {
    switch (format) {
    case ChartPictureFormat::Bmp:
        return chart.renderImage().save(device, "BMP");
    case ChartPictureFormat::Png:
        return chart.renderImage().save(device, "PNG");
    case ChartPictureFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(device);
        svg.setSize(chart.size());
        svg.setViewBox(QRect(QPoint(0, 0), chart.size()));
        svg.setResolution(96);
        svg.setTitle(QStringLiteral("Chart"));
        return drawVector(chart, &svg);
    }
    case ChartPictureFormat::Pdf: {
        // One page the size of the chart: a pixel is a point.
        QPdfWriter pdf(device);
        // At 72 dpi one device unit equals one point, which matches a page sized in points.
        pdf.setResolution(72);
        pdf.setPageSize(
            QPageSize(QSizeF(chart.size()), QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QStringLiteral("Chart"));
        pdf.setCreator(QStringLiteral("VELOR"));
        return drawVector(chart, &pdf);
    }
    }
    // Reached only by a value outside the four listed formats.
    return false;
}
