#pragma once

#include "RecordFields.h"

#include <QDateTime>
#include <QLocale>
#include <QRectF>
#include <QString>

#include <array>
#include <vector>

class RecordTable;

// The printed record report's fixed layout, in millimetres. The page is A4 portrait; the
// bands are as wide as the space between the left and right margins and printed top to
// bottom: the report title (first page only), the column titles (every page), one data
// band per row, and the footer at the bottom of every page.
namespace reportlayout {

inline constexpr double paperWidth = 210.0;
inline constexpr double paperHeight = 297.0;
inline constexpr double marginLeft = 5.0;
inline constexpr double marginRight = 5.0;
inline constexpr double marginTop = 10.0;
inline constexpr double marginBottom = 10.0;
inline constexpr double bandWidth = paperWidth - marginLeft - marginRight; // 200

inline constexpr double titleBandHeight = 18.0;
inline constexpr double headerBandHeight = 6.0;
inline constexpr double dataBandHeight = 6.0;
inline constexpr double footerBandHeight = 6.0;

// Font sizes in points ("Arial"; the metric-compatible face stands in where it is missing).
inline constexpr double titlePointSize = 12.0;
inline constexpr double textPointSize = 10.0;
// The cells' frame: a hairline of one point.
inline constexpr double frameWidth = 25.4 / 72.0;
// Text keeps this far from a cell's frame on the side it is aligned to.
inline constexpr double cellPadding = 0.5;

// Data lines that fit between the column titles and the footer of a page of the given
// height with the given top and bottom margins.
constexpr int dataLinesBelow(double bandsAbove, double height = paperHeight, double top = marginTop,
                             double bottom = marginBottom) {
    const double room = height - top - bottom - bandsAbove - footerBandHeight;
    // A band that ends exactly at the footer still fits (0.1 µm against rounding).
    return room < dataBandHeight ? 0 : static_cast<int>((room + 1e-4) / dataBandHeight);
}
inline constexpr int firstPageRows = dataLinesBelow(titleBandHeight + headerBandHeight);
inline constexpr int laterPageRows = dataLinesBelow(headerBandHeight);
static_assert(firstPageRows == 41 && laterPageRows == 44);

// One column of the column titles and the data band.
struct Column {
    double left; // from the band's left edge
    double width;
    const char* header;
    RecordField field;
    Qt::Alignment dataAlignment;
};

inline constexpr std::array<Column, recordFieldCount> columns = {{
    {1, 14, "NO.", aNO, Qt::AlignRight | Qt::AlignBottom},
    {15, 35, "Time", aTime, Qt::AlignHCenter | Qt::AlignBottom},
    {50, 22, "MMode", aMMode, Qt::AlignHCenter | Qt::AlignBottom},
    {72, 22, "MValue", aMValue, Qt::AlignHCenter | Qt::AlignBottom},
    {94, 22, "MUnit", aMUnit, Qt::AlignHCenter | Qt::AlignBottom},
    {116, 22, "SMode", aSMode, Qt::AlignHCenter | Qt::AlignBottom},
    {138, 22, "SValue", aSValue, Qt::AlignHCenter | Qt::AlignBottom},
    {160, 22, "SUnit", aSUnit, Qt::AlignHCenter | Qt::AlignBottom},
    {182, 18, "Freq", aFreq, Qt::AlignCenter},
}};

} // namespace reportlayout

// The paper the report is printed on and where its bands sit on it. The bands keep their
// size whatever the paper: the paper's height and the top and bottom margins set how many
// rows a page holds, the left margin where the 200 mm wide bands begin; the paper's right
// edge only has to leave room for them. By default the described page: A4 portrait,
// 5 mm left, 10 mm top and bottom.
struct ReportPageSetup {
    double paperWidth = reportlayout::paperWidth; // the paper upright, millimetres
    double paperHeight = reportlayout::paperHeight;
    bool landscape = false;
    double marginLeft = reportlayout::marginLeft;
    double marginTop = reportlayout::marginTop;
    double marginBottom = reportlayout::marginBottom;

    // The paper as it is printed, turned when landscape.
    double width() const { return landscape ? paperHeight : paperWidth; }
    double height() const { return landscape ? paperWidth : paperHeight; }
    int firstPageRows() const;
    int laterPageRows() const;
    // The largest left margin that leaves the bands on the paper.
    double maxMarginLeft() const { return width() - reportlayout::bandWidth; }
    // The bands fit across the paper, and a data line below the title on the first page.
    bool fits() const;

    bool operator==(const ReportPageSetup&) const = default;
};

// One text of a laid-out page: where it goes (millimetres from the paper's top-left
// corner), how it sits in its box, and whether the box is a framed cell.
struct ReportText {
    QRectF rect;
    QString text;
    Qt::Alignment alignment;
    double pointSize = reportlayout::textPointSize;
    bool framed = false;

    bool operator==(const ReportText&) const = default;
};

// The rows of the table that one page shows: rows first … first + count - 1.
struct ReportPageRows {
    int first = 0;
    int count = 0;

    bool operator==(const ReportPageRows&) const = default;
};

// Where a cell of the data lines is printed: its page and its box, in millimetres from
// the paper's top-left corner. Page 0 for a row the report does not have.
struct ReportCellPlace {
    int page = 0;
    QRectF rect;
};

// The order in which a print run paints its pages: pages first … last, copies times,
// either collated (the whole run, then again) or each page copies times in a row.
struct ReportPrintRun {
    int first = 1;
    int last = 1;
    int copies = 1;
    bool collate = true;

    int sheetCount() const;
    // The page printed as the index-th sheet (0-based) of the run.
    int pageAt(int index) const;
};

// A built report over the record table: the rows the table held when it was built and
// the date and time of building, taken once. Pages are numbered from 1; any page is laid
// out on its own, without laying out the pages before it, so a report of a million rows
// costs no more to build than one of ten. The table must outlive the report; rows it
// loses (a Clear) print as empty cells. GUI thread only, like the table.
class RecordReport {
public:
    RecordReport(const RecordTable& table, const QLocale& locale, const QDateTime& builtAt,
                 const ReportPageSetup& setup = {});

    static int pageCountFor(int rowCount, const ReportPageSetup& setup = {});
    static ReportPageRows pageRowsFor(int page, int rowCount, const ReportPageSetup& setup = {});

    // The paper and margins; a setup that does not fit is refused (false).
    const ReportPageSetup& pageSetup() const { return m_setup; }
    bool setPageSetup(const ReportPageSetup& setup);

    const RecordTable& table() const { return *m_table; }
    int rowCount() const { return m_rowCount; }
    int pageCount() const { return pageCountFor(m_rowCount, m_setup); }
    ReportPageRows pageRows(int page) const { return pageRowsFor(page, m_rowCount, m_setup); }
    // The page and box of a data cell.
    ReportCellPlace cellPlace(int row, RecordField field) const;

    // The title band's texts: the locale's short date; hours and minutes, two digits each,
    // joined by the locale's time separator.
    const QString& dateText() const { return m_dateText; }
    const QString& timeText() const { return m_timeText; }
    // "2/5"
    QString footerText(int page) const;
    // A data cell: aNO in decimal, a text field as stored, empty for a missing value.
    QString cellText(int row, RecordField field) const;

    // Every text of the page, in painting order. Empty for a page the report lacks.
    std::vector<ReportText> pageItems(int page) const;

private:
    double dataTop(int page) const;

    const RecordTable* m_table;
    int m_rowCount;
    ReportPageSetup m_setup;
    QString m_dateText;
    QString m_timeText;
};
