#pragma once

#include "CommandLine.h"

#include <QStringList>

#include <memory>

// The options and help of velor-cli decode.
std::unique_ptr<CommandLine> decodeCommandLine();

// velor-cli decode [FILE]: decodes the meter's raw bytes from FILE or standard input.
int runDecodeCommand(const QStringList& args);

class QIODevice;

// The same over given streams: standardInput stands for standard input, the rows go to
// the file descriptor outputFd, messages to standard error. Returns the exit code.
int runDecodeCommand(const QStringList& args, QIODevice* standardInput, int outputFd);
