// The platform side of the serial link: which ports exist and the one line setting
// Qt Serial Port does not reach.
#include "SerialPorts.h"

#include <QFile>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

QStringList availableSerialPortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!isPortWithoutHardware(info.portName())) {
            names << info.portName();
        }
    }
    return names;
}

bool isPortWithoutHardware(const QString& portName, const QString& sysClassTty) {
#ifdef Q_OS_LINUX
    // The kernel registers ttyS0..ttySn whether or not a UART answers; the serial core
    // gives each a "type" attribute, 0 (PORT_UNKNOWN) where nothing was found.
    if (!portName.startsWith(QLatin1String("ttyS"))) {
        return false;
    }
    QFile type(sysClassTty + u'/' + portName + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly)) {
        return true;
    }
    bool ok = false;
    const int value = type.readAll().trimmed().toInt(&ok);
    return !ok || value == 0;
#else
    (void)portName;
    (void)sysClassTty;
    return false;
#endif
}

bool setReadIntervalTimeout(QSerialPort& port, int milliseconds) {
#ifdef Q_OS_UNIX
    const int handle = port.handle();
    termios tio{};
    if (::tcgetattr(handle, &tio) != 0) {
        return false;
    }
    // VTIME counts tenths of a second; VMIN stays as Qt set it (0: reads never block).
    tio.c_cc[VTIME] = static_cast<cc_t>(std::min(255, (milliseconds + 99) / 100));
    return ::tcsetattr(handle, TCSANOW, &tio) == 0;
#else
    // Qt Serial Port sets the Windows read time-outs itself; nothing to add there.
    (void)port;
    (void)milliseconds;
    return true;
#endif
}
