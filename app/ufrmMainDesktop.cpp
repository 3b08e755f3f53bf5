// What a desktop program is expected to do beyond the window's described behaviour:
// keyboard shortcuts and tooltips that name them, no unsaved reading lost by a click,
// record files opened from the command line or the desktop, and pictures that follow the
// palette.
#include "ufrmMain.h"

#include "MsgDlg.h"
#include "TCEdit.h"
#include "TChartPane.h"
#include "TRecordPane.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace {

// "Clear: empty …" — the described hint first, then what the button does, then its key.
QString tip(const char* hint, const char* does, const QKeySequence& key = {}) {
    QString text = QString::fromLatin1(hint);
    if (*does != '\0') {
        text += text.isEmpty() ? QString::fromLatin1(does)
                               : QStringLiteral(": ") + QString::fromLatin1(does);
    }
    if (!key.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    }
    return text;
}

} // namespace

// Ctrl+S, Ctrl+O and Ctrl+P belong to the record tool bar's buttons, so they work where the
// pane is, in the window or floating; F5 connects and disconnects; Ctrl+Q quits as the
// close box does (with its question).
void TfrmMain::createShortcuts() {
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    const QKeySequence open(Qt::CTRL | Qt::Key_O);
    const QKeySequence print(Qt::CTRL | Qt::Key_P);
    const QKeySequence quit(Qt::CTRL | Qt::Key_Q);
    const QKeySequence connectKey(Qt::Key_F5);

    recordPane->btnRecordSave->setShortcut(save);
    recordPane->btnRecordOpen->setShortcut(open);
    recordPane->btnRecordPrint->setShortcut(print);
    btnConnect->setShortcut(connectKey);
    auto* quitShortcut = new QShortcut(quit, this);
    quitShortcut->setObjectName(QStringLiteral("quitShortcut"));
    connect(quitShortcut, &QShortcut::activated, this, &QWidget::close);

    const struct {
        QWidget* widget;
        QString text;
    } tips[] = {
        {btnConnect, tip("", "Connect to the meter, or disconnect", connectKey)},
        {recordPane->cbRepeat, tip("", "Record every reading, not only changed ones")},
        {recordPane->cbInterval, tip("", "Record one reading every interval")},
        {recordPane->edtRecInterval, tip("", "Sampling interval in seconds")},
        {recordPane->btnRecordNew, tip("Clear", "empty the record table and the chart")},
        {recordPane->btnRecordOpen, tip("Open", "add the rows of a record file", open)},
        {recordPane->btnRecordSave, tip("Save", "write the table to a record file", save)},
        {recordPane->btnRecordPrint, tip("Print", "preview and print the table", print)},
        {recordPane->btnRecordFly, tip("", "Show the table in a window of its own")},
        {recordPane->btnGridZoomout, tip("", "Put the table back into the main window")},
        {chartPane->edtRange, tip("Range", "readings on one chart page")},
        {chartPane->btnFirst, tip("First", "show the chart's first page")},
        {chartPane->btnPrevious, tip("Previous", "show the page before")},
        {chartPane->edtCurPage, tip("CurrentPage", "the chart page shown")},
        {chartPane->btnNext, tip("Next", "show the page after")},
        {chartPane->btnLast, tip("Last", "show the newest page")},
        {chartPane->btnNew, tip("Clear", "empty the record table and the chart")},
        {chartPane->btnSave, tip("Save", "save the chart as a picture (BMP, PNG, SVG, PDF)")},
        {chartPane->btnFly, tip("", "Show the chart in a window of its own")},
        {chartPane->btnChartZoomOut, tip("", "Put the chart back into the main window")},
    };
    for (const auto& t : tips) {
        t.widget->setToolTip(t.text);
    }
}

// Asked before Quit or Clear while the table holds rows that are in no file: Save saves them
// (through the save dialog), Discard lets them go, Cancel (or closing the question) keeps
// them.
// True when the rows may go. A cancelled or failed save keeps them; rows recorded while
// the file was written are asked about again.
bool TfrmMain::unsavedRowsMayGo(const QString& action) {
    while (recordPane->unsavedRowCount() > 0) {
        const qint64 count = recordPane->unsavedRowCount();
        const QString text =
            (count == 1
                 ? QStringLiteral("1 reading in the table is not saved in a file.")
                 : QStringLiteral("%1 readings in the table are not saved in a file.").arg(count)) +
            QStringLiteral("\n\nSave them to a file before %1?").arg(action);
        const int answer = ShowMsgDlg(text, mtConfirmation, {mbSave, mbDiscard, mbCancel}, 0);
        if (answer == mrDiscard) {
            return true;
        }
        if (answer != mrSave || !recordPane->saveWithDialog()) {
            return false;
        }
    }
    return true;
}

void TfrmMain::openFilesAtStart(const QStringList& files) {
    m_filesAtStart = files;
}

void TfrmMain::openFiles(const QStringList& files) {
    for (const QString& file : files) {
        recordPane->AnyToCds(file, false);
    }
}

// A new palette (a theme switched while running) repaints the tool bar pictures in its inks;
// the chart follows by itself.
void TfrmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyToolBarPictures();
    }
}
