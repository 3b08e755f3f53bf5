#pragma once

#include "MeterReading.h"
#include "RecordClock.h"
#include "RecordFields.h"
#include "TRecordFileJob.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class RecordJournal;
class RecordTable;
class TCEdit;
class TIntervalTimer;
class TRecordModel;

// The record pane: the record tool bar ToolBar4 above the grid DBGrid1 that shows
// the record table cds1.
class TRecordPane : public QWidget {
    Q_OBJECT
public:
    explicit TRecordPane(QWidget* parent = nullptr);

    // Appends one row built from the reading (called for every recorded frame).
    // arrivalMs: when the reading's frame came (ms since the epoch, UTC), the row's time;
    // 0 takes the time now.
    void appendRecord(const MeterReading& reading, qint64 arrivalMs = 0);
    // Empties the table and its log of insertions.
    void clearRecords();
    // The session journal that every row recorded from the meter goes to (none: null).
    void setJournal(RecordJournal* journal) { m_journal = journal; }
    // Adds the rows of an ended session as Open does (the grid hears once, nothing is
    // plotted) and journals them again for this session.
    void restoreRecords(const RecordTable& rows);
    // "Repeat" and "Sampling Interval" as checked now.
    bool repeatChecked() const;
    bool samplingChecked() const;
    // Shows the pane's information messages ("Save table to specified file: …");
    // the window routes them to its message dialog.
    void setInformationHandler(std::function<void(const QString&)> handler);
    // Shows the pane's error messages ("Failed to Load File!"); by default the system
    // error box without owner window.
    void setErrorHandler(std::function<void(const QString&)> handler);
    // The file dialogs SaveDialog2 and OpenDialog1: return the chosen file name, or an
    // empty text when the user cancels. By default the real dialogs.
    void setSaveDialog(std::function<QString()> dialog);
    void setOpenDialog(std::function<QString()> dialog);
    // How long an open or save runs before its progress dialog appears (half a second by
    // default), and a hook run on the reading thread after each chunk of an opened file.
    void setFileProgressDelay(int ms) { m_fileProgressDelay = ms; }
    void setOpenChunkHook(std::function<void(qint64)> hook) { m_openChunkHook = std::move(hook); }
    // The separator between hours, minutes and seconds in aTime (the locale's by default).
    // The grid's columns take the widths it needs (set-up only: a user's widths go).
    void setTimeSeparator(QChar separator);

    // The grid's column widths, column by column, docked (as at start) and while the pane
    // floats in a window of its own: the table's widths, wider where the grid's font needs
    // more to show a column's longest text or title whole.
    std::array<int, recordFieldCount> dockedColumnWidths() const;
    std::array<int, recordFieldCount> detachedColumnWidths() const;
    // Gives the grid's columns these widths.
    void setColumnWidths(const std::array<int, recordFieldCount>& widths);

    // The grid's column titles in their current display order (the text file's header).
    QStringList columnTitlesInDisplayOrder() const;

    // Writes cds1 to the file in the form its extension selects and reports the outcome.
    // The rows as they were when the save began are written on another thread while
    // readings go on being recorded; a cancelled save leaves an existing file as it was.
    // True when the file was written.
    bool DBToFiles(const QString& fileName);

    // Rows recorded from the meter (or restored from a journal) since the table was last
    // written to a file: they are in no file yet. Opened rows are in their file.
    qint64 unsavedRowCount() const { return m_recordedRows - m_savedRows; }
    // The save command as btnRecordSave runs it; true when the table was written.
    bool saveWithDialog();

    // The folders the open and save dialogs start in (empty: where the platform's start);
    // each follows the file last chosen in its dialog.
    void setDialogFolders(const QString& openFolder, const QString& saveFolder);
    QString openFolder() const { return m_openFolder; }
    QString saveFolder() const { return m_saveFolder; }
    // Reads the file into cds1 (emptied first when emptyFirst), reporting a failure. The
    // file is read on another thread while readings go on being recorded, and its rows are
    // appended in one step at the end; a cancelled open adds nothing.
    void AnyToCds(const QString& fileName, bool emptyFirst);

    // Handlers of the tool bar and the timers.
    void cbRepeatClick();
    void cbIntervalClick();
    void edtRecIntervalChange();
    void timerInputDelayTimer();
    void timerIntervalTimer();
    void btnRecordSaveClick();
    void btnRecordOpenClick();

    QToolBar* ToolBar4 = nullptr;
    QCheckBox* cbRepeat = nullptr;
    QCheckBox* cbInterval = nullptr;
    TCEdit* edtRecInterval = nullptr;
    QLabel* lblSeconds = nullptr;
    QToolButton* btnRecordNew = nullptr;
    QToolButton* btnRecordOpen = nullptr;
    QToolButton* btnRecordSave = nullptr;
    QToolButton* btnRecordPrint = nullptr;
    QToolButton* btnRecordFly = nullptr;
    QToolButton* btnGridZoomout = nullptr;
    QTableView* DBGrid1 = nullptr;
    RecordTable* cds1 = nullptr;
    TRecordModel* Data1 = nullptr;
    // The sampling period (1 s at start, then the validated interval); runs exactly while
    // "Sampling Interval" is checked.
    TIntervalTimer* timerInterval = nullptr;
    // Validates the interval text one second after its last change.
    QTimer* timerInputDelay = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGrid();
    void showCurrentRow(int row);
    void inform(const QString& text);
    void showError(const QString& text);
    QString runSaveDialog();
    QString runOpenDialog();

    std::function<void(const QString&)> m_information;
    std::function<void(const QString&)> m_error;
    std::function<QString()> m_saveDialog;
    std::function<QString()> m_openDialog;
    RecordClock m_clock{u':'};
    int m_fileProgressDelay = TRecordFileJob::defaultShowAfterMs;
    std::function<void(qint64)> m_openChunkHook;
    RecordJournal* m_journal = nullptr;
    qint64 m_recordedRows = 0; // recorded or restored since the last Clear
    qint64 m_savedRows = 0;    // of those, how many the last successful save held
    qint64 m_clears = 0;
    QString m_openFolder;
    QString m_saveFolder;

signals:
    // "Repeat" changed: the decoder records every frame while it is checked.
    void repeatChanged(bool checked);
    // A tick of timerInterval: the window decodes the newest waiting frame.
    void samplingTick();
    // "Sampling Interval" switched on or off.
    void samplingChanged(bool enabled);
    // btnRecordNew: the window asks for confirmation and clears records and chart.
    void clearRequested();
    void printRequested();
    void flyRequested();
    void zoomOutRequested();
};
