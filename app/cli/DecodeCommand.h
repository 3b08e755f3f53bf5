#pragma once

#include <QStringList>

// velor-cli decode [FILE]: decodes the meter's raw bytes from FILE or standard input.
int runDecodeCommand(const QStringList& args);

class QIODevice;

// The same over given streams: standardInput stands for standard input, the rows go to
// the file descriptor outputFd, messages to standard error. Returns the exit code.
int runDecodeCommand(const QStringList& args, QIODevice* standardInput, int outputFd);
