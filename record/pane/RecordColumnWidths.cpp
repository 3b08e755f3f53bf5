/*
 * Computes the record grid's column widths from the longest texts each column can show. For each
 * column it gathers every status, mode, unit, frequency and number text, and writes each digit as
 * the font's widest digit. Each text is measured the way the grid's style lays out an item-view
 * cell, plus the grid line. The column's width is the largest of the table width, those
 * measurements and the header's size hint.
 */
#include "RecordColumnWidths.h"

#include "RecordRow.h"
#include "TUnit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>

namespace {

// The text with every digit written as the widest digit of the font.
QString withWidestDigits(const QString& text, QChar widest) {
    QString wide = text;
    // QChar::isDigit accepts any Unicode decimal digit, not only ASCII ones. Example: "12.5" with
    // widest '8' becomes "88.8".
    for (QChar& c : wide) {
        if (c.isDigit()) {
            c = widest;
        }
    }
    return wide;
}

QChar widestDigit(const QFontMetrics& font) {
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d) {
        // The comparison is strict, so among equally wide digits the lowest one is kept.
        if (font.horizontalAdvance(QChar(d)) > font.horizontalAdvance(widest)) {
            widest = QChar(d);
        }
    }
    return widest;
}

QStringList valueTexts() {
    QStringList texts;
    for (int status = 0; status < 32; ++status) {
        // Each of the 32 status codes is rendered with an empty value.
        texts << recordValueText(status, QString());
    }
    // Five digits, and five digits with the point after the first.
    texts << QStringLiteral("00000") << QStringLiteral("0.0000") << QStringLiteral("0,0000");
    return texts;
}

QStringList unitTexts() {
    QStringList texts;
    for (int code = 0; code < tUnitCount; ++code) {
        texts << recordUnitText(code);
    }
    return texts;
}

} // namespace

std::array<QStringList, recordFieldCount> recordLongestTexts(const QFontMetrics& font,
                                                             QChar timeSeparator) {
    std::array<QStringList, recordFieldCount> texts;
    texts[aNO] << QStringLiteral("999999");
    // Any date will do: its digits are widened below, so only the text's shape counts.
    texts[aTime] << formatRecordTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), timeSeparator);
    MeterReading reading;
    for (int mode = 0; mode < 8; ++mode) {
        for (const bool parallel : {false, true}) {
            reading.parallel = parallel;
            reading.primaryMode = mode;
            texts[aMMode] << recordPrimaryModeText(reading);
            for (int secondary = 0; secondary < 8; ++secondary) {
                reading.secondaryMode = secondary;
                // θ is stored as "?" where the 8-bit code page lacks it; both are measured.
                texts[aSMode] << recordSecondaryModeText(reading) << QStringLiteral("?");
            }
        }
    }
    texts[aMValue] = valueTexts();
    texts[aSValue] = valueTexts();
    texts[aMUnit] = unitTexts();
    texts[aSUnit] = unitTexts();
    for (int frequency = 0; frequency < 8; ++frequency) {
        texts[aFreq] << recordFrequencyText(frequency);
    }
    const QChar widest = widestDigit(font);
    // Digits are widened once, after every column's texts have been gathered.
    for (QStringList& column : texts) {
        for (QString& text : column) {
            text = withWidestDigits(text, widest);
        }
    }
    return texts;
}

std::array<int, recordFieldCount>
recordColumnWidthsFor(const QTableView& grid, const std::array<int, recordFieldCount>& table,
                      QChar timeSeparator) {
    const QFontMetrics font(grid.font());
    const std::array<QStringList, recordFieldCount> texts = recordLongestTexts(font, timeSeparator);
    // A cell's text is laid out as the style lays out an item view's text; the grid line
    // takes one more pixel.
    QStyleOptionViewItem option;
    // initFrom takes the grid's state, palette and layout direction, so the style measures as it
    // would for a real cell.
    option.initFrom(&grid);
    option.font = grid.font();
    option.fontMetrics = font;
    option.features = QStyleOptionViewItem::HasDisplay;
    const int gridLine = grid.showGrid() ? 1 : 0;
    const QHeaderView* header = grid.horizontalHeader();

    std::array<int, recordFieldCount> widths{};
    for (int c = 0; c < recordFieldCount; ++c) {
        // The table's width is a floor that the measured texts can only raise.
        int width = table[static_cast<std::size_t>(c)];
        if (width == 0) {
            // Example: with an average character width of 7, this gives 7 × recordTextWidth + 4
            // pixels.
            width = font.averageCharWidth() * recordTextWidth + 4;
        }
        for (const QString& text : texts[static_cast<std::size_t>(c)]) {
            option.text = text;
            const QSize cell =
                grid.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &grid);
            width = std::max(width, cell.width() + gridLine);
        }
        // The header is asked only when a model is set and it has this column, since a section
        // hint needs one.
        if (header->model() != nullptr && c < header->count()) {
            width = std::max(width, header->sectionSizeHint(c));
        }
        widths[static_cast<std::size_t>(c)] = width;
    }
    return widths;
}
