#pragma once

#include "CommandLine.h"

#include <QStringList>

#include <memory>

// velor-cli list: the meter cables (bridges) and serial ports present.
int runListCommand(const QStringList& args);

// The options and help of velor-cli list.
std::unique_ptr<CommandLine> listCommandLine();
