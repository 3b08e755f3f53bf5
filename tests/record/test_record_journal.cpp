// The session journal without widgets: rows kept through a SIGKILL of their owner, torn
// last lines, two owners, a live owner's lock, a folder or disk that cannot be written,
// and the growing record file the journal is made of.
#include "FileSizeLimit.h"
#include "JournalRecovery.h"
#include "JournalRowText.h"
#include "RecordFileWriter.h"
#include "RecordJournal.h"
#include "RecordRowWriter.h"
#include "RecordTable.h"
#include "RecordTestRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "test_record_journal";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QCoreApplication(argc, argv);
    return *instance;
}

template <typename Pred> bool waitFor(Pred pred, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Rows first … last of the journal tests, as rowText gives them.
QStringList testRows(int first, int last) {
    RecordTable table;
    for (int n = first; n <= last; ++n) {
        table.append(journalTestRow(n));
    }
    return allRows(table);
}

std::vector<RecordValues> testValues(int first, int last) {
    std::vector<RecordValues> rows;
    for (int n = first; n <= last; ++n) {
        rows.push_back(journalTestRow(n));
    }
    return rows;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList journalFiles(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("session-*")}, QDir::Files, QDir::Name);
}

// A journal_child process.
class Owner {
public:
    explicit Owner(const QStringList& args) {
        m_process.start(QStringLiteral(VELOR_JOURNAL_CHILD), args);
        m_process.waitForStarted();
    }
    ~Owner() { kill(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    // The next line the child prints, or an empty text.
    QString line(int timeoutMs = 10000) {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(timeoutMs)) {
                return {};
            }
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void kill() {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
            m_process.waitForFinished();
        }
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

class Journal : public ::testing::Test {
protected:
    Journal() { app(); }
    QString dir() const { return m_tmp.filePath(QStringLiteral("journal")); }
    QString path(const QString& name) const { return m_tmp.filePath(name); }

    QTemporaryDir m_tmp;
};

} // namespace

TEST_F(Journal, RowWriterGrowsTheFileASaveWouldWriteAndCutsAFailedWriteBack) {
    RecordTable all;
    for (const RecordValues& row : testValues(1, 5)) {
        all.append(row);
    }
    ASSERT_TRUE(saveRecordFile(all, path("saved.txt")).ok);

    RecordRowWriter writer;
    ASSERT_TRUE(writer.create(path("grown.txt")));
    ASSERT_TRUE(writer.write(testValues(1, 2)));
    ASSERT_TRUE(writer.write(testValues(3, 5)));
    ASSERT_TRUE(writer.sync());
    EXPECT_EQ(writer.rowsWritten(), 5);
    EXPECT_EQ(readAll(path("grown.txt")), readAll(path("saved.txt")));

    // A disk that fills in the middle of a write: the file keeps its whole lines only.
    const qint64 size = QFileInfo(path("grown.txt")).size();
    {
        const FileSizeLimit limit(static_cast<rlim_t>(size + 70));
        EXPECT_FALSE(writer.write(testValues(6, 20)));
    }
    EXPECT_EQ(writer.errorString(), QStringLiteral("File too large"));
    writer.close();
    EXPECT_EQ(readAll(path("grown.txt")), readAll(path("saved.txt")));
}

TEST_F(Journal, AKilledOwnerLeavesEveryRowOlderThanTheSyncInterval) {
    Owner owner({dir(), QStringLiteral("stream")});
    // When each row's "appended" reached us; a row is appended before its line is printed.
    std::map<int, qint64> seenAt;
    QElapsedTimer clock;
    clock.start();
    qint64 firstAt = -1;
    qint64 killedAt = 0;
    for (;;) {
        const QString line = owner.line();
        ASSERT_TRUE(line.startsWith(u"appended ")) << line.toStdString();
        const qint64 now = clock.elapsed();
        seenAt[line.mid(9).toInt()] = now;
        if (firstAt < 0) {
            firstAt = now;
        }
        if (now - firstAt > 2500) {
            killedAt = clock.elapsed();
            owner.kill();
            break;
        }
    }
    int mustHave = 0;
    for (const auto& [n, at] : seenAt) {
        if (at <= killedAt - 1000) {
            mustHave = n;
        }
    }
    ASSERT_GT(mustHave, 0);

    const JournalRecovery recovery(dir());
    ASSERT_EQ(recovery.journalCount(), 1);
    const int kept = recovery.rowCount();
    EXPECT_GE(kept, mustHave) << "rows appended more than a second before the kill were lost";
    EXPECT_LE(kept, seenAt.rbegin()->first + 1);
    // Every row kept is whole and in order.
    EXPECT_EQ(allRows(recovery.rows()), testRows(1, kept));
}

TEST_F(Journal, ATornOrEmptyTailIsDroppedAndAJournalWithoutReadingsIsRemoved) {
    RecordRowWriter writer;
    ASSERT_TRUE(writer.create(path("base.txt")));
    ASSERT_TRUE(writer.write(testValues(1, 3)));
    writer.close();
    const QByteArray whole = readAll(path("base.txt"));
    const QByteArray header = whole.left(whole.indexOf('\n') + 1);
    const QByteArray row4 = "4\t2026-12-12 10:00:04\tCs\t104.5\tnF\tD\t0.029\t\t1KHz";

    struct Case {
        const char* what;
        QByteArray bytes;
        int rows; // 0: removed without an offer
    };
    const Case cases[] = {
        {"complete", whole, 3},
        {"cut inside a field", whole + row4.left(17), 3},
        {"cut before the line feed", whole + row4 + '\r', 3},
        {"unwritten blocks after a power cut", whole + row4.left(5) + QByteArray(4096, '\0'), 3},
        {"header only", header, 0},
        {"header cut", header.left(6), 0},
        {"empty", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        QDir(dir()).removeRecursively();
        QDir().mkpath(dir());
        const QString journal = QDir(dir()).filePath(QStringLiteral("session-1.txt"));
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();

        JournalRecovery recovery(dir());
        EXPECT_EQ(recovery.rowCount(), c.rows) << c.what;
        EXPECT_EQ(allRows(recovery.rows()), testRows(1, c.rows)) << c.what;
        if (c.rows == 0) {
            EXPECT_EQ(recovery.journalCount(), 0) << c.what;
            EXPECT_TRUE(journalFiles(dir()).isEmpty()) << c.what;
        } else {
            recovery.removeJournals();
            EXPECT_TRUE(journalFiles(dir()).isEmpty()) << c.what << ": file or lock left";
        }
    }
}

TEST_F(Journal, TwoOwnersKeepTwoJournalsAndALiveOwnersJournalIsNeverTouched) {
    Owner first({dir(), QStringLiteral("hold"), QStringLiteral("3")});
    Owner second({dir(), QStringLiteral("hold"), QStringLiteral("5")});
    const QString firstFile = first.line().mid(6);
    const QString secondFile = second.line().mid(6);
    ASSERT_FALSE(firstFile.isEmpty());
    ASSERT_FALSE(secondFile.isEmpty());
    EXPECT_NE(firstFile, secondFile);
    // A journal of this process, alive too.
    RecordJournal::Options options;
    options.directory = dir();
    RecordJournal own(options);
    own.append(journalTestRow(1));
    ASSERT_TRUE(waitFor([&] { return own.durableRows() == 1; }));

    const QByteArray firstBytes = readAll(firstFile);
    const QByteArray secondBytes = readAll(secondFile);
    const QStringList files = journalFiles(dir());
    {
        const JournalRecovery recovery(dir());
        EXPECT_EQ(recovery.journalCount(), 0);
        EXPECT_EQ(recovery.rowCount(), 0);
    }
    EXPECT_EQ(journalFiles(dir()), files);
    EXPECT_EQ(readAll(firstFile), firstBytes);
    EXPECT_EQ(readAll(secondFile), secondBytes);

    // The first owner dies: its journal alone is offered, and stays until removed.
    first.kill();
    {
        JournalRecovery recovery(dir());
        ASSERT_EQ(recovery.journalCount(), 1);
        EXPECT_EQ(allRows(recovery.rows()), testRows(1, 3));
        // While one recovery holds it, another finds nothing.
        EXPECT_EQ(JournalRecovery(dir()).journalCount(), 0);
    }
    EXPECT_TRUE(QFile::exists(firstFile));
    JournalRecovery(dir()).removeJournals();
    EXPECT_FALSE(QFile::exists(firstFile));
    EXPECT_EQ(readAll(secondFile), secondBytes);
    EXPECT_EQ(readAll(own.fileName()).count('\n'), 2);
}

TEST_F(Journal, AFolderThatCannotBeCreatedIsReportedOnceAndRowsGoOn) {
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    RecordJournal::Options options;
    options.directory = path("plain/journal"); // a folder inside a file
    options.syncIntervalMs = 10;
    RecordJournal journal(options);
    QStringList messages;
    QObject::connect(&journal, &RecordJournal::writeFailed, &journal,
                     [&](const QString& m) { messages << m; });
    for (int n = 1; n <= 3; ++n) {
        journal.append(journalTestRow(n));
    }
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    for (int n = 4; n <= 50; ++n) {
        journal.append(journalTestRow(n));
    }
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QDir::toNativeSeparators(options.directory)))
        << messages.front().toStdString();
    EXPECT_TRUE(journal.failed());
    EXPECT_EQ(journal.durableRows(), 0);
}

TEST_F(Journal, AFullDiskKeepsTheRowsWrittenBeforeAndIsReportedOnce) {
    RecordJournal::Options options;
    options.directory = dir();
    options.syncIntervalMs = 10;
    QStringList messages;
    QString file;
    {
        RecordJournal journal(options);
        QObject::connect(&journal, &RecordJournal::writeFailed, &journal,
                         [&](const QString& m) { messages << m; });
        for (int n = 1; n <= 2; ++n) {
            journal.append(journalTestRow(n));
        }
        ASSERT_TRUE(waitFor([&] { return journal.durableRows() == 2; }));
        file = journal.fileName();
        {
            const FileSizeLimit limit(static_cast<rlim_t>(QFileInfo(file).size() + 100));
            for (int n = 3; n <= 40; ++n) {
                journal.append(journalTestRow(n));
            }
            ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
        }
        for (int n = 41; n <= 60; ++n) {
            journal.append(journalTestRow(n));
        }
        QThread::msleep(100);
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().contains(u"File too large")) << messages.front().toStdString();
    }
    // The journal stays as its owner left it: the rows before the failure, whole.
    const JournalRecovery recovery(dir());
    EXPECT_EQ(allRows(recovery.rows()), testRows(1, 2));
}

TEST_F(Journal, DiscardRemovesTheJournalAndAnAdoptedOneGoesOnceItsRowsAreDurable) {
    RecordJournal::Options options;
    options.directory = dir();
    options.syncIntervalMs = 10;
    QString ended;
    {
        RecordJournal crashed(options);
        for (const RecordValues& row : testValues(1, 3)) {
            crashed.append(row);
        }
        ASSERT_TRUE(waitFor([&] { return crashed.durableRows() == 3; }));
        ended = crashed.fileName();
    } // a session that ended without discarding its journal
    ASSERT_TRUE(QFile::exists(ended));

    RecordJournal journal(options);
    JournalRecovery recovery(dir());
    ASSERT_EQ(recovery.rowCount(), 3);
    for (int r = 0; r < recovery.rowCount(); ++r) {
        journal.append(recovery.rows().values(r));
    }
    journal.adopt(recovery.takeJournals());
    ASSERT_TRUE(waitFor([&] {
        return !QFile::exists(ended) && !QFile::exists(ended + QStringLiteral(".lock"));
    }));
    EXPECT_EQ(journal.durableRows(), 3);

    const QString current = journal.fileName();
    journal.discard();
    EXPECT_FALSE(QFile::exists(current));
    EXPECT_TRUE(journalFiles(dir()).isEmpty());
    EXPECT_TRUE(journal.fileName().isEmpty());
    // Recording goes on into a new journal.
    journal.append(journalTestRow(4));
    ASSERT_TRUE(waitFor([&] { return journal.durableRows() == 1; }));
    EXPECT_NE(journal.fileName(), current);
    EXPECT_EQ(journalFiles(dir()).size(), 2); // the journal and its lock
}
