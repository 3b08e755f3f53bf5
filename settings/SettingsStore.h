#pragma once

#include "WindowSettings.h"

#include <QString>

#include <functional>

// The settings file of one program: read once when made, written when the window ends.
// A file that cannot be read, is not a settings file, holds values that fail their
// checks, or cannot be written never stops the program: the window starts with its
// defaults (or with the values that passed) and the problem is told once, as one line.
class SettingsStore {
public:
    // Tells one problem; by default a line on stderr.
    using Warning = std::function<void(const QString& line)>;

    explicit SettingsStore(QString fileName, Warning warning = {});

    // The program's file in the user's XDG config folder:
    // $XDG_CONFIG_HOME/VELOR/<program>.conf (~/.config/VELOR/… when unset).
    static QString defaultFileName(const QString& program);

    const QString& fileName() const { return m_fileName; }
    // The values read at start; the defaults when the file could not be used.
    const WindowSettings& values() const { return m_values; }
    // Whether the file can be written (checked at start).
    bool writable() const { return m_writable; }

    // Writes the values; false (told once) when the file cannot be written. A file that
    // was not a settings file is replaced.
    bool save(const WindowSettings& values);

private:
    void load();
    void warn(const QString& problem);

    QString m_fileName;
    Warning m_warning;
    WindowSettings m_values;
    bool m_writable = true;
    bool m_replace = false; // the file held no usable settings: start it afresh
    bool m_warned = false;
};
