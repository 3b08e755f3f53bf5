/*
 * Feeds each row of the record table, read once through the row reader, into the statistics and,
 * while a setup is given, into the sorting lot. Rows already present are taken in the constructor
 * and later ones from the table's append announcements. m_lotStartRow marks where the lot's rows
 * begin.
 */
#include "BenchSession.h"

#include "RecordTable.h"

BenchSession::BenchSession(const RecordTable* table, QObject* parent)
    : QObject(parent), m_table(table) {
    connect(table, &RecordTable::rowsAppended, this, &BenchSession::takeRows);
    connect(table, &RecordTable::cleared, this, &BenchSession::tableCleared);
    for (int row = 0; row < table->rowCount(); ++row) {
        m_stats.add(m_reader.read(sortRowOf(*table, row)));
    }
}

void BenchSession::setSetup(std::optional<SortSetup> setup) {
    m_lot.reset();
    if (setup) {
        m_lot = std::make_unique<SortingLot>(std::move(*setup));
        // A new lot replays the rows from m_lotStartRow on, so changing the setup re-sorts the
        // same rows.
        for (int row = m_lotStartRow; row < m_table->rowCount(); ++row) {
            m_lot->add(m_reader.read(sortRowOf(*m_table, row)));
        }
    }
    emit changed(0);
}

void BenchSession::resetLot() {
    // The lot restarts at the next appended row; earlier rows remain in the statistics only.
    m_lotStartRow = m_table->rowCount();
    if (m_lot) {
        m_lot->reset();
    }
    emit changed(0);
}

const SortedPart* BenchSession::lastPart() const {
    return m_lot && !m_lot->parts().empty() ? &m_lot->parts().back() : nullptr;
}

void BenchSession::takeRows(int first, int last) {
    int parts = 0;
    for (int row = first; row <= last; ++row) {
        const ReadRow r = m_reader.read(sortRowOf(*m_table, row));
        m_stats.add(r);
        if (m_lot && m_lot->add(r)) {
            ++parts;
        }
    }
    emit changed(parts);
}

void BenchSession::tableCleared() {
    m_stats.clear();
    m_lotStartRow = 0;
    if (m_lot) {
        m_lot->reset();
    }
    emit changed(0);
}
