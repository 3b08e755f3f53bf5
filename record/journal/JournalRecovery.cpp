#include "JournalRecovery.h"

#include "FileSync.h"
#include "RecordFileReader.h"
#include "RecordTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace {

const QString journalPattern = QStringLiteral("session-*.txt");
const QString lockSuffix = QStringLiteral(".lock");
const QString adoptsSuffix = QStringLiteral(".adopts");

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

// The list beside a journal; empty when it has none (or it cannot be read).
std::vector<AdoptedSegment> readAdoptionList(const QString& journalFileName) {
    std::vector<AdoptedSegment> list;
    QFile file(adoptionListName(journalFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return list;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3) {
            continue;
        }
        AdoptedSegment segment;
        bool firstOk = false;
        bool rowsOk = false;
        segment.firstRow = fields[0].toLongLong(&firstOk);
        segment.rows = fields[1].toLongLong(&rowsOk);
        segment.fileName = QString::fromUtf8(fields[2]);
        if (firstOk && rowsOk && segment.firstRow >= 0 && segment.rows >= 0) {
            list.push_back(segment);
        }
    }
    return list;
}

void removeJournalFile(const QString& fileName) {
    QFile::remove(fileName);
    QFile::remove(adoptionListName(fileName));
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

QString adoptionListName(const QString& journalFileName) {
    return journalFileName + adoptsSuffix;
}

bool writeAdoptionList(const QString& journalFileName, const std::vector<AdoptedSegment>& list,
                       QString* error) {
    QByteArray text;
    for (const AdoptedSegment& segment : list) {
        text += QByteArray::number(segment.firstRow) + '\t' + QByteArray::number(segment.rows) +
                '\t' + segment.fileName.toUtf8() + '\n';
    }
    QSaveFile file(adoptionListName(journalFileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() ||
        !syncFileData(file, error) || !file.commit()) {
        if (error->isEmpty()) {
            *error = file.errorString();
        }
        return false;
    }
    syncDirectory(QFileInfo(journalFileName).absolutePath());
    return true;
}

void removeJournalFiles(std::vector<OrphanJournal>& journals) {
    // Newest first: a journal that is left always finds the older ones it adopted.
    std::sort(journals.begin(), journals.end(), [](const OrphanJournal& a, const OrphanJournal& b) {
        return QFileInfo(a.fileName).fileName() > QFileInfo(b.fileName).fileName();
    });
    for (OrphanJournal& journal : journals) {
        removeJournalFile(journal.fileName);
        journal.lock.reset();
    }
    journals.clear();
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
        RecordTable rows(encoding);
        // A fault inside the journal keeps the rows before it.
        readRecordText(wholeLines(file.readAll()), &rows, encoding);
        file.close();
        // Copies of ended journals that still exist are offered from those journals.
        std::vector<bool> copied(static_cast<std::size_t>(rows.rowCount()), false);
        for (const AdoptedSegment& segment : readAdoptionList(path)) {
            if (!QFile::exists(dir.filePath(segment.fileName))) {
                continue;
            }
            const qint64 end = std::min<qint64>(segment.firstRow + segment.rows, rows.rowCount());
            for (qint64 r = segment.firstRow; r < end; ++r) {
                copied[static_cast<std::size_t>(r)] = true;
            }
        }
        const int before = m_rows->rowCount();
        m_rows->beginAppendBatch();
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (!copied[static_cast<std::size_t>(r)]) {
                m_rows->append(rows.values(r));
            }
        }
        m_rows->endAppendBatch();
        const int offered = m_rows->rowCount() - before;
        if (offered == 0) {
            removeJournalFile(path);
            continue;
        }
        m_journals.push_back({path, std::move(lock), offered});
    }
    // Lock files and lists left without a journal (a session that ended between removals).
    for (const QString& name : dir.entryList({journalPattern + adoptsSuffix}, QDir::Files)) {
        if (!QFile::exists(dir.filePath(name.chopped(adoptsSuffix.size())))) {
            QFile::remove(dir.filePath(name));
        }
    }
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
    removeJournalFiles(m_journals);
}

std::vector<OrphanJournal> JournalRecovery::takeJournals() {
    return std::exchange(m_journals, {});
}
