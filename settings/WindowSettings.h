#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

// What the main window remembers between runs. An empty or unset member was not
// remembered (or did not pass its check) and keeps the window's default.
struct WindowSettings {
    QByteArray geometry; // the window's saveGeometry(): place, size, maximized
    QByteArray splitter; // Splitter1's saveState()
    std::optional<bool> repeat;
    QString samplingInterval; // the interval box's text, a valid interval
    QString pageSize;         // the range box's text, a valid page size
    QString device;           // the cbbDevices entry the user picked
    QString openFolder;       // last folder of the open dialog
    QString saveFolder;       // last folder of the record save dialog
    QString pictureFolder;    // last folder of the chart picture dialog

    bool operator==(const WindowSettings&) const = default;
};

// Reads the settings; keys whose values fail their check are left at their defaults and
// their names added to rejected (when given).
WindowSettings readWindowSettings(const QSettings& settings, QStringList* rejected = nullptr);
// Writes every remembered value; unset ones are removed from the file.
void writeWindowSettings(QSettings& settings, const WindowSettings& values);
