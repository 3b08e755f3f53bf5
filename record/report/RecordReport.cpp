#include "RecordReport.h"

#include "LocaleSeparators.h"
#include "RecordTable.h"

#include <algorithm>

namespace rl = reportlayout;

namespace {

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

// A box given from the left margin and from the top of its band.
QRectF inBand(double bandTop, double left, double top, double width, double height) {
    return QRectF(rl::marginLeft + left, bandTop + top, width, height);
}

} // namespace

RecordReport::RecordReport(const RecordTable& table, const QLocale& locale,
                           const QDateTime& builtAt)
    : m_table(&table), m_rowCount(table.rowCount()),
      m_dateText(locale.toString(builtAt.date(), QLocale::ShortFormat)),
      m_timeText(twoDigits(builtAt.time().hour()) + localeTimeSeparator(locale) +
                 twoDigits(builtAt.time().minute())) {}

int RecordReport::pageCountFor(int rowCount) {
    if (rowCount <= rl::firstPageRows) {
        return 1;
    }
    const int later = rowCount - rl::firstPageRows;
    return 1 + (later + rl::laterPageRows - 1) / rl::laterPageRows;
}

ReportPageRows RecordReport::pageRowsFor(int page, int rowCount) {
    if (page < 1 || page > pageCountFor(rowCount)) {
        return {};
    }
    const int first = page == 1 ? 0 : rl::firstPageRows + (page - 2) * rl::laterPageRows;
    const int capacity = page == 1 ? rl::firstPageRows : rl::laterPageRows;
    return {first, std::clamp(rowCount - first, 0, capacity)};
}

QString RecordReport::footerText(int page) const {
    return QString::number(page) + u'/' + QString::number(pageCount());
}

QString RecordReport::cellText(int row, RecordField field) const {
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
    items.reserve(3 + static_cast<std::size_t>(rows.count + 1) * rl::columns.size() + 1);

    double top = rl::marginTop;
    if (page == 1) {
        const double titleWidth = 42;
        items.push_back({inBand(top, (rl::bandWidth - titleWidth) / 2, 1, titleWidth, 5),
                         QStringLiteral("Data"), Qt::AlignCenter, rl::titlePointSize, false});
        items.push_back({inBand(top, 162, 12, 19, 5), m_dateText, Qt::AlignLeft | Qt::AlignTop,
                         rl::textPointSize, false});
        items.push_back({inBand(top, 181, 12, 12, 5), m_timeText, Qt::AlignLeft | Qt::AlignTop,
                         rl::textPointSize, false});
        top += rl::titleBandHeight;
    }
    for (const rl::Column& c : rl::columns) {
        items.push_back({inBand(top, c.left, 0, c.width, rl::headerBandHeight),
                         QString::fromLatin1(c.header), Qt::AlignCenter, rl::textPointSize, true});
    }
    top += rl::headerBandHeight;
    for (int i = 0; i < rows.count; ++i) {
        const int row = rows.first + i;
        for (const rl::Column& c : rl::columns) {
            items.push_back({inBand(top, c.left, 0, c.width, rl::dataBandHeight),
                             cellText(row, c.field), c.dataAlignment, rl::textPointSize, true});
        }
        top += rl::dataBandHeight;
    }
    const double footerTop = rl::paperHeight - rl::marginBottom - rl::footerBandHeight;
    items.push_back({inBand(footerTop, 175, 1, 25, 5), footerText(page),
                     Qt::AlignLeft | Qt::AlignTop, rl::textPointSize, false});
    return items;
}
