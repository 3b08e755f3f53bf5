/*
 * Takes the extension from a name filter's first "*.ext" pattern and applies it twice: while the
 * dialog is open, as the default suffix that follows the selected type, and after it closes, by
 * appending it to the chosen name.
 */
#include "SaveFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

QString nameFilterSuffix(const QString& filter) {
    // Only the first match counts, so "(*.png *.jpg)" gives "png", and "All files (*)" gives none.
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9_]+))"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString withFilterSuffix(const QString& name, const QString& filter) {
    const QString suffix = nameFilterSuffix(filter);
    // QFileInfo reads the suffix from the last path component only, so "/d/v1.2/session3" has
    // none. A name ending in a dot is also left as it is.
    if (name.isEmpty() || suffix.isEmpty() || !QFileInfo(name).suffix().isEmpty() ||
        name.endsWith(u'.')) {
        return name;
    }
    return name + u'.' + suffix;
}

void followSelectedTypeSuffix(QFileDialog& dialog) {
    const QString selected = dialog.selectedNameFilter();
    // A filter without an extension leaves the current default suffix unchanged.
    if (!nameFilterSuffix(selected).isEmpty()) {
        dialog.setDefaultSuffix(nameFilterSuffix(selected));
    }
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         const QString suffix = nameFilterSuffix(filter);
                         if (!suffix.isEmpty()) {
                             dialog.setDefaultSuffix(suffix);
                         }
                     });
}

QString chosenSaveFileName(QFileDialog& dialog, int execResult) {
    if (execResult != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // Only the first selected file is used.
    return withFilterSuffix(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter());
}
