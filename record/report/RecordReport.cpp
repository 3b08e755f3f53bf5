/*
 * Lays the record report out page by page in millimetres from the page setup alone. The rows per
 * page follow from the paper's height and margins, so the page count, any page's rows and any
 * cell's box come from arithmetic, without laying out earlier pages. pageItems turns one page into
 * its title, column titles, data cells and footer in painting order, and reads cell texts from the
 * table on demand. The print-run helpers map sheet indexes to pages for copies and collation.
 */
#include "RecordReport.h"

#include "LocaleSeparators.h"
#include "RecordTable.h"

#include <algorithm>

namespace rl = reportlayout;

namespace {

// Zero-padded to two places: 7 gives "07".
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

// A box given from the left margin and from the top of its band.
QRectF inBand(double marginLeft, double bandTop, double left, double top, double width,
              double height) {
    return QRectF(marginLeft + left, bandTop + top, width, height);
}

} // namespace

// Default A4: 297 − 10 − 10 − 18 − 6 − 6 = 247 mm of room, which holds 41 lines of 6 mm.
int ReportPageSetup::firstPageRows() const {
    return rl::dataLinesBelow(rl::titleBandHeight + rl::headerBandHeight, height(), marginTop,
                              marginBottom);
}

// Without the title band the room is 18 mm larger, so this is never below firstPageRows; the
// default 265 mm gives 44.
int ReportPageSetup::laterPageRows() const {
    return rl::dataLinesBelow(rl::headerBandHeight, height(), marginTop, marginBottom);
}

bool ReportPageSetup::fits() const {
    // Requiring one first-page line also makes laterPageRows at least 1, which pageCountFor and
    // cellPlace divide by. The left margin may pass its maximum by 1e-6 to absorb rounding.
    return paperWidth > 0 && paperHeight > 0 && marginLeft >= 0 && marginTop >= 0 &&
           marginBottom >= 0 && marginLeft <= maxMarginLeft() + 1e-6 && firstPageRows() >= 1;
}

int ReportPrintRun::sheetCount() const {
    // Copies below one count as one. Pages 3 … 5 with 2 copies give 6 sheets; a reversed range
    // gives none.
    return last < first ? 0 : (last - first + 1) * std::max(copies, 1);
}

int ReportPrintRun::pageAt(int index) const {
    const int pages = last - first + 1;
    // Pages 3 … 5 with 2 copies: collated, sheets 0 … 5 print 3, 4, 5, 3, 4, 5; not collated, 3,
    // 3, 4, 4, 5, 5.
    return collate ? first + index % pages : first + index / std::max(copies, 1);
}

// A setup that does not fit falls back to the default. The row count, date and time are fixed
// here, so the pagination does not follow later changes to the table. 9:05 gives "09", the
// locale's separator, then "05".
RecordReport::RecordReport(const RecordTable& table, const QLocale& locale,
                           const QDateTime& builtAt, const ReportPageSetup& setup)
    : m_table(&table), m_rowCount(table.rowCount()),
      m_setup(setup.fits() ? setup : ReportPageSetup{}),
      m_dateText(locale.toString(builtAt.date(), QLocale::ShortFormat)),
      m_timeText(twoDigits(builtAt.time().hour()) + localeTimeSeparator(locale) +
                 twoDigits(builtAt.time().minute())) {}

bool RecordReport::setPageSetup(const ReportPageSetup& setup) {
    // A refused setup leaves the current one in place.
    if (!setup.fits()) {
        return false;
    }
    m_setup = setup;
    return true;
}

int RecordReport::pageCountFor(int rowCount, const ReportPageSetup& setup) {
    const int firstRows = setup.firstPageRows();
    // Zero rows still give one page, with the title and the column titles.
    if (rowCount <= firstRows) {
        return 1;
    }
    const int laterRows = setup.laterPageRows();
    const long long later = rowCount - firstRows;
    // Ceiling division over the rows after page 1, in long long so that adding laterRows − 1
    // cannot overflow: 100 rows by default leave 59, and (59 + 43) / 44 = 2, so 3 pages.
    return static_cast<int>(1 + (later + laterRows - 1) / laterRows);
}

ReportPageRows RecordReport::pageRowsFor(int page, int rowCount, const ReportPageSetup& setup) {
    if (page < 1 || page > pageCountFor(rowCount, setup)) {
        return {};
    }
    const int firstRows = setup.firstPageRows();
    const int laterRows = setup.laterPageRows();
    // Page 3 by default starts at row 41 + 44 = 85; with 100 rows it holds min(15, 44) = 15 rows.
    const int first = page == 1 ? 0 : firstRows + (page - 2) * laterRows;
    const int capacity = page == 1 ? firstRows : laterRows;
    return {first, std::clamp(rowCount - first, 0, capacity)};
}

double RecordReport::dataTop(int page) const {
    // 34 mm on the default first page, 16 mm on the others.
    return m_setup.marginTop + (page == 1 ? rl::titleBandHeight : 0.0) + rl::headerBandHeight;
}

ReportCellPlace RecordReport::cellPlace(int row, RecordField field) const {
    // A row outside the built report's rows gives page 0 and an empty box.
    if (row < 0 || row >= m_rowCount) {
        return {};
    }
    const int firstRows = m_setup.firstPageRows();
    const int page = row < firstRows ? 1 : 2 + (row - firstRows) / m_setup.laterPageRows();
    const int line = row - pageRows(page).first;
    const rl::Column& c = rl::columns[static_cast<std::size_t>(field)];
    return {page, inBand(m_setup.marginLeft, dataTop(page) + line * rl::dataBandHeight, c.left, 0,
                         c.width, rl::dataBandHeight)};
}

QString RecordReport::footerText(int page) const {
    return QString::number(page) + u'/' + QString::number(pageCount());
}

QString RecordReport::cellText(int row, RecordField field) const {
    // Checked against the table's current row count, not the count taken at building, so rows lost
    // since then print empty.
    if (row < 0 || row >= m_table->rowCount()) {
        return {};
    }
    if (field == aNO) {
        const auto number = m_table->number(row);
        return number ? QString::number(*number) : QString();
    }
    return m_table->text(row, field).value_or(QString());
}

std::vector<ReportText> RecordReport::pageItems(int page) const {
    std::vector<ReportText> items;
    if (page < 1 || page > pageCount()) {
        return items;
    }
    const ReportPageRows rows = pageRows(page);
    // Three title texts, the column titles plus each data line's cells, and the footer; this
    // reserves three items too many on later pages.
    items.reserve(3 + static_cast<std::size_t>(rows.count + 1) * rl::columns.size() + 1);

    const double left = m_setup.marginLeft;
    double top = m_setup.marginTop;
    if (page == 1) {
        const double titleWidth = 42;
        // The title box is centred on the 200 mm band: (200 − 42) / 2 = 79 mm from the left
        // margin.
        items.push_back({inBand(left, top, (rl::bandWidth - titleWidth) / 2, 1, titleWidth, 5),
                         QStringLiteral("Data"), Qt::AlignCenter, rl::titlePointSize, false});
        items.push_back({inBand(left, top, 162, 12, 19, 5), m_dateText,
                         Qt::AlignLeft | Qt::AlignTop, rl::textPointSize, false});
        items.push_back({inBand(left, top, 181, 12, 12, 5), m_timeText,
                         Qt::AlignLeft | Qt::AlignTop, rl::textPointSize, false});
        top += rl::titleBandHeight;
    }
    for (const rl::Column& c : rl::columns) {
        items.push_back({inBand(left, top, c.left, 0, c.width, rl::headerBandHeight),
                         QString::fromLatin1(c.header), Qt::AlignCenter, rl::textPointSize, true});
    }
    top += rl::headerBandHeight;
    for (int i = 0; i < rows.count; ++i) {
        const int row = rows.first + i;
        for (const rl::Column& c : rl::columns) {
            items.push_back({inBand(left, top, c.left, 0, c.width, rl::dataBandHeight),
                             cellText(row, c.field), c.dataAlignment, rl::textPointSize, true});
        }
        top += rl::dataBandHeight;
    }
    // The footer sits on the bottom margin however many rows the page holds: 297 − 10 − 6 = 281 mm
    // by default.
    const double footerTop = m_setup.height() - m_setup.marginBottom - rl::footerBandHeight;
    items.push_back({inBand(left, footerTop, 175, 1, 25, 5), footerText(page),
                     Qt::AlignLeft | Qt::AlignTop, rl::textPointSize, false});
    return items;
}
