#include "SortRow.h"

#include "RecordTable.h"

namespace {

QStringView pooled(const RecordTable& table, int row, RecordField field) {
    const RecordTable::TextId id = table.textId(row, field);
    return id == RecordTable::nullText ? QStringView() : QStringView(table.poolText(id));
}

} // namespace

SortRow sortRowOf(const RecordTable& table, int row) {
    SortRow r;
    r.number = table.number(row).value_or(0);
    r.primaryMode = pooled(table, row, RecordField::aMMode);
    r.primaryValue = pooled(table, row, RecordField::aMValue);
    r.primaryUnit = pooled(table, row, RecordField::aMUnit);
    r.secondaryMode = pooled(table, row, RecordField::aSMode);
    r.secondaryValue = pooled(table, row, RecordField::aSValue);
    r.secondaryUnit = pooled(table, row, RecordField::aSUnit);
    return r;
}
