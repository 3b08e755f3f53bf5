#pragma once

#include <QLockFile>
#include <QString>
#include <QStringConverter>

#include <memory>
#include <vector>

class RecordTable;

// A journal file of a session that has ended, and the lock this process holds on it.
struct OrphanJournal {
    QString fileName;
    std::unique_ptr<QLockFile> lock;
};

// The journals in a journal folder whose owner is gone (a crash, a kill, a power cut):
// each is locked for this process, so no other window offers it at the same time, and
// its rows are read as a text record file. A torn last line is dropped; a journal without
// a reading is removed at once. A journal whose owner still runs is never touched.
class JournalRecovery {
public:
    explicit JournalRecovery(const QString& directory,
                             QStringConverter::Encoding encoding = QStringConverter::System);
    // Unlocks the journals still held; their files stay for the next start.
    ~JournalRecovery();
    JournalRecovery(const JournalRecovery&) = delete;
    JournalRecovery& operator=(const JournalRecovery&) = delete;

    // The readings the journals hold, oldest journal first.
    const RecordTable& rows() const { return *m_rows; }
    int rowCount() const;
    int journalCount() const { return static_cast<int>(m_journals.size()); }

    // The user declined them: the journals are removed.
    void removeJournals();
    // The journals, for the session journal that holds their rows from now on.
    std::vector<OrphanJournal> takeJournals();

private:
    std::unique_ptr<RecordTable> m_rows;
    std::vector<OrphanJournal> m_journals;
};

// Locks the journal's lock file without waiting: true when no running process holds it.
// The lock never goes stale by age, only when its owner is gone.
std::unique_ptr<QLockFile> tryLockJournal(const QString& journalFileName);
