#pragma once

#include "DeviceWatcher.h"
#include "TReadThread.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class RecordReport;

// What the main window is built with. velor uses the defaults; velor-demo and the tests
// point the bridge library elsewhere or fix the decimal separator.
struct MainWindowOptions {
    // File name of the HID-to-UART bridge library, looked up in the executable's folder.
    QString bridgeLibraryName = QStringLiteral("libslabhidtouart.so");
    // Replaces the system locale's decimal separator (tests); unset: QLocale::system().
    std::optional<QChar> decimalSeparator;
    // Makes the USB link's device watcher (tests drive a manual one); empty: udev.
    std::function<std::unique_ptr<DeviceWatcher>()> deviceWatcher;
    // Starts the USB link's reader thread (tests make it fail); empty: a std::thread.
    TReadThread::Launcher readerThreadLauncher;
    // Lists the serial ports offered after the bridges (tests and the demo name
    // pseudo-terminals); empty: the ports of the machine.
    std::function<QStringList()> serialPorts;
    // Period of the no-data watchdog timerDisconectedUSB; shortened only by tests.
    int watchdogIntervalMs = 10000;
    // Shows the built report (tests replace it); empty: the modal print preview.
    std::function<void(QWidget* parent, const RecordReport& report)> reportPreview;
    // Folder of the session journals; empty: the user's data folder
    // (RecordJournal::defaultDirectory()).
    QString journalDirectory;
    // The settings file the window reads at start and writes when it closes (velor and
    // velor-demo: one in the user's XDG config folder); empty: nothing is remembered.
    QString settingsFile;
    // Tells a problem with the settings file (one line); empty: on stderr.
    std::function<void(const QString&)> settingsWarning;
};
