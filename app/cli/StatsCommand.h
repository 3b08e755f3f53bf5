#pragma once

// velor-cli stats FILE [--format text|json]: statistics per quantity of a record file.
int runStatsCommand(int argc, char** argv);
