/*
 * Derives a record file's format and its save name from the extension. The extension is searched
 * for only after the last path separator, so a dot in a folder name never counts.
 */
#include "RecordFileName.h"

#include <algorithm>

QString recordFileExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
#ifdef Q_OS_WIN
    const qsizetype separator = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
#else
    const qsizetype separator = fileName.lastIndexOf(u'/');
#endif
    // Example: for "/a.b/data" the dot at index 2 comes before the separator at index 4, so the
    // name has no extension. "x.XML" gives ".xml".
    if (dot < 0 || dot < separator) {
        return {};
    }
    return fileName.mid(dot).toLower();
}

RecordFileFormat recordFileFormat(const QString& fileName) {
    return recordFileExtension(fileName) == u".xml" ? RecordFileFormat::Xml
                                                    : RecordFileFormat::Text;
}

QString recordSaveFileName(const QString& fileName) {
    const QString ext = recordFileExtension(fileName);
    if (ext == u".xml" || ext == u".xls" || ext == u".txt") {
        return fileName;
    }
    return fileName + QStringLiteral(".xls");
}
