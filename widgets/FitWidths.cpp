/*
 * Sets controls to a fixed width that is the larger of the described width and what the current
 * style and font need. Buttons are measured by their size hint for each caption. Edit boxes are
 * measured by rebuilding the line edit's own size request and passing it through the style's
 * sizeFromContents.
 */
#include "FitWidths.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

// A described width that is already enough is kept. Otherwise the size hint, which covers the
// caption, indicator and padding, wins.
void fitButtonWidth(QAbstractButton* button, int describedWidth) {
    button->setFixedWidth(std::max(describedWidth, button->sizeHint().width()));
}

// Each caption is set in turn so the size hint can be read for it, and the original text is put
// back afterwards. An empty list gives 0.
int buttonWidthFor(QAbstractButton* button, const QStringList& captions) {
    const QString shown = button->text();
    int width = 0;
    for (const QString& caption : captions) {
        button->setText(caption);
        width = std::max(width, button->sizeHint().width());
    }
    button->setText(shown);
    return width;
}

int editWidthFor(const QLineEdit* edit, const QString& text) {
    // As QLineEdit sizes itself: the text, its side margins of 2 pixels and the cursor,
    // the text margins, then whatever frame and padding the style puts around it.
    constexpr int lineEditMargin = 2;
    const QFontMetrics fm = edit->fontMetrics();
    const QMargins textMargin = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    // With a 50-pixel text and no margins this gives 50 + 4 + 1 = 55 before the style adds its
    // frame.
    const int width = fm.horizontalAdvance(text) + 2 * lineEditMargin + 1 + textMargin.left() +
                      textMargin.right() + contents.left() + contents.right();
    // The height only feeds the style's calculation, and just the width is returned.
    const int height = fm.height() + 2 * lineEditMargin;
    QStyleOptionFrame option;
    option.initFrom(edit);
    // An edit box without a frame gets a line width of 0, so the style adds no frame width for it.
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), edit)
        .width();
}

void fitEditWidth(QLineEdit* edit, int describedWidth, const QString& sample) {
    edit->setFixedWidth(std::max(describedWidth, editWidthFor(edit, sample)));
}
