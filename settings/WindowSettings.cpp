/*
 * Maps WindowSettings to and from fixed QSettings keys grouped by window. Reading takes a key only
 * when QSettings gives it as the expected type and, for repeat, interval and page size, only when
 * its text also passes a check. A rejected key keeps its default and its name goes to the rejected
 * list. Writing stores each set value and removes each empty or unset one, so a cleared setting
 * leaves the file.
 */
#include "WindowSettings.h"

#include "RangeText.h"
#include "SamplingInterval.h"

#include <QSettings>
#include <QStringList>

namespace {

// Key names in the file; the group says which window they belong to.
const QString geometryKey = QStringLiteral("MainWindow/geometry");
const QString splitterKey = QStringLiteral("MainWindow/splitter");
const QString repeatKey = QStringLiteral("Recording/repeat");
const QString intervalKey = QStringLiteral("Recording/samplingInterval");
const QString pageSizeKey = QStringLiteral("Chart/pageSize");
const QString deviceKey = QStringLiteral("Connection/device");
const QString openFolderKey = QStringLiteral("Folders/open");
const QString saveFolderKey = QStringLiteral("Folders/save");
const QString pictureFolderKey = QStringLiteral("Folders/picture");

// A value QSettings could not give as the type asked for counts as rejected.
QString textValue(const QSettings& s, const QString& key, QStringList* rejected) {
    // An absent key is not rejected; it just keeps the default.
    const QVariant v = s.value(key);
    if (!v.isValid()) {
        return {};
    }
    // Any other type QSettings produced is rejected rather than converted.
    if (v.typeId() != QMetaType::QString) {
        if (rejected) {
            *rejected << key;
        }
        return {};
    }
    return v.toString();
}

QByteArray bytesValue(const QSettings& s, const QString& key, QStringList* rejected) {
    const QVariant v = s.value(key);
    if (!v.isValid()) {
        return {};
    }
    if (v.typeId() != QMetaType::QByteArray) {
        if (rejected) {
            *rejected << key;
        }
        return {};
    }
    return v.toByteArray();
}

// Keeps the text only when the check passes.
QString checked(const QString& text, bool ok, const QString& key, QStringList* rejected) {
    // An empty text counts as unset, not as rejected.
    if (text.isEmpty()) {
        return {};
    }
    if (!ok) {
        if (rejected) {
            *rejected << key;
        }
        return {};
    }
    return text;
}

bool validPageSize(const QString& text) {
    // pageSizeFromText falls back to the default for anything it does not take.
    return text == QString::number(pageSizeFromText(text));
}

void setOrRemove(QSettings& s, const QString& key, const QString& text) {
    if (text.isEmpty()) {
        s.remove(key);
    } else {
        s.setValue(key, text);
    }
}

void setOrRemove(QSettings& s, const QString& key, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        s.remove(key);
    } else {
        s.setValue(key, bytes);
    }
}

} // namespace

WindowSettings readWindowSettings(const QSettings& s, QStringList* rejected) {
    WindowSettings w;
    w.geometry = bytesValue(s, geometryKey, rejected);
    w.splitter = bytesValue(s, splitterKey, rejected);
    // Lower-cased first, so "True" and "FALSE" are accepted; any other non-empty text is rejected.
    const QString repeat = textValue(s, repeatKey, rejected).toLower();
    if (repeat == QLatin1String("true") || repeat == QLatin1String("false")) {
        w.repeat = repeat == QLatin1String("true");
    } else if (!repeat.isEmpty() && rejected) {
        *rejected << repeatKey;
    }
    const QString interval = textValue(s, intervalKey, rejected);
    w.samplingInterval =
        checked(interval, samplingIntervalSeconds(interval) > 0, intervalKey, rejected);
    const QString pageSize = textValue(s, pageSizeKey, rejected);
    w.pageSize = checked(pageSize, validPageSize(pageSize), pageSizeKey, rejected);
    // The device and folder texts get no check beyond their type.
    w.device = textValue(s, deviceKey, rejected);
    w.openFolder = textValue(s, openFolderKey, rejected);
    w.saveFolder = textValue(s, saveFolderKey, rejected);
    w.pictureFolder = textValue(s, pictureFolderKey, rejected);
    return w;
}

void writeWindowSettings(QSettings& s, const WindowSettings& w) {
    setOrRemove(s, geometryKey, w.geometry);
    setOrRemove(s, splitterKey, w.splitter);
    // An unset repeat is removed; a set one is written as the lower-case text the reader accepts.
    if (w.repeat) {
        s.setValue(repeatKey, *w.repeat ? QStringLiteral("true") : QStringLiteral("false"));
    } else {
        s.remove(repeatKey);
    }
    setOrRemove(s, intervalKey, w.samplingInterval);
    setOrRemove(s, pageSizeKey, w.pageSize);
    setOrRemove(s, deviceKey, w.device);
    setOrRemove(s, openFolderKey, w.openFolder);
    setOrRemove(s, saveFolderKey, w.saveFolder);
    setOrRemove(s, pictureFolderKey, w.pictureFolder);
}
