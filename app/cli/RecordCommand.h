#pragma once

#include "CommandLine.h"

#include <QStringList>

#include <memory>

// velor-cli record: logs the meter's readings live from a bridge or a serial port.
int runRecordCommand(const QStringList& args);

// The options and help of velor-cli record.
std::unique_ptr<CommandLine> recordCommandLine();
// Registers record's options; other features add theirs after these.
void addRecordOptions(CommandLine* line);
