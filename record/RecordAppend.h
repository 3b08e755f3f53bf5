#pragma once

#include "RecordRow.h"
#include "RecordTable.h"

// AppendRecord's table step: appends a row of the given texts numbered one past the rows
// the table holds (rows opened from files count too; their own numbers are not looked at).
// Returns the values appended.
RecordValues appendRecordRow(RecordTable* table, const RecordRowTexts& texts);
