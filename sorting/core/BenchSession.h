#pragma once

#include "ReadingStatistics.h"
#include "SortingLot.h"

#include <QObject>

#include <memory>
#include <optional>

class RecordTable;

// What the Bench window follows: the statistics of every row of the record table and,
// once a setup is given, the lot sorted from its rows. Rows are taken as the table
// announces them (recorded or opened); Clear starts both afresh. Reset lot starts the lot
// (not the statistics) again from the next row. GUI thread only; the work per row is a
// few hundred nanoseconds, the widgets are told once per batch.
class BenchSession : public QObject {
    Q_OBJECT
public:
    // Takes in the rows the table holds already.
    explicit BenchSession(const RecordTable* table, QObject* parent = nullptr);

    // A new setup sorts the rows since the lot began again; none stops sorting.
    void setSetup(std::optional<SortSetup> setup);
    void resetLot();

    const ReadingStatistics& statistics() const { return m_stats; }
    // Null while no setup is given.
    const SortingLot* lot() const { return m_lot.get(); }
    // The part sorted last, or null.
    const SortedPart* lastPart() const;

signals:
    // Rows were taken in (or the table was cleared); partsSorted tells how many parts
    // the batch completed.
    void changed(int partsSorted);

private:
    void takeRows(int first, int last);
    void tableCleared();

    const RecordTable* m_table;
    RowReader m_reader; // one reading per row for the statistics and the lot
    ReadingStatistics m_stats;
    std::unique_ptr<SortingLot> m_lot;
    int m_lotStartRow = 0;
};
