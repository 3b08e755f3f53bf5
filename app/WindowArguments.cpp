/*
 * Sorts command-line names into record files and serial ports. A name counts as a port when it is
 * a character device: stat on Unix (also tried under /dev for bare names), or a COMn name
 * elsewhere. When serialDevicesArePorts is false, every name goes to files.
 */
#include "WindowArguments.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#else
#include <QRegularExpression>
#endif

namespace {

bool isCharacterDevicePath(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    // stat follows symbolic links, so a link to a serial device counts as a character device.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

bool isCharacterDevice(const QString& name) {
    if (isCharacterDevicePath(name)) {
        return true;
    }
#ifdef Q_OS_UNIX
    // A bare name such as ttyUSB0 is looked up under /dev only when it contains no slash and no
    // file of that name exists in the current folder.
    return !name.contains(u'/') && !QFileInfo::exists(name) &&
           isCharacterDevicePath(QStringLiteral("/dev/") + name);
#else
    // COM1 … COM256 are ports, not files.
    static const QRegularExpression comPort(QStringLiteral("^COM[0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return comPort.match(name).hasMatch();
#endif
}

WindowArguments parseWindowArguments(const QStringList& arguments, bool serialDevicesArePorts) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Record files to open (.xls, .txt, .xml)."),
                                 QStringLiteral("[FILE...]"));
    // Options are for the program to parse; here only the names after them count.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // parse() rather than process(): unknown options and parse errors are ignored instead of
    // ending the program, and only the positional names are used.
    parser.parse(arguments);
    WindowArguments result;
    for (const QString& arg : parser.positionalArguments()) {
        // Without serialDevicesArePorts, even a device name lands in files.
        if (serialDevicesArePorts && isCharacterDevice(arg)) {
            result.ports << arg;
        } else {
            result.files << arg;
        }
    }
    return result;
}
