/*
 * Renders a sorting lot as an A4 report, either page by page onto any painter or as a whole PDF
 * file. MmPainter wraps a QPainter so that all layout is given in millimetres on the paper
 * rectangle and scaled to device pixels by one factor, with fonts sized to match that scale. Page
 * 1 paints the setup facts, the bin table and a deviation histogram. Each later page lists a slice
 * of the parts, and every page gets a "page/pages" footer. The PDF export writes through
 * QSaveFile, so the target is replaced only after every page is painted and the file committed.
 */
#include "LotReport.h"

#include "RecordReport.h"
#include "SortFormat.h"
#include "SortingLot.h"

#include <QFont>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace rl = reportlayout;

namespace {

// Only sets how fine the PDF's pixels are; the layout is in millimetres scaled from the paper
// rectangle.
constexpr int pdfResolution = 600;
constexpr double rowHeight = 6.0;
// Both lotReportPageCount and paintParts use this, so changing it changes the page split
// consistently.
constexpr int partsPerPage = rl::laterPageRows;

// Paints in millimetres on the paper.
class MmPainter {
public:
    // The scale comes from the paper width alone and is used for vertical positions too. The frame
    // pen is at least one device pixel wide, so it never disappears at low resolution.
    MmPainter(QPainter& painter, const QRectF& paper)
        : m_p(painter), m_paper(paper), m_pxPerMm(paper.width() / rl::paperWidth) {
        m_frame = QPen(Qt::black, std::max(rl::frameWidth * m_pxPerMm, 1.0));
        // Mitred joins give the cell rectangles square corners.
        m_frame.setJoinStyle(Qt::MiterJoin);
    }

    QRectF toDevice(const QRectF& mm) const {
        return QRectF(m_paper.left() + mm.left() * m_pxPerMm, m_paper.top() + mm.top() * m_pxPerMm,
                      mm.width() * m_pxPerMm, mm.height() * m_pxPerMm);
    }
    QPointF toDevice(double x, double y) const {
        return QPointF(m_paper.left() + x * m_pxPerMm, m_paper.top() + y * m_pxPerMm);
    }
    QFont font(double pointSize, bool bold = false) const {
        QFont f;
        f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("Arimo")});
        f.setStyleHint(QFont::SansSerif);
        // QFont converts points with the device's logical DPI, while the layout uses m_pxPerMm.
        // Dividing by the device's pixels per mm makes text scale with the paper. Example: a 600
        // dpi device (≈23.6 px/mm) with the paper drawn at 11.8 px/mm sets a 10 pt font to 5 pt,
        // so it takes the same share of the page.
        const double devicePxPerMm = m_p.device()->logicalDpiY() / 25.4;
        f.setPointSizeF(pointSize * m_pxPerMm / devicePxPerMm);
        f.setBold(bold);
        return f;
    }
    void text(const QRectF& mm, const QString& text, Qt::Alignment alignment,
              double pointSize = rl::textPointSize, bool bold = false) {
        m_p.setPen(Qt::black);
        m_p.setFont(font(pointSize, bold));
        // Horizontal padding only keeps text off the frame lines; vertical placement is left to
        // the alignment.
        const double pad = rl::cellPadding * m_pxPerMm;
        // TextSingleLine keeps a line break in the text from spilling into the next cell.
        m_p.drawText(toDevice(mm).adjusted(pad, 0, -pad, 0),
                     static_cast<int>(alignment) | Qt::TextSingleLine, text);
    }
    void cell(const QRectF& mm, const QString& text, Qt::Alignment alignment, bool bold = false) {
        m_p.setPen(m_frame);
        m_p.setBrush(Qt::NoBrush);
        // The frame is drawn before the text, so the text lies on top of the border.
        m_p.drawRect(toDevice(mm));
        this->text(mm, text, alignment, rl::textPointSize, bold);
    }
    void fill(const QRectF& mm, const QColor& colour) { m_p.fillRect(toDevice(mm), colour); }
    void line(double x1, double y1, double x2, double y2, const QPen& pen) {
        m_p.setPen(pen);
        m_p.drawLine(toDevice(x1, y1), toDevice(x2, y2));
    }
    void frame(const QRectF& mm) {
        m_p.setPen(m_frame);
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(toDevice(mm));
    }
    double pxPerMm() const { return m_pxPerMm; }

private:
    QPainter& m_p;
    QRectF m_paper;
    double m_pxPerMm;
    QPen m_frame;
};

// Six significant digits, with an explicit '+' on positive limits so that "+1" and "-1" read as a
// pair; zero gets no sign.
QString limitText(double percent) {
    QString t = QString::number(percent, 'g', 6);
    return percent > 0 ? u'+' + t : t;
}

void paintFooter(MmPainter& mm, int page, int pages) {
    // The page number sits 1 mm below the top of the footer band, 175 mm right of the left margin.
    const double top = rl::paperHeight - rl::marginBottom - rl::footerBandHeight + 1;
    mm.text(QRectF(rl::marginLeft + 175, top, 25, 5),
            QString::number(page) + u'/' + QString::number(pages), Qt::AlignLeft | Qt::AlignVCenter);
}

void paintHistogram(MmPainter& mm, const SortingLot& lot, const QRectF& box) {
    mm.frame(box);
    const DeviationHistogram& h = lot.histogram();
    // Insets of 10 mm on the left and bottom leave room for the count and limit labels; 4 mm on
    // the top and right.
    const QRectF plot = box.adjusted(10, 4, -4, -10);
    const double span = h.high() - h.low();
    // Maps a deviation in percent linearly onto the plot's width across the histogram's low…high
    // range.
    const auto xOf = [&](double d) { return plot.left() + (d - h.low()) / span * plot.width(); };
    // The floor of 1 keeps bar heights finite when every bucket is empty; the tallest bucket
    // reaches the plot's top.
    const std::int64_t largest = std::max<std::int64_t>(1, h.largestBucket());
    const double bucketWidth = plot.width() / h.bucketCount();
    for (int i = 0; i < h.bucketCount(); ++i) {
        if (h.bucket(i) == 0) {
            continue;
        }
        // Example: a bucket of 3 with the largest bucket at 12 is drawn a quarter of the plot's
        // height.
        const double height = plot.height() * static_cast<double>(h.bucket(i)) / largest;
        // A 0.1 mm gap on each side separates neighbouring bars.
        mm.fill(QRectF(plot.left() + i * bucketWidth + 0.1, plot.bottom() - height,
                       bucketWidth - 0.2, height),
                QColor(70, 110, 170));
    }
    QPen axis(Qt::black, std::max(rl::frameWidth * mm.pxPerMm(), 1.0));
    mm.line(plot.left(), plot.bottom(), plot.right(), plot.bottom(), axis);
    // The bin limits, dashed; the nominal solid.
    QPen limit(QColor(200, 40, 40), std::max(0.3 * mm.pxPerMm(), 1.0), Qt::DashLine);
    for (const ToleranceBin& bin : lot.setup().bins) {
        // Every bin draws both of its limits, so a limit shared by adjacent or nested bins is
        // drawn and labelled again at the same place.
        for (double d : {bin.low, bin.high}) {
            mm.line(xOf(d), plot.top(), xOf(d), plot.bottom(), limit);
            mm.text(QRectF(xOf(d) - 8, plot.bottom() + 1, 16, 4), limitText(d),
                    Qt::AlignHCenter | Qt::AlignTop, 8);
        }
    }
    // Deviation 0 is the nominal.
    mm.line(xOf(0), plot.top(), xOf(0), plot.bottom(),
            QPen(Qt::black, std::max(0.3 * mm.pxPerMm(), 1.0)));
    mm.text(QRectF(plot.left(), plot.bottom() + 5, plot.width(), 4),
            QStringLiteral("deviation from nominal, %"), Qt::AlignHCenter | Qt::AlignTop, 8);
    // The vertical scale is labelled only with its maximum count, at the top left.
    mm.text(QRectF(box.left() + 1, plot.top() - 3, 30, 4), QString::number(largest),
            Qt::AlignLeft | Qt::AlignTop, 8);
    // Deviations outside the histogram's range have no bar and are reported here as counts
    // instead.
    if (h.below() > 0 || h.above() > 0) {
        mm.text(QRectF(plot.right() - 80, plot.top() - 3, 80, 4),
                QStringLiteral("beyond the range: %1 below, %2 above").arg(h.below()).arg(h.above()),
                Qt::AlignRight | Qt::AlignTop, 8);
    }
}

// From the top down: title band with date and time, the facts table, the bin table, then a 90 mm
// high histogram.
void paintSummary(MmPainter& mm, const SortingLot& lot, const QDateTime& built) {
    const SortSetup& s = lot.setup();
    const double left = rl::marginLeft;
    double y = rl::marginTop;
    mm.text(QRectF(left, y + 1, rl::bandWidth, 6), QStringLiteral("Lot"), Qt::AlignCenter,
            rl::titlePointSize);
    const QLocale locale = QLocale::system();
    // The date uses the system locale's short format; the time is always 24-hour.
    mm.text(QRectF(left + 150, y + 12, 50, 5),
            locale.toString(built.date(), QLocale::ShortFormat) + u' ' +
                built.time().toString(QStringLiteral("HH:mm")),
            Qt::AlignRight | Qt::AlignVCenter);
    y += rl::titleBandHeight;

    QString secondary = QStringLiteral("none");
    // The wording depends on which of the two secondary bounds are set.
    if (s.secondaryMin && s.secondaryMax) {
        secondary = QStringLiteral("%1 … %2").arg(formatNumber(s.secondaryMin), formatNumber(s.secondaryMax));
    } else if (s.secondaryMax) {
        secondary = QStringLiteral("at most %1").arg(formatNumber(s.secondaryMax));
    } else if (s.secondaryMin) {
        secondary = QStringLiteral("at least %1").arg(formatNumber(s.secondaryMin));
    }
    const RunningStats& v = lot.valueStats();
    const RunningStats& d = lot.deviationStats();
    // Mean needs at least one part and σ at least two, otherwise "-". Cp and Cpk pass their
    // optionals to formatNumber.
    const std::pair<QString, QString> facts[] = {
        {QStringLiteral("Nominal"), formatQuantity(s.nominal, s.unit)},
        {QStringLiteral("Secondary limit"), secondary},
        {QStringLiteral("Captured when"),
         QStringLiteral("%1 readings within ±%2 %").arg(s.settle).arg(s.band)},
        {QStringLiteral("Parts"), QString::number(lot.parts().size())},
        {QStringLiteral("Unsettled"), QString::number(lot.unsettled())},
        {QStringLiteral("Mean"), v.count() ? formatQuantity(v.mean(), s.unit, 6) + QStringLiteral("  (") +
                                                 formatDeviation(d.mean()) + u')'
                                           : QStringLiteral("-")},
        {QStringLiteral("\u03c3"), v.count() > 1 ? formatQuantity(v.stdev(), s.unit, 4) + QStringLiteral("  (") +
                                                       QString::number(d.stdev(), 'g', 4) + QStringLiteral(" %)")
                                                 : QStringLiteral("-")},
        {QStringLiteral("Cp"), formatNumber(lot.cp(), 3)},
        {QStringLiteral("Cpk"), formatNumber(lot.cpk(), 3)},
    };
    for (const auto& [name, value] : facts) {
        mm.cell(QRectF(left + 1, y, 40, rowHeight), name, Qt::AlignLeft | Qt::AlignVCenter, true);
        mm.cell(QRectF(left + 41, y, 75, rowHeight), value, Qt::AlignLeft | Qt::AlignVCenter);
        y += rowHeight;
    }
    y += 4;
    // The bins.
    const double widths[] = {20, 30, 30, 30, 30};
    const char* headers[] = {"Bin", "Low", "High", "Count", "Share"};
    double x = left + 1;
    for (int c = 0; c < 5; ++c) {
        mm.cell(QRectF(x, y, widths[c], rowHeight), QLatin1String(headers[c]), Qt::AlignCenter, true);
        x += widths[c];
    }
    y += rowHeight;
    // Shares are taken over all parts, AUX and OUT included, so the rows add up to about 100 %.
    const auto total = static_cast<double>(lot.parts().size());
    for (int b = 0; b < lot.binCount(); ++b) {
        QString low = QStringLiteral("-");
        QString high = QStringLiteral("-");
        // Only the tolerance bins have limits; AUX and OUT keep "-".
        if (b < lot.auxBin()) {
            low = limitText(s.bins[static_cast<std::size_t>(b)].low) + QStringLiteral(" %");
            high = limitText(s.bins[static_cast<std::size_t>(b)].high) + QStringLiteral(" %");
        }
        // Example: 3 of 40 parts gives "7.5 %"; an empty lot shows "-" rather than dividing by
        // zero.
        const QString share = total > 0 ? QString::number(100.0 * lot.count(b) / total, 'f', 1) +
                                              QStringLiteral(" %")
                                        : QStringLiteral("-");
        const QString cells[] = {lot.binName(b), low, high, QString::number(lot.count(b)), share};
        x = left + 1;
        for (int c = 0; c < 5; ++c) {
            mm.cell(QRectF(x, y, widths[c], rowHeight), cells[c],
                    c == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            x += widths[c];
        }
        y += rowHeight;
    }
    y += 4;
    paintHistogram(mm, lot, QRectF(left + 1, y, 198, 90));
}

// Page 2 starts with the first part; page p starts at index (p − 2) × partsPerPage, and the last
// page may be short.
void paintParts(MmPainter& mm, const SortingLot& lot, int page) {
    struct Col {
        double width;
        const char* header;
    };
    const Col cols[] = {{16, "Part"}, {18, "Row"}, {16, "Mode"}, {36, "Value"},
                        {20, "SMode"}, {30, "Secondary"}, {34, "Deviation"}, {28, "Bin"}};
    double y = rl::marginTop;
    double x = rl::marginLeft + 1;
    for (const Col& c : cols) {
        mm.cell(QRectF(x, y, c.width, rowHeight), QLatin1String(c.header), Qt::AlignCenter, true);
        x += c.width;
    }
    y += rowHeight;
    const auto& parts = lot.parts();
    const std::size_t first = static_cast<std::size_t>(page - 2) * partsPerPage;
    const std::size_t last = std::min(parts.size(), first + partsPerPage);
    for (std::size_t i = first; i < last; ++i) {
        const SortedPart& p = parts[i];
        const QString cells[] = {
            QString::number(p.part),
            QString::number(p.captured.row),
            p.captured.mode,
            formatQuantity(p.captured.value, p.captured.unit, 6),
            p.captured.secondaryMode,
            p.captured.secondary ? formatQuantity(*p.captured.secondary, p.captured.secondaryUnit, 4)
                                 : QStringLiteral("-"),
            formatDeviation(p.deviation),
            lot.binName(p.bin),
        };
        x = rl::marginLeft + 1;
        for (int c = 0; c < 8; ++c) {
            // Numeric columns (Part, Row, Value, Secondary, Deviation) are right-aligned; the mode
            // and bin columns are centred.
            mm.cell(QRectF(x, y, cols[c].width, rowHeight), cells[c],
                    c == 0 || c == 1 || c == 3 || c == 5 || c == 6 ? Qt::AlignRight | Qt::AlignVCenter
                                                                   : Qt::AlignCenter);
            x += cols[c].width;
        }
        y += rowHeight;
    }
}

} // namespace

// One summary page plus the parts pages rounded up: 0 parts give 1 page, partsPerPage + 1 parts
// give 3.
int lotReportPageCount(const SortingLot& lot) {
    const auto parts = static_cast<int>(lot.parts().size());
    return 1 + (parts + partsPerPage - 1) / partsPerPage;
}

// Callers number pages from 1; page 1 is always the summary.
void paintLotReportPage(QPainter& painter, const SortingLot& lot, const QDateTime& built, int page,
                        const QRectF& paper) {
    // save/restore returns the caller's painter with its pen, font and render hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    MmPainter mm(painter, paper);
    if (page == 1) {
        paintSummary(mm, lot, built);
    } else {
        paintParts(mm, lot, page);
    }
    paintFooter(mm, page, lotReportPageCount(lot));
    painter.restore();
}

ReportExportResult exportLotReportPdf(const SortingLot& lot, const QDateTime& built,
                                      const QString& fileName) {
    ReportExportResult result;
    // QSaveFile writes to a temporary file and replaces fileName only on commit.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(pdfResolution);
        // Zero page margins make the paper rectangle the whole sheet; all margins come from the
        // layout constants.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QStringLiteral("Lot"));
        writer.setCreator(QStringLiteral("VELOR"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            result.error = QStringLiteral("the PDF could not be started");
            // cancelWriting discards the temporary file and leaves any existing target as it was.
            file.cancelWriting();
            return result;
        }
        const QRectF paper = reportPaperRect(writer, ReportPageSetup{});
        const int pages = lotReportPageCount(lot);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) {
                // A new page is opened only between pages, so there is no blank page at either
                // end.
                writer.newPage();
            }
            paintLotReportPage(painter, lot, built, page, paper);
        }
        painter.end();
    }
    // If the commit fails, the target keeps its old contents and the error comes from the file.
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}
