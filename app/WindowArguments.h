#pragma once

#include <QStringList>

// What the window programs are given on their command line (by a user or by the desktop's
// "Open with"): record files to open into the table, and for velor-demo serial ports to
// offer. Options are left to whoever parses them; unknown ones are ignored here.
struct WindowArguments {
    QStringList files; // record files, in the order given
    QStringList ports; // serial ports (character devices) to offer after the machine's own
};

// arguments: the program's arguments, the program's name first. With
// serialDevicesArePorts an argument that is a character device (a path, or a name under
// /dev such as ttyUSB0) is a serial port; every other argument is a file.
WindowArguments parseWindowArguments(const QStringList& arguments, bool serialDevicesArePorts);

// Whether the name is a character device: the path itself, or /dev/<name>.
bool isCharacterDevice(const QString& name);
