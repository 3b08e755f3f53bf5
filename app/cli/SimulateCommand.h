#pragma once

#include "CommandLine.h"

#include <QStringList>

#include <memory>

// velor-cli simulate: the simulated meter written into a new pseudo-terminal.
int runSimulateCommand(const QStringList& args);

// The options and help of velor-cli simulate.
std::unique_ptr<CommandLine> simulateCommandLine();
