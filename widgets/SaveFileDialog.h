#pragma once

#include <QString>

class QFileDialog;

// Save dialogs whose selected file type decides the extension of a name typed without one.

// The extension of a name filter's first pattern: "Txt File(*.txt)" gives "txt"; empty when
// the filter names none.
QString nameFilterSuffix(const QString& filter);
// The name with the filter's extension appended when the name has no extension of its own.
QString withFilterSuffix(const QString& name, const QString& filter);
// Keeps the dialog's default suffix on the extension of the type the user selects (the
// dialog appends it, and asks about overwriting, for the name as it will be written).
void followSelectedTypeSuffix(QFileDialog& dialog);
// The file the user chose in an accepted save dialog, with the selected type's extension
// when the name has none; empty when the dialog was cancelled.
QString chosenSaveFileName(QFileDialog& dialog, int execResult);
