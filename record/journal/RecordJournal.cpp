/*
 * Keeps one window's session journal on disk. The GUI thread only queues work under m_mutex: rows
 * in append(), adopted journals in adopt(), and discard requests. A writer thread running run()
 * wakes every sync interval, or at once for a discard or the end. It makes the adoption list
 * durable before any copied row it covers, then writes and syncs the batch and advances m_durable.
 * It then removes the adopted journals whose rows are durable here, and only then the list. A
 * failure stops all writing and posts one event, which event() turns into writeFailed on the GUI
 * thread.
 */
#include "RecordJournal.h"

#include "RecordRowWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

namespace {

// Counts journals started by this process, so two journals begun in the same millisecond still get
// different names.
std::atomic<int> journalsStarted{0};

const QEvent::Type failedType = static_cast<QEvent::Type>(QEvent::registerEventType());

// "session-<UTC start time>-<process>-<n>.txt": unique, and in the order of recording.
QString newJournalName(const QString& directory) {
    // The time stamp's fields run from year to milliseconds with fixed widths, so sorting names as
    // text sorts them by start time; JournalRecovery relies on that order.
    return QDir(directory).filePath(
        QStringLiteral("session-%1-%2-%3.txt")
            .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
            .arg(QCoreApplication::applicationPid())
            .arg(journalsStarted.fetch_add(1)));
}

} // namespace

RecordJournal::RecordJournal(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_wakeUp(new QEvent(failedType)) {
    // The thread starts only after every member is set up, because run() uses them from its first
    // line.
    m_thread = std::thread([this] { run(); });
}

RecordJournal::~RecordJournal() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex so the writer's wait predicate cannot miss it between its check and
        // its sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    // The writer writes and syncs what is still queued before it ends, so the join waits for the
    // last rows to be durable.
    m_thread.join();
    // Once posted, m_wakeUp was exchanged to nullptr by the writer, so this deletes only an event
    // that was never posted.
    delete m_wakeUp; // one already posted goes with the object's posted events
}

bool RecordJournal::event(QEvent* e) {
    if (e->type() != failedType) {
        return QObject::event(e);
    }
    QString message;
    {
        const std::lock_guard lock(m_mutex);
        // The writer sets m_failure under the mutex, so it is read under the mutex as well.
        message = m_failure;
    }
    emit writeFailed(message);
    return true;
}

QString RecordJournal::defaultDirectory() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("journal"));
}

void RecordJournal::append(const RecordValues& row) {
    // After a failure rows are no longer queued, so the queue cannot grow without bound; the GUI
    // keeps them in memory instead.
    if (m_failed.load(std::memory_order_relaxed)) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    m_queue.push_back(row);
    // m_appended gives adopt() the row number in this journal where the next appended row will
    // land.
    ++m_appended;
}

void RecordJournal::discard() {
    std::unique_lock lock(m_mutex);
    // Each call gets its own number and waits until the writer has handled a request at least that
    // new. A single writer pass can handle several waiting requests at once.
    const int request = ++m_discardRequests;
    m_wake.notify_all();
    m_discarded.wait(lock, [&] { return m_discardsDone >= request; });
}

void RecordJournal::adopt(std::vector<OrphanJournal> journals) {
    if (journals.empty()) {
        return;
    }
    qint64 rows = 0;
    for (const OrphanJournal& journal : journals) {
        rows += journal.rows;
    }
    const std::lock_guard lock(m_mutex);
    // Example: with 10 rows appended and journals of 3 and 4 rows, the entry is {10, 17}; the
    // journals are removed once 17 rows are durable.
    m_adopted.push_back({m_appended, m_appended + rows, std::move(journals)});
}

QString RecordJournal::fileName() const {
    const std::lock_guard lock(m_mutex);
    return m_fileName;
}

// The writer thread: every interval it takes the queued rows, writes them in one go and
// syncs; a discard or the end wakes it at once.
void RecordJournal::run() {
    RecordRowWriter out(m_options.encoding);
    std::unique_ptr<QLockFile> journalLock;
    // Rows written and synced in the current journal; it is reset to 0 when a discard ends the
    // journal.
    qint64 written = 0;
    // The adoption list beside this journal, as last made durable.
    std::vector<AdoptedSegment> listed;
    const auto fail = [this](const QString& where, const QString& why) {
        // Set before the message is stored, so append() stops queueing as early as possible.
        m_failed.store(true);
        QEvent* wakeUp = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            m_failure =
                QStringLiteral("The recording cannot be kept safe on disk: %1: %2. Readings go "
                               "on being recorded in memory only; save the table to keep them.")
                    .arg(QDir::toNativeSeparators(where), why);
            // The exchange leaves nullptr behind, so a second failure posts nothing and
            // writeFailed is emitted only once.
            wakeUp = std::exchange(m_wakeUp, nullptr);
        }
        // Data travel under the mutex; the event only wakes the GUI thread (once).
        if (wakeUp) {
            QCoreApplication::postEvent(this, wakeUp);
        }
    };
    const auto open = [&]() -> bool {
        if (!QDir().mkpath(m_options.directory)) {
            fail(m_options.directory, QStringLiteral("the folder cannot be created"));
            return false;
        }
        const QString name = newJournalName(m_options.directory);
        // The lock is taken before the file exists, so JournalRecovery in another window never
        // sees this journal unlocked.
        journalLock = tryLockJournal(name);
        if (!journalLock) {
            // A lock file that cannot be written: most often there is no room for it.
            const QStorageInfo disk(m_options.directory);
            fail(name, disk.isValid() && disk.bytesAvailable() == 0
                           ? QStringLiteral("the disk is full")
                           : QStringLiteral("its lock cannot be taken"));
            return false;
        }
        if (!out.create(name)) {
            fail(name, out.errorString());
            return false;
        }
        const std::lock_guard guard(m_mutex);
        m_fileName = name;
        return true;
    };

    std::unique_lock guard(m_mutex);
    for (;;) {
        // Between intervals only a stop or a discard wakes the writer; appended rows wait for the
        // next interval.
        m_wake.wait_for(guard, std::chrono::milliseconds(m_options.syncIntervalMs),
                        [this] { return m_stop || m_discardRequests > m_discardsDone; });
        if (m_discardRequests > m_discardsDone) {
            const int request = m_discardRequests;
            // Queued rows and pending adoptions are given up along with the file.
            m_queue.clear();
            std::vector<Adopted> adopted = std::exchange(m_adopted, {});
            guard.unlock();
            const QString ended = out.fileName();
            out.remove();
            if (!listed.empty()) {
                QFile::remove(adoptionListName(ended));
                listed.clear();
            }
            // The lock is released only after the file and its list are gone, so no other window
            // can offer a half-removed journal.
            journalLock.reset();
            written = 0;
            for (Adopted& a : adopted) {
                removeJournalFiles(a.journals);
            }
            guard.lock();
            // With m_appended back at 0, the next adoption's rows are numbered from the start of
            // the new journal.
            m_appended = 0;
            m_durable.store(0);
            m_fileName.clear();
            m_discardsDone = request;
            m_discarded.notify_all();
            continue;
        }
        // The batch and the adoptions listed below are taken under the same lock. Rows of an
        // adoption are only appended after adopt(), so any batch holding them already has their
        // entry in m_adopted.
        std::vector<RecordValues> batch = std::exchange(m_queue, {});
        const bool stopping = m_stop;
        // Adopted journals not yet in the list beside this journal.
        std::vector<AdoptedSegment> toList = listed;
        int unlisted = 0;
        for (const Adopted& a : m_adopted) {
            if (a.listed) {
                continue;
            }
            ++unlisted;
            qint64 first = a.firstRow;
            for (const OrphanJournal& j : a.journals) {
                // Example: an entry with firstRow 10 and journals of 3 and 4 rows yields segments
                // (10, 3) and (13, 4).
                toList.push_back({first, j.rows, QFileInfo(j.fileName).fileName()});
                first += j.rows;
            }
        }
        const bool listChanged = unlisted > 0;
        guard.unlock();
        if ((!batch.empty() || listChanged) && !m_failed.load()) {
            QString listError;
            // The file is opened lazily, with the first row or the first adoption.
            if (!out.isOpen() && !open()) {
                // reported by open()
            } else if (listChanged && !writeAdoptionList(out.fileName(), toList, &listError)) {
                fail(adoptionListName(out.fileName()), listError);
            } else {
                if (listChanged) {
                    listed = toList;
                    const std::lock_guard relock(m_mutex);
                    for (Adopted& a : m_adopted) {
                        // m_adopted only grows at its back while unlocked, and entries leave it
                        // only on this thread, so the first `unlisted` unlisted entries are
                        // exactly those just written to the list.
                        if (unlisted > 0 && !a.listed) {
                            a.listed = true;
                            --unlisted;
                        }
                    }
                }
                if (!out.write(batch) || !out.sync()) {
                    fail(out.fileName(), out.errorString());
                } else {
                    // written and m_durable advance only after the sync succeeds.
                    written += static_cast<qint64>(batch.size());
                    m_durable.store(written);
                }
            }
        }
        guard.lock();
        // After a failure the adopted journals are kept, so their rows are offered again at the
        // next start.
        if (!m_failed.load()) {
            // Journals taken over whose rows are now durable here.
            const auto durable = std::stable_partition(
                m_adopted.begin(), m_adopted.end(),
                [written](const Adopted& a) { return a.afterRows > written; });
            std::vector<Adopted> done(std::make_move_iterator(durable),
                                      std::make_move_iterator(m_adopted.end()));
            m_adopted.erase(durable, m_adopted.end());
            if (!done.empty()) {
                const bool allDone = m_adopted.empty();
                guard.unlock();
                std::vector<OrphanJournal> ended;
                for (Adopted& a : done) {
                    std::move(a.journals.begin(), a.journals.end(), std::back_inserter(ended));
                }
                removeJournalFiles(ended);
                // The list goes last: until then a journal it names may still be there.
                if (allDone && !listed.empty()) {
                    QFile::remove(adoptionListName(out.fileName()));
                    listed.clear();
                }
                guard.lock();
            }
        }
        // The loop ends only with an empty queue, so rows queued during the last write get one
        // more pass.
        if (stopping && m_queue.empty()) {
            break;
        }
    }
    guard.unlock();
    // Closing leaves the file in place; only discard() removes it.
    out.close();
}
