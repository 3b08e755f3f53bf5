#pragma once

#include <QString>

#include <string>

class SortingLot;
struct SortedPart;

// The parts of a lot as CSV, one line per part after a header line:
//   part,row,mode,value,unit,secondary_mode,secondary,secondary_unit,deviation,bin
// Numbers in the base unit with "." whatever the locale; an empty field where a part has
// no such value. Lines end with LF.
std::string lotCsvHeader();
void appendLotCsvLine(std::string& out, const SortingLot& lot, const SortedPart& part);
std::string lotCsv(const SortingLot& lot);

// Writes the CSV to the file through a temporary file that replaces it only when
// complete. False with *error set when it cannot be written.
bool writeLotCsv(const SortingLot& lot, const QString& fileName, QString* error);
