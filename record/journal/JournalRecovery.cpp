#include "JournalRecovery.h"

#include "RecordFileReader.h"
#include "RecordTable.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <utility>

namespace {

const QString journalPattern = QStringLiteral("session-*.txt");
const QString lockSuffix = QStringLiteral(".lock");

// The whole lines of a journal: up to the first NUL (blocks a power cut left unwritten)
// and then up to the last line break.
QByteArray wholeLines(QByteArray bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) {
        bytes.truncate(nul);
    }
    bytes.truncate(bytes.lastIndexOf('\n') + 1);
    return bytes;
}

} // namespace

std::unique_ptr<QLockFile> tryLockJournal(const QString& journalFileName) {
    auto lock = std::make_unique<QLockFile>(journalFileName + lockSuffix);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        return nullptr;
    }
    return lock;
}

JournalRecovery::JournalRecovery(const QString& directory, QStringConverter::Encoding encoding)
    : m_rows(std::make_unique<RecordTable>(encoding)) {
    const QDir dir(directory);
    // Names begin with the session's start time: name order is the order of recording.
    const QStringList names = dir.entryList({journalPattern}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        std::unique_ptr<QLockFile> lock = tryLockJournal(path);
        if (!lock) {
            continue; // its window still runs
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue; // unreadable: left alone, unlocked again
        }
        const int before = m_rows->rowCount();
        // A fault inside the journal keeps the rows before it.
        readRecordText(wholeLines(file.readAll()), m_rows.get(), encoding);
        file.close();
        if (m_rows->rowCount() == before) {
            QFile::remove(path);
            continue;
        }
        m_journals.push_back({path, std::move(lock)});
    }
    // Lock files left without a journal (a session that ended between its two removals).
    for (const QString& name : dir.entryList({journalPattern + lockSuffix}, QDir::Files)) {
        const QString journal = dir.filePath(name.chopped(lockSuffix.size()));
        if (!QFile::exists(journal)) {
            tryLockJournal(journal); // taken and released: removed unless its owner runs
        }
    }
}

JournalRecovery::~JournalRecovery() = default;

int JournalRecovery::rowCount() const {
    return m_rows->rowCount();
}

void JournalRecovery::removeJournals() {
    for (OrphanJournal& journal : m_journals) {
        QFile::remove(journal.fileName);
        journal.lock.reset();
    }
    m_journals.clear();
}

std::vector<OrphanJournal> JournalRecovery::takeJournals() {
    return std::exchange(m_journals, {});
}
