#pragma once

#include <QStringList>

// velor-cli simulate: the simulated meter written into a new pseudo-terminal.
int runSimulateCommand(const QStringList& args);
