#pragma once

#include "RecordFields.h"

#include <QStringList>

#include <array>

class QFontMetrics;
class QTableView;

// The widest texts a recorded reading can put into each column of the record grid, column
// by column: every status, mode, unit and frequency text, values of five digits with
// either decimal separator, row numbers up to 999999 and the time stamp, each digit
// written as the font's widest digit.
std::array<QStringList, recordFieldCount> recordLongestTexts(const QFontMetrics& font,
                                                             QChar timeSeparator);

// The column widths the grid needs to show every longest text of a column and the
// column's title whole: the table's width, or more where the grid's font and style need
// it. A table width of 0 stands for the grid's width of a 20-character field.
std::array<int, recordFieldCount>
recordColumnWidthsFor(const QTableView& grid, const std::array<int, recordFieldCount>& table,
                      QChar timeSeparator);
