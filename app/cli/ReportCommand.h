#pragma once

#include "CommandLine.h"

#include <memory>

// velor-cli report FILE --pdf OUT: the printed record report of a record file, written
// as PDF without a display. Makes its own (GUI, offscreen) application object: text needs
// the font database. Takes main's arguments whole.
int runReportCommand(int argc, char** argv);

// The options and help of velor-cli report.
std::unique_ptr<CommandLine> reportCommandLine();
