#pragma once

#include <QStringList>

#include <optional>

// Which window program is starting.
enum class WindowProgram { Velor, VelorDemo };

// Reads velor's or velor-demo's command line before any application object exists, so
// --help and --version work without a display. The window system's own options
// (-platform NAME, -style NAME, …) are left for the application object. Empty: go on
// and start the window, with the positional arguments in *positionals. Otherwise the
// exit status to end with (0 after --help or --version, 2 after a bad option).
// velor-demo's --parts NOMINAL:TOL% (the simulated meter plays a sorting session) goes
// into *parts when given.
std::optional<int> parseWindowCommandLine(WindowProgram program, int argc, char** argv,
                                          QStringList* positionals, QString* parts = nullptr);
