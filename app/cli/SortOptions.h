#pragma once

#include "SortSetup.h"

#include <QString>

#include <string>

class SortingLot;
class ReadingStatistics;
class RecordTable;

// The sorting options that `velor-cli sort` and `velor-cli record` share:
//   --nominal 100nF --tolerance 1,2,5 [--secondary-max X] [--secondary-min X]
//   [--settle K] [--band B]
inline constexpr const char* sortOptionNames[] = {"--nominal", "--tolerance", "--secondary-max",
                                                  "--secondary-min", "--settle", "--band"};
bool isSortOption(const QString& arg);
// Takes one option with its value into the texts.
void takeSortOption(const QString& arg, const QString& value, SortSetupTexts* texts);
// The options' help lines.
const char* sortOptionsHelp();

// Reads a record file (any of its forms) into the table; on failure prints one line to
// standard error and returns the exit status (1), else 0.
int readRecordFileForCli(const QString& fileName, RecordTable* table);

// The statistics and the lot as JSON objects (without a line end).
void appendStatisticsJson(std::string& out, const ReadingStatistics& stats);
void appendLotStatsJson(std::string& out, const SortingLot& lot);
