/*
 * A read-only value box that paints its own text instead of using the line edit's drawing. It maps
 * letters for the seven-segment face when that face is loaded, and it centres the text vertically
 * using the font's ascent and descent.
 */
#include "TLcdValueBox.h"

#include "LcdFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// Free pixels between the text and the box's left and right edges.
constexpr int horizontalMargin = 2;

} // namespace

TLcdValueBox::TLcdValueBox(QWidget* parent) : TCEdit(parent) {}

QString TLcdValueBox::shownText() const {
    QString shown = lcdSegmentFontLoaded() ? lcdSegmentFaceText(text()) : text();
    const QFontMetrics fm(font());
    const int room = width() - 2 * horizontalMargin;
    // Only trailing spaces are dropped, one at a time, while the text is wider than the box less
    // its margins; other characters are never cut.
    while (shown.endsWith(u' ') && fm.horizontalAdvance(shown) > room) {
        shown.chop(1);
    }
    return shown;
}

void TLcdValueBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QString shown = shownText();
    if (shown.isEmpty()) {
        return;
    }
    const QFontMetrics fm(font());
    const int advance = fm.horizontalAdvance(shown);
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    int x = horizontalMargin;
    if (horizontal & Qt::AlignRight) {
        x = width() - horizontalMargin - advance;
    } else if (horizontal & Qt::AlignHCenter) {
        x = (width() - advance) / 2;
    }
    // For example, a height of 73 with ascent 60 and descent 10 gives (73 − 70) / 2 + 60 = 61.
    const int baseline = (height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPoint(x, baseline), shown);
}
