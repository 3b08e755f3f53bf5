/*
 * Shows one part's outcome as a whole-widget colour fill, with the bin's name large in the upper
 * part and a detail line below that shrinks to fit the width. showPart stores the three values and
 * asks for a repaint. clearPart goes back to None, which paints a dash over "waiting for a part"
 * on grey.
 */
#include "TBinIndicator.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

TBinIndicator::TBinIndicator(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 140);
    // paintEvent fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor TBinIndicator::colourOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Pass:
        return QColor(30, 150, 60);
    case Outcome::Aux:
        return QColor(240, 170, 0);
    case Outcome::Out:
        return QColor(200, 30, 30);
    case Outcome::None:
        break;
    }
    // None falls through to this grey.
    return QColor(90, 90, 90);
}

void TBinIndicator::showPart(Outcome outcome, const QString& bin, const QString& detail) {
    m_outcome = outcome;
    m_bin = bin;
    m_detail = detail;
    update();
}

void TBinIndicator::clearPart() { showPart(Outcome::None, {}, {}); }

void TBinIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    painter.fillRect(area, colourOf(m_outcome));
    // Text is black only on the amber AUX fill and white on the others.
    const QColor text = m_outcome == Outcome::Aux ? Qt::black : Qt::white;
    painter.setPen(text);
    QFont big = font();
    big.setBold(true);
    // The bin's name fills about two thirds of the height: some 25 mm on a desk monitor.
    big.setPixelSize(std::max(24, static_cast<int>(area.height() * 0.55)));
    painter.setFont(big);
    // The name gets the top 72% of the height; the detail line gets the rest, inset 6 px on each
    // side.
    const QRectF binBox(area.left(), area.top(), area.width(), area.height() * 0.72);
    painter.drawText(binBox, Qt::AlignCenter, m_outcome == Outcome::None ? QStringLiteral("–") : m_bin);
    const QString detail = m_outcome == Outcome::None ? tr("waiting for a part") : m_detail;
    const QRectF detailBox(area.left() + 6, binBox.bottom(), area.width() - 12,
                           area.height() - binBox.height());
    QFont small = font();
    // As large as the width allows, up to an eighth of the height.
    int pixels = std::max(12, static_cast<int>(area.height() * 0.12));
    small.setPixelSize(pixels);
    // Shrinks one pixel at a time until the text fits or 9 px is reached. For example, a 140 px
    // tall widget starts at 16 px. At 9 px the text may still be wider than the box.
    while (pixels > 9 && QFontMetricsF(small).horizontalAdvance(detail) > detailBox.width()) {
        small.setPixelSize(--pixels);
    }
    painter.setFont(small);
    painter.drawText(detailBox, Qt::AlignCenter, detail);
}
