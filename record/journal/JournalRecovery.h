#pragma once

#include <QLockFile>
#include <QString>
#include <QStringConverter>

#include <memory>
#include <vector>

class RecordTable;

// A journal file of a session that has ended, the lock this process holds on it, and
// the number of readings it offers.
struct OrphanJournal {
    QString fileName;
    std::unique_ptr<QLockFile> lock;
    int rows = 0;
};

// The journals in a journal folder whose owner is gone (a crash, a kill, a power cut):
// each is locked for this process, so no other window offers it at the same time, and
// its rows are read as a text record file. A torn last line is dropped; a journal without
// a reading is removed at once. A journal whose owner still runs is never touched.
//
// A session that restored readings keeps them in its own journal and notes, in a list
// beside it (the journal's name + ".adopts"), where in its journal the copy of each
// ended journal lies. While an ended journal still exists, its copy is not offered a
// second time: a crash in the middle of a restore offers each reading once. The ended
// journals are removed newest first, so an ended journal that exists always sees the
// older ones its own list names as they were when it was written.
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

// The list beside a journal of the ended journals copied into it.
QString adoptionListName(const QString& journalFileName);

// Where the copy of one ended journal lies in the journal that adopted it.
struct AdoptedSegment {
    qint64 firstRow = 0; // counted from 0, the journal's own rows included
    qint64 rows = 0;
    QString fileName; // the ended journal's name, without folder
};
// Writes the list and makes it durable before the caller writes a copied row: written
// beside and renamed over, so the list is never seen half written.
bool writeAdoptionList(const QString& journalFileName, const std::vector<AdoptedSegment>& list,
                       QString* error);

// Removes ended journals for good, newest first, each with its list and then its lock.
void removeJournalFiles(std::vector<OrphanJournal>& journals);
