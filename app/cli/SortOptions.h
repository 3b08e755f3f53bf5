#pragma once

#include "SortSetup.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class SortingLot;
class QCoreApplication;
class ReadingStatistics;
struct SortedPart;
class RecordRowSink;
struct ReadRow;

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

// Reads a record file (any of its forms) into the sink; on failure prints one line to
// standard error and returns the exit status (1), else 0.
int readRecordFileForCli(const QString& fileName, RecordRowSink* sink);
// Reads the file's rows one at a time, keeping none: addRow takes each row in file order,
// read as statistics and sorting read it; startOver (when the reader starts the file
// again) makes it forget those it took. Returns as readRecordFileForCli.
int streamRecordFileForCli(const QString& fileName,
                           const std::function<void(const ReadRow& row)>& addRow,
                           const std::function<void()>& startOver);

// The statistics and the lot as JSON objects (without a line end).
void appendStatisticsJson(std::string& out, const ReadingStatistics& stats);
void appendLotStatsJson(std::string& out, const SortingLot& lot);
// One part as an object: {"part": n, "row": NO, "value": x, "secondary": x|null,
// "deviation": d|null, "bin": "1"}.
void appendPartJson(std::string& out, const SortingLot& lot, const SortedPart& part);
// The members "bins": [{"name", "low", "high", "count"}, …, AUX, OUT], "unsettled": n.
void appendBinsJson(std::string& out, const SortingLot& lot);

// Whether the command line asks for a PDF (--pdf), and the application object a command
// needs: one that paints text (on no display, whatever there is) when it does.
bool asksForPdf(int argc, char** argv);
std::unique_ptr<QCoreApplication> cliApplication(int& argc, char** argv, bool painting);
