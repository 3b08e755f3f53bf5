/*
 * Builds SortRow views of a record row's mode, value and unit texts for both displays, either from
 * a row index of a table or from a row in the table's encoded form. Both look the texts up in the
 * table's pool and map the null text id to an empty view.
 */
#include "SortRow.h"

#include "RecordTable.h"

namespace {

QStringView pooled(const RecordTable& pool, RecordTable::TextId id) {
    return id == RecordTable::nullText ? QStringView() : QStringView(pool.poolText(id));
}

QStringView pooled(const RecordTable& table, int row, RecordField field) {
    return pooled(table, table.textId(row, field));
}

} // namespace

SortRow sortRowOf(const RecordTable& table, int row) {
    SortRow r;
    // A row without a number gets 0.
    r.number = table.number(row).value_or(0);
    r.primaryMode = pooled(table, row, RecordField::aMMode);
    r.primaryValue = pooled(table, row, RecordField::aMValue);
    r.primaryUnit = pooled(table, row, RecordField::aMUnit);
    r.secondaryMode = pooled(table, row, RecordField::aSMode);
    r.secondaryValue = pooled(table, row, RecordField::aSValue);
    r.secondaryUnit = pooled(table, row, RecordField::aSUnit);
    return r;
}

SortRow sortRowOf(const RecordTable& pool, const RecordTable::EncodedRow& row) {
    const auto text = [&](RecordField field) {
        // The encoded row's texts start at aMMode, so the field minus aMMode indexes them.
        return pooled(pool, row.texts[static_cast<std::size_t>(field - aMMode)]);
    };
    SortRow r;
    r.number = row.hasNumber ? row.number : 0;
    r.primaryMode = text(RecordField::aMMode);
    r.primaryValue = text(RecordField::aMValue);
    r.primaryUnit = text(RecordField::aMUnit);
    r.secondaryMode = text(RecordField::aSMode);
    r.secondaryValue = text(RecordField::aSValue);
    r.secondaryUnit = text(RecordField::aSUnit);
    return r;
}
