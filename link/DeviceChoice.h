#pragma once

#include <QString>
#include <QStringList>

// The device a connect uses, out of the list the window offers: the bridges first, then
// the serial ports. A serial port is used only when it was chosen (picked by the user, or
// a remembered pick); without a choice the first bridge is, and with no bridge nothing is
// selected, so a connect reports that no device was found and opens no port.
struct DeviceChoice {
    int index = -1;  // the entry selected in the list; -1: none
    QString bridge;  // the bridge the USB link opens; empty: none
};

// bridges and ports as listed (each sorted); chosen: the entry picked, empty for none. A
// chosen entry no longer listed counts as no choice.
DeviceChoice chooseDevice(const QStringList& bridges, const QStringList& ports,
                          const QString& chosen);
