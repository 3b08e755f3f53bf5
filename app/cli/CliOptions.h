#pragma once

#include "CliRowFormat.h"

#include <QChar>
#include <QString>

#include <optional>

class CommandLine;

// The options that decode and record share: which frames become rows, how the rows look
// and where they go besides standard output.
struct CliRowOptions {
    bool changes = false;
    QChar decimalSeparator;                  // the locale's unless given
    CliRowFormat format = CliRowFormat::Tsv; // of standard output
    bool formatGiven = false;
    QString output;                        // empty: none; "-": standard output
    std::optional<CliFileForm> outputForm; // of a named output file
};

// Registers --changes, --decimal-separator, --format and -o/--output; outputHelp says
// what the command does with the output file.
void addRowOptions(CommandLine* line, const QString& outputHelp);
// Reads them back; 0, or 2 after the message (an unknown form or extension).
int readRowOptions(const CommandLine& line, CliRowOptions* options);

// Where the bridges come from: --sim, --library PATH and --sim-bridges N.
struct CliBridgeOptions {
    QString library;    // the bridge library's file name next to velor-cli, or a path
    int simBridges = 1; // with the simulated library: how many bridges it offers
};

void addBridgeOptions(CommandLine* line);
int readBridgeOptions(const CommandLine& line, CliBridgeOptions* options);

// Loads the library now and, when it is the simulated one and more than one bridge is
// asked for, plugs in SIM0002, SIM0003, …, which the link then finds as real ones.
// Keeps the library loaded until the process ends.
void prepareSimulatedBridges(const CliBridgeOptions& options);
