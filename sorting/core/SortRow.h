#pragma once

#include "RecordTable.h"

#include <QStringView>

#include <cstdint>

// The texts of one record row that statistics and sorting read: the mode, value and unit
// of both displays as the row stores them ("Cs", "100.23", "nF"; "D", "0.005", "").
struct SortRow {
    std::int64_t number = 0; // the row's NO
    QStringView primaryMode;
    QStringView primaryValue;
    QStringView primaryUnit;
    QStringView secondaryMode;
    QStringView secondaryValue;
    QStringView secondaryUnit;
};

// Row `row` of the table as a SortRow; its views point into the table's text pool and
// stay valid while the table holds its texts (until it is cleared).
SortRow sortRowOf(const RecordTable& table, int row);
// A row in the table's stored form as a SortRow; its text ids index the pool.
SortRow sortRowOf(const RecordTable& pool, const RecordTable::EncodedRow& row);
