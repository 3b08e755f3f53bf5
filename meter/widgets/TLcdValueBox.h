#pragma once

#include "TCEdit.h"

// A value box of the virtual LCD (lcdMDisp, lcdSDisp): a read-only TCEdit whose text is
// drawn as the meter's seven-segment display shows it. text() keeps the texts as set
// ("PASS  ", "123,45"); only the drawing maps them (lcdSegmentFaceText). Trailing
// blanks move the text leftwards as far as the box has room; they never push a glyph
// out of it. The box never holds the caret (the panel moves the focus on), so neither
// caret nor selection is drawn.
class TLcdValueBox : public TCEdit {
    Q_OBJECT
public:
    explicit TLcdValueBox(QWidget* parent = nullptr);

    // The characters drawn for the current text.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
