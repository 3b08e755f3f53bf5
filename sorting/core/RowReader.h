#pragma once

#include "SortRow.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One record row's values as numbers in their base units, read once and shared by the
// statistics and the lot.
struct ReadRow {
    std::int64_t number = 0;
    QStringView primaryMode;
    std::optional<double> primary;
    const QString* primaryUnit = nullptr; // the base unit, when primary is a number
    QStringView secondaryMode;
    std::optional<double> secondary;
    const QString* secondaryUnit = nullptr;
};

// Reads rows as baseUnitValue does (either decimal separator, "3282.", exact decimal
// scaling), remembering the few unit texts a table holds, so that a row costs no
// allocation. The unit pointers stay valid for the reader's life.
class RowReader {
public:
    ReadRow read(const SortRow& row);
    // A row in the table's stored form, its text ids indexing the pool: each distinct value
    // text is read once per unit it comes with. The pool must only grow while this reader
    // reads its rows (a stream's pool does; a table's until it is cleared).
    ReadRow read(const RecordTable& pool, const RecordTable::EncodedRow& row);
    // The value in the base unit; *baseUnit set when it is a number.
    std::optional<double> value(QStringView valueText, QStringView unitText,
                                const QString** baseUnit);

private:
    struct Unit {
        QString text;
        bool known = false;
        QString base;
        int exponent = 0;
    };
    const Unit& unit(QStringView text);
    std::optional<double> storedValue(const RecordTable& pool, RecordTable::TextId value,
                                      RecordTable::TextId unit, const QString** baseUnit);

    // What a value text id read as, with the unit id it was read with.
    struct Memo {
        bool filled = false;
        RecordTable::TextId unit = RecordTable::nullText;
        std::optional<double> value;
        const QString* baseUnit = nullptr;
    };

    std::vector<Unit> m_units; // the known unit texts met so far; never moves or shrinks
    std::size_t m_last = 0;
    std::vector<Memo> m_memo; // by value text id
};
