/*
 * Builds the record pane: a tool bar holding the Repeat and Sampling Interval boxes, the interval
 * edit and the file and print buttons, above a TRecordGrid bound to a TRecordModel over the
 * RecordTable cds1. Readings enter through appendRecord and restoreRecords, which add rows to
 * cds1, count them for unsavedRowCount and pass them to the journal when one is set. The table's
 * current row and the grid's current index follow each other through two connections. Edits to the
 * interval text restart a one-second delay; when it ends, the text is validated and becomes
 * timerInterval's period, and each tick is passed on as samplingTick. Most button clicks are
 * forwarded as signals for the window to handle.
 */
#include "TRecordPane.h"

#include "FitWidths.h"
#include "LocaleSeparators.h"
#include "RecordAppend.h"
#include "RecordColumnWidths.h"
#include "RecordJournal.h"
#include "RecordRow.h"
#include "RecordTable.h"
#include "SamplingInterval.h"
#include "TCEdit.h"
#include "TIntervalTimer.h"
#include "TRecordGrid.h"
#include "TRecordModel.h"
#include "ToolBarButtons.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TRecordPane::TRecordPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlRecordParent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar4 = new QToolBar(this);
    ToolBar4->setObjectName(QStringLiteral("ToolBar4"));
    ToolBar4->setFixedHeight(26);
    ToolBar4->setIconSize(QSize(16, 16));

    cbRepeat = new QCheckBox(QStringLiteral("Repeat"), ToolBar4);
    cbRepeat->setObjectName(QStringLiteral("cbRepeat"));
    cbRepeat->setFixedWidth(89);
    // Repeat starts checked and Sampling Interval unchecked, so timerInterval stays stopped until
    // cbIntervalClick starts it.
    cbRepeat->setChecked(true);
    ToolBar4->addWidget(cbRepeat);
    cbInterval = new QCheckBox(QStringLiteral("Sampling Interval"), ToolBar4);
    cbInterval->setObjectName(QStringLiteral("cbInterval"));
    cbInterval->setFixedWidth(104);
    ToolBar4->addWidget(cbInterval);
    edtRecInterval = new TCEdit(ToolBar4);
    edtRecInterval->setObjectName(QStringLiteral("edtRecInterval"));
    edtRecInterval->setFixedWidth(40);
    edtRecInterval->setAlignmentMode(TCEdit::taRightJustify);
    edtRecInterval->setText(QStringLiteral("1"));
    ToolBar4->addWidget(edtRecInterval);
    lblSeconds = new QLabel(QStringLiteral(" S  "), ToolBar4);
    ToolBar4->addWidget(lblSeconds);
    ToolBar4->addSeparator();
    btnRecordNew = addToolBarButton(ToolBar4, "btnRecordNew", QStringLiteral("Clear"));
    btnRecordOpen = addToolBarButton(ToolBar4, "btnRecordOpen", QStringLiteral("Open"));
    btnRecordSave = addToolBarButton(ToolBar4, "btnRecordSave", QStringLiteral("Save"));
    btnRecordPrint = addToolBarButton(ToolBar4, "btnRecordPrint", QStringLiteral("Print"));
    btnRecordFly = addToolBarButton(ToolBar4, "btnRecordFly", QString());
    btnGridZoomout = addToolBarButton(ToolBar4, "btnGridZoomout", QString());
    // The zoom-out button exists and is connected below, but starts hidden.
    setToolBarWidgetVisible(ToolBar4, btnGridZoomout, false);
    layout->addWidget(ToolBar4);

    DBGrid1 = new TRecordGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);

    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(11);
    cbRepeat->setFont(captionFont);
    cbInterval->setFont(captionFont);
    // Wider than described only where the style or the font needs it.
    fitButtonWidth(cbRepeat, 89);
    fitButtonWidth(cbInterval, 104);
    fitEditWidth(edtRecInterval, 40, QStringLiteral("999"));
    // Set before setUpGrid, because the column widths measured there depend on the time separator.
    m_clock.setTimeSeparator(localeTimeSeparator(QLocale::system()));
    cds1 = new RecordTable(QStringConverter::System, this);
    cds1->setObjectName(QStringLiteral("cds1"));
    Data1 = new TRecordModel(cds1, this);
    Data1->setObjectName(QStringLiteral("Data1"));
    // Must precede the next connection: setModel replaces the grid's selection model, and the
    // connection has to listen on the new one.
    setUpGrid();
    // Together with the next connection, this keeps cds1's current row and the grid's current
    // index in step in both directions.
    connect(cds1, &RecordTable::currentChanged, this, &TRecordPane::showCurrentRow);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, cds1,
            [this](const QModelIndex& current) { cds1->moveTo(current.row()); });

    timerInterval = new TIntervalTimer(this);
    timerInterval->setObjectName(QStringLiteral("timerInterval"));
    timerInputDelay = new QTimer(this);
    timerInputDelay->setObjectName(QStringLiteral("timerInputDelay"));
    // Validation waits until typing has paused for a full second.
    timerInputDelay->setInterval(1000);
    connect(timerInterval, &TIntervalTimer::timeout, this, &TRecordPane::timerIntervalTimer);
    connect(timerInputDelay, &QTimer::timeout, this, &TRecordPane::timerInputDelayTimer);
    // The filter below drops keystrokes that would put a non-digit into the interval text.
    edtRecInterval->installEventFilter(this);
    connect(edtRecInterval, &QLineEdit::textChanged, this, &TRecordPane::edtRecIntervalChange);

    // The rule handlers run before the window hears of a change, so it sees both boxes
    // in a consistent state.
    connect(cbRepeat, &QCheckBox::toggled, this, &TRecordPane::cbRepeatClick);
    connect(cbInterval, &QCheckBox::toggled, this, &TRecordPane::cbIntervalClick);
    // Qt calls slots in connection order, so these run after the rule handlers above.
    connect(cbRepeat, &QCheckBox::toggled, this, &TRecordPane::repeatChanged);
    connect(cbInterval, &QCheckBox::toggled, this, &TRecordPane::samplingChanged);
    connect(btnRecordSave, &QToolButton::clicked, this, &TRecordPane::btnRecordSaveClick);
    connect(btnRecordOpen, &QToolButton::clicked, this, &TRecordPane::btnRecordOpenClick);
    connect(btnRecordNew, &QToolButton::clicked, this, &TRecordPane::clearRequested);
    connect(btnRecordPrint, &QToolButton::clicked, this, &TRecordPane::printRequested);
    connect(btnRecordFly, &QToolButton::clicked, this, &TRecordPane::flyRequested);
    connect(btnGridZoomout, &QToolButton::clicked, this, &TRecordPane::zoomOutRequested);
}

void TRecordPane::setUpGrid() {
    DBGrid1->setModel(Data1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    // Cells are clipped at the column's edge, not shortened with an ellipsis.
    DBGrid1->setTextElideMode(Qt::ElideNone);
    QFont cellFont(QStringLiteral("MS Sans Serif"));
    cellFont.setPixelSize(11);
    DBGrid1->setFont(cellFont);
    DBGrid1->setCornerButtonEnabled(false);
    DBGrid1->setAlternatingRowColors(false);
    // Rows of one fixed height (see TRecordGrid).
    QHeaderView* rows = DBGrid1->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The font height plus 4 pixels becomes the one height TRecordGrid uses for every row.
    rows->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    QHeaderView* columns = DBGrid1->horizontalHeader();
    columns->setFont(cellFont);
    // Movable columns change only the display order; the grid paints in that order, and
    // columnTitlesInDisplayOrder follows it.
    columns->setSectionsMovable(true);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidths(dockedColumnWidths());
}

void TRecordPane::setTimeSeparator(QChar separator) {
    m_clock.setTimeSeparator(separator);
    // The time column's width depends on the separator, so all widths are recomputed, replacing
    // any the user set.
    setColumnWidths(dockedColumnWidths());
}

std::array<int, recordFieldCount> TRecordPane::dockedColumnWidths() const {
    return recordColumnWidthsFor(*DBGrid1, recordColumnWidths, m_clock.timeSeparator());
}

std::array<int, recordFieldCount> TRecordPane::detachedColumnWidths() const {
    return recordColumnWidthsFor(*DBGrid1, recordDetachedColumnWidths, m_clock.timeSeparator());
}

void TRecordPane::setColumnWidths(const std::array<int, recordFieldCount>& widths) {
    QHeaderView* columns = DBGrid1->horizontalHeader();
    // Bounded by the header's count as well, so a model with fewer columns than recordFieldCount
    // is not read past its end.
    for (int c = 0; c < recordFieldCount && c < columns->count(); ++c) {
        columns->resizeSection(c, widths[static_cast<std::size_t>(c)]);
    }
}

void TRecordPane::showCurrentRow(int row) {
    // A row outside the model, negative or at or past rowCount, is ignored.
    if (row < 0 || row >= Data1->rowCount()) {
        return;
    }
    // Keeps the column the user is on. With no current index the column is -1, so column 0 is
    // used.
    const int column = std::max(DBGrid1->currentIndex().column(), 0);
    const QModelIndex index = Data1->index(row, column);
    DBGrid1->setCurrentIndex(index);
    DBGrid1->scrollTo(index);
}

void TRecordPane::appendRecord(const MeterReading& reading, qint64 arrivalMs) {
    // An arrivalMs of 0 or less takes the clock's current text instead of the arrival time.
    const RecordValues row = appendRecordRow(
        cds1, recordRowTexts(reading, arrivalMs > 0 ? m_clock.textAt(arrivalMs) : m_clock.text()));
    // Every appended row counts toward unsavedRowCount until a save covers it.
    ++m_recordedRows;
    if (m_journal) {
        m_journal->append(row);
    }
}

void TRecordPane::restoreRecords(const RecordTable& rows) {
    // The appends are bracketed by beginAppendBatch and endAppendBatch. Each restored row also
    // counts as recorded, so it stays unsaved until the next save.
    cds1->beginAppendBatch();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const RecordValues row = rows.values(r);
        cds1->append(row);
        ++m_recordedRows;
        if (m_journal) {
            m_journal->append(row);
        }
    }
    cds1->endAppendBatch();
}

void TRecordPane::clearRecords() {
    cds1->clear();
    m_recordedRows = 0;
    // Both counters reset, so unsavedRowCount becomes 0. m_clears lets a save that was running
    // across this Clear see it and leave m_savedRows alone.
    m_savedRows = 0;
    ++m_clears;
}

bool TRecordPane::repeatChecked() const {
    return cbRepeat->isChecked();
}

bool TRecordPane::samplingChecked() const {
    return cbInterval->isChecked();
}

void TRecordPane::setInformationHandler(std::function<void(const QString&)> handler) {
    m_information = std::move(handler);
}

void TRecordPane::setErrorHandler(std::function<void(const QString&)> handler) {
    m_error = std::move(handler);
}

void TRecordPane::setSaveDialog(std::function<QString()> dialog) {
    m_saveDialog = std::move(dialog);
}

void TRecordPane::setOpenDialog(std::function<QString()> dialog) {
    m_openDialog = std::move(dialog);
}

void TRecordPane::cbRepeatClick() {
    // Rule: Sampling Interval needs Repeat. Unchecking Repeat unchecks Sampling Interval, whose
    // toggled signal runs cbIntervalClick and stops timerInterval.
    if (!cbRepeat->isChecked() && cbInterval->isChecked()) {
        cbInterval->setChecked(false);
    }
}

void TRecordPane::cbIntervalClick() {
    // The same rule from the other side: checking Sampling Interval checks Repeat.
    if (cbInterval->isChecked() && !cbRepeat->isChecked()) {
        cbRepeat->setChecked(true);
    }
    if (cbInterval->isChecked()) {
        timerInterval->start();
    } else {
        timerInterval->stop();
    }
}

void TRecordPane::edtRecIntervalChange() {
    // Stop then start restarts the full second on every change, so only the text left after the
    // last edit is validated.
    timerInputDelay->stop();
    timerInputDelay->start();
}

void TRecordPane::timerInputDelayTimer() {
    timerInputDelay->stop();
    qint64 seconds = samplingIntervalSeconds(edtRecInterval->text());
    if (seconds == 0) {
        // A result of 0 becomes 1 second, both in the edit and in the timer. Setting the text
        // fires textChanged, which schedules one more validation of "1" a second later.
        edtRecInterval->setText(QStringLiteral("1"));
        seconds = 1;
    }
    // Converted to milliseconds in qint64; for example, 5 seconds gives 5000.
    timerInterval->setInterval(seconds * 1000);
}

void TRecordPane::timerIntervalTimer() {
    emit samplingTick();
}

bool TRecordPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtRecInterval && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) {
            // Backspace always passes, so digits can be erased.
            return false;
        }
        // Keys that type no character (arrows, Delete, Home, Tab's focus move) pass; a
        // typed character other than a digit is dropped, control characters included
        // (Ctrl+V types one, so pasting by keyboard is dropped too).
        QString typed = key->text();
        if (typed.isEmpty() && (key->modifiers() & Qt::ControlModifier) &&
            key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) {
            // Ctrl with a letter that carries no text is mapped to its control character, so it is
            // dropped below. Example: Ctrl+V gives Key_V - Key_A + 1 = 22.
            typed = QChar(key->key() - Qt::Key_A + 1);
        }
        // Delete, Tab and Backtab pass even though Tab carries text of its own.
        if (typed.isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Backtab) {
            return false;
        }
        // Returning true consumes the key before the edit sees it. Only the first character of the
        // typed text is checked.
        return !acceptsIntervalCharacter(typed.front());
    }
    return QWidget::eventFilter(watched, event);
}
