/*
 * Presents the record table as a flat, read-only grid model whose row count is its own m_rows,
 * which changes only through the table's signals. An announced append range becomes one row
 * insertion at the end, and a clear becomes a model reset. Cells are read from the table on
 * demand, and null fields show as empty.
 */
#include "TRecordModel.h"

#include "RecordTable.h"

TRecordModel::TRecordModel(RecordTable* table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_rows(table->rowCount()) {
    connect(table, &RecordTable::rowsAppended, this, &TRecordModel::onRowsAppended);
    connect(table, &RecordTable::cleared, this, &TRecordModel::onCleared);
}

int TRecordModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TRecordModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : recordFieldCount;
}

QVariant TRecordModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the table's count, not m_rows, because the two can differ.
    if (!index.isValid() || index.row() >= m_table->rowCount()) {
        return {};
    }
    const auto field = static_cast<RecordField>(index.column());
    if (role == Qt::DisplayRole) {
        if (field == aNO) {
            const auto n = m_table->number(index.row());
            return n ? QVariant(*n) : QVariant();
        }
        const auto t = m_table->text(index.row(), field);
        return t ? QVariant(*t) : QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        // Numbers stand right-aligned, texts left-aligned, as a data grid shows them.
        return QVariant::fromValue(field == aNO ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant TRecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < recordFieldCount) {
        return recordColumnTitles()[static_cast<std::size_t>(section)];
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 &&
        section < m_rows) {
        // Row headers count from 1.
        return section + 1;
    }
    return {};
}

Qt::ItemFlags TRecordModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TRecordModel::onRowsAppended(int first, int last) {
    beginInsertRows(QModelIndex(), first, last);
    // The announced range ends at the table's last row, so the count becomes last + 1: rows
    // 100…149 make it 150.
    m_rows = last + 1;
    endInsertRows();
}

void TRecordModel::onCleared() {
    beginResetModel();
    m_rows = 0;
    endResetModel();
}
