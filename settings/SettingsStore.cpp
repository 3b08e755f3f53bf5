/*
 * Loads one program's INI settings file at construction and decides from what it found whether
 * later saves may write it and whether it must be replaced first. An unreadable path leaves the
 * store unwritable. A file with NUL bytes or invalid UTF-8, or one QSettings reports as damaged,
 * is marked for replacement. Values that fail their checks keep their defaults. Every problem goes
 * through warn, which reports only the first one of the run.
 */
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cstdio>

namespace {

// A settings file is text: NUL bytes or bytes that are no UTF-8 mean it is something else
// (QSettings would take such a file as keys of garbage).
bool looksLikeText(const QByteArray& bytes) {
    if (bytes.contains('\0')) {
        return false;
    }
    // The whole content is decoded only to see whether the decoder flags an error; the text itself
    // is thrown away.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(bytes));
    return !utf8.hasError();
}

// Whether the file can be written, or created with the folders it needs.
bool canWrite(const QString& fileName) {
    QFileInfo file(fileName);
    if (file.exists()) {
        return file.isFile() && file.isWritable();
    }
    // Walks up to the nearest existing ancestor, since that is the folder where the missing ones
    // would be created. A path whose parent is itself is the root, and reaching it gives false.
    QFileInfo folder(file.absolutePath());
    while (!folder.exists()) {
        const QString parent = folder.absolutePath();
        if (parent == folder.absoluteFilePath()) {
            return false;
        }
        folder = QFileInfo(parent);
    }
    return folder.isDir() && folder.isWritable();
}

} // namespace

SettingsStore::SettingsStore(QString fileName, Warning warning)
    : m_fileName(std::move(fileName)), m_warning(std::move(warning)) {
    load();
}

QString SettingsStore::defaultFileName(const QString& program) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/VELOR/") + program + QStringLiteral(".conf");
}

void SettingsStore::load() {
    const QString shown = QDir::toNativeSeparators(m_fileName);
    const QFileInfo info(m_fileName);
    if (info.exists()) {
        QFile file(m_fileName);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
            m_writable = false; // never overwrite what could not be read
            warn(
                QStringLiteral("cannot read the settings file %1 (%2); starting with the "
                               "defaults")
                    .arg(shown, info.isFile() ? file.errorString() : QStringLiteral("not a file")));
            return;
        }
        if (!looksLikeText(file.readAll())) {
            // A file that is not text is replaced on save, so QSettings never writes into it.
            m_replace = true;
            warn(QStringLiteral("the settings file %1 is not a settings file; starting with "
                                "the defaults")
                     .arg(shown));
            m_writable = canWrite(m_fileName);
            return;
        }
    }
    // A missing file also reaches here; QSettings then reads no keys and every value keeps its
    // default.
    const QSettings settings(m_fileName, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        m_replace = true;
        warn(QStringLiteral("the settings file %1 is damaged; starting with the defaults")
                 .arg(shown));
    } else {
        QStringList rejected;
        m_values = readWindowSettings(settings, &rejected);
        if (!rejected.isEmpty()) {
            warn(QStringLiteral("the settings file %1 holds invalid values (%2); they keep "
                                "their defaults")
                     .arg(shown, rejected.join(QStringLiteral(", "))));
        }
    }
    // Checked after a damaged read as well, so a damaged file can still be replaced when its path
    // allows writing.
    m_writable = canWrite(m_fileName);
    if (!m_writable) {
        warn(QStringLiteral("the settings file %1 cannot be written; the settings of this run "
                            "will not be kept")
                 .arg(shown));
    }
}

bool SettingsStore::save(const WindowSettings& values) {
    // Nothing is written when load found the file unreadable or its path unwritable.
    if (!m_writable) {
        return false;
    }
    if (m_replace) {
        // Removing the old file first keeps QSettings from reading back its content; m_replace is
        // cleared so later saves update the file in place.
        QFile::remove(m_fileName);
        m_replace = false;
    }
    QSettings settings(m_fileName, QSettings::IniFormat);
    writeWindowSettings(settings, values);
    // sync forces the write now, so status reports on this save.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        warn(QStringLiteral("cannot write the settings file %1; the settings of this run are "
                            "not kept")
                 .arg(QDir::toNativeSeparators(m_fileName)));
        return false;
    }
    return true;
}

// One line for the whole run: the first problem found.
void SettingsStore::warn(const QString& problem) {
    if (m_warned) {
        return;
    }
    m_warned = true;
    if (m_warning) {
        m_warning(problem);
    } else {
        // Without an application object there is no executable path to name, so the line gets a
        // fixed prefix.
        const QString program = QCoreApplication::instance()
                                    ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                    : QStringLiteral("velor");
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(problem));
    }
}
