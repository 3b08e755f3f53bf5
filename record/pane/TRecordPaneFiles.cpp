// The record pane's file commands: saving cds1 and opening files into it.
#include "TRecordPane.h"

#include "RecordFileReader.h"
#include "RecordFileWriter.h"
#include "RecordTable.h"
#include "SaveFileDialog.h"
#include "SystemErrorBox.h"
#include "TRecordModel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>

#include <algorithm>

QStringList TRecordPane::columnTitlesInDisplayOrder() const {
    const QHeaderView* header = DBGrid1->horizontalHeader();
    QStringList titles;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        titles << Data1->headerData(logical, Qt::Horizontal).toString();
    }
    return titles;
}

void TRecordPane::inform(const QString& text) {
    if (m_information) {
        m_information(text);
    } else {
        QMessageBox::information(this, window()->windowTitle(), text);
    }
}

void TRecordPane::showError(const QString& text) {
    if (m_error) {
        m_error(text);
    } else {
        showSystemError(nullptr, text);
    }
}

bool TRecordPane::DBToFiles(const QString& fileName) {
    if (TRecordFileJob::running()) {
        return false;
    }
    // The rows as they are now; those recorded while the file is written are not in it.
    RecordTable rows(cds1->encoding());
    rows.copyRowsFrom(*cds1);
    const qint64 recordedAtStart = m_recordedRows;
    const qint64 clearsAtStart = m_clears;
    const QStringList header = columnTitlesInDisplayOrder();
    RecordFileProgress progress;
    RecordSaveResult result;
    TRecordFileJob(this, QStringLiteral("Saving %1").arg(QDir::toNativeSeparators(fileName)),
                   &progress, m_fileProgressDelay)
        .run([&] { result = saveRecordFile(rows, fileName, header, rows.encoding(), &progress); });
    if (result.cancelled) {
        return false;
    }
    const QString shownName = QDir::toNativeSeparators(result.fileName);
    if (result.format == RecordFileFormat::Text) {
        // Writing the text walks the table to its end: the last row is current afterwards.
        cds1->last();
    }
    if (result.ok && clearsAtStart == m_clears) {
        // Rows recorded while the file was written are not in it; after a Clear meanwhile
        // none of the rows now held are.
        m_savedRows = std::max(m_savedRows, recordedAtStart);
    }
    if (result.ok) {
        inform(QStringLiteral("Save table to specified file: ") + shownName +
               QStringLiteral(" Scuss!"));
    } else if (result.format == RecordFileFormat::Text) {
        // The system's reason (a full disk, no permission) on a line of its own.
        QString text = QStringLiteral("Could not save table to specified file: ") + shownName;
        if (!result.error.isEmpty()) {
            text += u'\n' + result.error;
        }
        inform(text);
    } else {
        // The XML form reports the failure's own text in the error box.
        showError(QStringLiteral("Cannot create file \"%1\". %2").arg(shownName, result.error));
    }
    return result.ok;
}

namespace {

// "Failed to Load File!", with the reason where the file's content is not to blame.
QString loadFailureText(const RecordLoadResult& result) {
    QString text = QStringLiteral("Failed to Load File!");
    switch (result.outcome) {
    case RecordLoadResult::Outcome::NotRegular:
        text += QStringLiteral("\nOnly a regular file can be opened, not a folder, pipe or device.");
        break;
    case RecordLoadResult::Outcome::Changed:
        text += QStringLiteral("\nThe file changed while it was read; nothing was added.");
        break;
    case RecordLoadResult::Outcome::ReadError:
        text += u'\n' + result.reason;
        break;
    default:
        break;
    }
    return text;
}

} // namespace

void TRecordPane::AnyToCds(const QString& fileName, bool emptyFirst) {
    if (TRecordFileJob::running()) {
        return;
    }
    if (emptyFirst) {
        clearRecords();
    }
    RecordTable rows(cds1->encoding());
    RecordFileProgress progress;
    RecordReadOptions options;
    options.encoding = cds1->encoding();
    options.progress = &progress;
    options.afterChunk = m_openChunkHook;
    RecordLoadResult result;
    TRecordFileJob(this, QStringLiteral("Opening %1").arg(QDir::toNativeSeparators(fileName)),
                   &progress, m_fileProgressDelay)
        .run([&] { result = readRecordFile(fileName, &rows, options); });
    // The rows recorded meanwhile are already in; the file's follow them in one step.
    if (result.keepsRows()) {
        cds1->takeRows(rows);
    }
    if (!result.ok() && result.outcome != RecordLoadResult::Outcome::Cancelled) {
        showError(loadFailureText(result));
    }
}

void TRecordPane::btnRecordSaveClick() {
    saveWithDialog();
}

bool TRecordPane::saveWithDialog() {
    const QString fileName = m_saveDialog ? m_saveDialog() : runSaveDialog();
    return !fileName.isEmpty() && DBToFiles(fileName);
}

void TRecordPane::setDialogFolders(const QString& openFolder, const QString& saveFolder) {
    m_openFolder = openFolder;
    m_saveFolder = saveFolder;
}

void TRecordPane::btnRecordOpenClick() {
    const QString fileName = m_openDialog ? m_openDialog() : runOpenDialog();
    if (!fileName.isEmpty()) {
        AnyToCds(fileName, false);
    }
}

QString TRecordPane::runSaveDialog() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog2"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Excel File(*.xls)"), QStringLiteral("XML File(*.xml)"),
                           QStringLiteral("Txt File(*.txt)")});
    dialog.selectNameFilter(QStringLiteral("Excel File(*.xls)"));
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    // A name typed without extension takes the selected type's ("session3" as a Txt File
    // is session3.txt).
    followSelectedTypeSuffix(dialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!m_saveFolder.isEmpty()) {
        dialog.setDirectory(m_saveFolder);
    }
    const QString fileName = chosenSaveFileName(dialog, dialog.exec());
    if (!fileName.isEmpty()) {
        m_saveFolder = QFileInfo(fileName).absolutePath();
    }
    return fileName;
}

QString TRecordPane::runOpenDialog() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist: opening a missing file reports the failure.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Excel data files (*.xls)"),
                           QStringLiteral("XML data files (*.xml)"),
                           QStringLiteral("notepad data files (*.txt)")});
    if (!m_openFolder.isEmpty()) {
        dialog.setDirectory(m_openFolder);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QString fileName = dialog.selectedFiles().constFirst();
    m_openFolder = QFileInfo(fileName).absolutePath();
    return fileName;
}
