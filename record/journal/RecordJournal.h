#pragma once

#include "JournalRecovery.h"
#include "RecordTable.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringConverter>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The session journal of one window: every row recorded from the meter is appended to a
// text record file of this session in the journal folder, and made durable within a
// quarter of a second and the time the disk takes, so that a crash, a kill or a power cut
// loses no reading older than that: well inside a second.
//
// Threads: append(), discard() and adopt() are called on the GUI thread and only queue
// work (a lock and a copy of the row); a writer thread of the journal's own formats,
// writes and syncs. writeFailed is emitted on the GUI thread.
//
// The journal file is created with the first row. A lock file (QLockFile) beside it is
// held while the session runs, so two windows never share a journal and JournalRecovery
// never offers the journal of a window that still runs.
class RecordJournal : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString directory; // the journal folder, created with the first row
        int syncIntervalMs = 250;
        QStringConverter::Encoding encoding = QStringConverter::System;
    };

    explicit RecordJournal(Options options, QObject* parent = nullptr);
    // Writes the rows still queued and makes them durable; the file stays (the owner
    // calls discard() first when the user has given the rows up).
    ~RecordJournal() override;

    // The journal folder in the user's data folder (QStandardPaths::AppLocalDataLocation).
    static QString defaultDirectory();

    // Queues one recorded row.
    void append(const RecordValues& row);
    // Ends the journal: the file is removed with every row queued or written, and so are
    // the journals adopted into it. The next row starts a new journal. Returns when done.
    void discard();
    // Takes over the journals of an ended session whose rows are appended here next, in
    // the journals' order, right after this call: before the first of them is written,
    // the list beside this journal notes where they lie, and the journals are removed as
    // soon as those rows are durable here. A crash at any moment offers each row once.
    void adopt(std::vector<OrphanJournal> journals);

    // Rows of the current journal that are written and synced.
    qint64 durableRows() const { return m_durable.load(); }
    // The current journal file; empty before the first row and after discard().
    QString fileName() const;
    bool failed() const { return m_failed.load(); }

protected:
    bool event(QEvent* e) override;

signals:
    // The journal cannot be written (a full disk, no folder): said once; the rows go on
    // being recorded in memory only.
    void writeFailed(const QString& message);

private:
    struct Adopted {
        qint64 firstRow;  // where their rows begin in this journal
        qint64 afterRows; // removed once this many rows are durable
        std::vector<OrphanJournal> journals;
        bool listed = false; // noted in the list beside this journal
    };
    class Writer;

    void run();

    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_discarded;
    std::vector<RecordValues> m_queue;
    std::vector<Adopted> m_adopted;
    qint64 m_appended = 0; // rows queued since the journal began
    int m_discardRequests = 0;
    int m_discardsDone = 0;
    bool m_stop = false;
    QString m_fileName;
    QString m_failure;      // the message of the failure, for the GUI thread
    QEvent* m_wakeUp;       // posted once by the writer when it fails (made on the GUI thread)
    std::atomic<qint64> m_durable{0};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};
