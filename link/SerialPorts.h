#pragma once

#include <QString>
#include <QStringList>

class QSerialPort;

// The serial ports of the machine, as a user would pick them: the port names
// ("ttyUSB0", "COM3"), without the legacy 8250 entries that have no UART behind them.
QStringList availableSerialPortNames();

// True for a legacy "ttyS" entry whose UART type reads 0 (no hardware) or cannot be
// read under sysClassTty; every other name is a real port. Always false off Linux.
bool isPortWithoutHardware(const QString& portName,
                           const QString& sysClassTty = QStringLiteral("/sys/class/tty"));

// Sets the inter-character read time-out of an open port; the platform rounds it to
// what it can hold (tenths of a second on POSIX terminals). False when refused.
bool setReadIntervalTimeout(QSerialPort& port, int milliseconds);
