// The session journal: the rows recorded from the meter kept on disk while the window
// runs, and the offer to restore them after a session that ended unexpectedly.
#include "ufrmMain.h"

#include "JournalRecovery.h"
#include "MsgDlg.h"
#include "RecordJournal.h"
#include "TRecordPane.h"

QString TfrmMain::journalDirectory() const {
    return m_options.journalDirectory.isEmpty() ? RecordJournal::defaultDirectory()
                                                : m_options.journalDirectory;
}

void TfrmMain::createJournal() {
    RecordJournal::Options options;
    options.directory = journalDirectory();
    m_journal = new RecordJournal(options, this);
    recordPane->setJournal(m_journal);
    connect(m_journal, &RecordJournal::writeFailed, this,
            [](const QString& message) { ShowMsgDlg(message, mtWarning, {mbOK}, 0); });
}

// Clear and Quit after a Yes: the user gave the rows up, so their journal goes too.
void TfrmMain::endJournal() {
    if (m_journal) {
        m_journal->discard();
    }
}

void TfrmMain::offerJournalRecovery() {
    JournalRecovery recovery(journalDirectory());
    if (recovery.rowCount() == 0) {
        return;
    }
    // Only an explicit No gives the readings up; Esc and the close box leave the
    // question for the next start.
    const int answer = ShowMsgDlgEscUnanswered(
        QStringLiteral("The last recording ended unexpectedly. Restore its %1 readings?")
            .arg(recovery.rowCount()),
        mtConfirmation, {mbYes, mbNo}, 0);
    if (answer == mrYes) {
        // Adopted first: the journal notes where their copy lies before writing it.
        m_journal->adopt(recovery.takeJournals());
        recordPane->restoreRecords(recovery.rows());
    } else if (answer == mrNo) {
        recovery.removeJournals();
    }
}
