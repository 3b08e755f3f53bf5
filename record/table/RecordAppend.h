#pragma once

#include "RecordRow.h"
#include "RecordTable.h"

// The values of a recorded row: its number and texts.
RecordValues recordValues(std::int32_t number, const RecordRowTexts& texts);

// AppendRecord's table step: appends a row of the given texts numbered one past the rows
// the table holds (rows opened from files count too; their own numbers are not looked at).
// Returns the values appended.
RecordValues appendRecordRow(RecordTable* table, const RecordRowTexts& texts);
