/*
 * Draws a lot's deviation histogram into a widget or into any painter and rectangle. paintEvent
 * only hands its own rectangle to paintHistogram. The view holds the lot without owning it. With
 * no lot it draws a framed placeholder. Otherwise it draws bars scaled to the largest bucket, a
 * dashed line and label for each bin limit, a solid line at zero deviation, and a header with the
 * counts.
 */
#include "THistogramView.h"

#include "SortingLot.h"

#include <QPainter>

#include <algorithm>

THistogramView::THistogramView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 100);
    // The whole rectangle is filled on each paint, so no background erase is needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THistogramView::setLot(const SortingLot* lot) {
    m_lot = lot;
    update();
}

void THistogramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintHistogram(painter, rect());
}

void THistogramView::paintHistogram(QPainter& painter, const QRectF& area) const {
    painter.fillRect(area, palette().base());
    painter.setPen(palette().mid().color());
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    if (!m_lot) {
        painter.setPen(palette().text().color());
        painter.drawText(area, Qt::AlignCenter, tr("No sorting setup"));
        return;
    }
    const DeviationHistogram& h = m_lot->histogram();
    const QFontMetrics fm(painter.font());
    // The plot leaves 8 px at the sides. It keeps one text line plus 6 px above for the header and
    // one text line plus 6 px below for the limit labels.
    const QRectF plot = area.adjusted(8, 6 + fm.height(), -8, -6 - fm.height());
    const double span = h.high() - h.low();
    // Maps a deviation linearly onto the plot: low goes to the left edge and high to the right
    // edge. Limits outside the range land outside the plot.
    const auto xOf = [&](double d) { return plot.left() + (d - h.low()) / span * plot.width(); };
    // At least 1, so an empty histogram divides by nothing worse than one. A bucket of 10 with a
    // largest of 40 is a quarter of the plot's height.
    const double largest = static_cast<double>(std::max<std::int64_t>(1, h.largestBucket()));
    const double width = plot.width() / h.bucketCount();
    const QColor bar(70, 110, 170);
    for (int i = 0; i < h.bucketCount(); ++i) {
        const std::int64_t n = h.bucket(i);
        if (n == 0) {
            continue;
        }
        const double height = plot.height() * static_cast<double>(n) / largest;
        // The 0.5 px offset and one pixel less width leave a gap between bars. For example, 300 px
        // over 60 buckets gives 5 px slots with 4 px bars, never narrower than 1 px.
        painter.fillRect(QRectF(plot.left() + i * width + 0.5, plot.bottom() - height,
                                std::max(width - 1.0, 1.0), height),
                         bar);
    }
    painter.setPen(palette().text().color());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    QPen limit(QColor(200, 40, 40), 1, Qt::DashLine);
    for (const ToleranceBin& bin : m_lot->setup().bins) {
        // Both limits of every bin are drawn, so a limit shared by neighbouring bins is drawn
        // twice.
        for (double d : {bin.low, bin.high}) {
            const double x = xOf(d);
            painter.setPen(limit);
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            painter.setPen(palette().text().color());
            // Positive limits get a plus sign and values keep four significant digits: 0.0125
            // shows as "+0.0125".
            const QString label = (d > 0 ? QStringLiteral("+") : QString()) + QString::number(d, 'g', 4);
            painter.drawText(QRectF(x - 30, plot.bottom() + 2, 60, fm.height()),
                             Qt::AlignHCenter | Qt::AlignTop, label);
        }
    }
    painter.setPen(QPen(palette().text().color(), 1));
    painter.drawLine(QPointF(xOf(0), plot.top()), QPointF(xOf(0), plot.bottom()));
    QString top = tr("%1 parts, largest bar %2").arg(h.total()).arg(h.largestBucket());
    // The out-of-range counts are added to the header only when one of them is nonzero.
    if (h.below() > 0 || h.above() > 0) {
        top += tr("; %1 below, %2 above the range").arg(h.below()).arg(h.above());
    }
    painter.drawText(QRectF(area.left() + 8, area.top() + 3, area.width() - 16, fm.height()),
                     Qt::AlignLeft | Qt::AlignTop, top);
}
