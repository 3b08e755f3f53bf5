// The session journal without widgets: rows kept through a SIGKILL of their owner, torn
// last lines, two owners, a live owner's lock, a folder or disk that cannot be written,
// and the growing record file the journal is made of.
#include "BuildSpeed.h"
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
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds one QCoreApplication on the first call and never deletes it, so every test in the run
// shares it; argc and argv are static because QCoreApplication keeps referring to them for as long
// as it lives.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "test_record_journal";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Runs pending events for up to 5 ms and then sleeps 2 ms between tries of pred, so queued signals
// such as writeFailed reach their slots while waiting; returns true as soon as pred holds and
// false once more than timeoutMs has passed.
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
    // Goes through a RecordTable and allRows so the expected rows have the same text form as
    // allRows(recovery.rows()) and can be compared directly.
    RecordTable table;
    for (int n = first; n <= last; ++n) {
        table.append(journalTestRow(n));
    }
    return allRows(table);
}

// Gives an empty vector when first > last, as in write(b, 1, 0), which leaves a file holding only
// the header.
std::vector<RecordValues> testValues(int first, int last) {
    std::vector<RecordValues> rows;
    for (int n = first; n <= last; ++n) {
        rows.push_back(journalTestRow(n));
    }
    return rows;
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns bare names sorted by name, not paths; "session-*" matches the journals and also the
// files beside them, such as "<journal>.lock" and the lists with ".adopts" that the tests below
// count.
QStringList journalFiles(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("session-*")}, QDir::Files, QDir::Name);
}

// A child process with its standard output on a pipe: journal_child, or another program.
// Started with a plain fork and exec, after which the thread sanitizer keeps following
// this process's locks (it does not after Qt's own way of starting a process).
class Owner {
public:
    // The words vector owns the encoded bytes and argv only points into them, so words must stay
    // alive until execvp. In the child only dup2, close, execvp and _exit run: stdout goes into
    // the pipe, and a failed exec ends with 127 through _exit, skipping exit handlers copied from
    // this process.
    explicit Owner(const QStringList& args, const QString& program = QStringLiteral(VELOR_JOURNAL_CHILD)) {
        int out[2];
        if (::pipe(out) != 0) {
            ADD_FAILURE() << "no pipe for the child";
            return;
        }
        std::vector<QByteArray> words{QFile::encodeName(program)};
        for (const QString& a : args) {
            words.push_back(QFile::encodeName(a));
        }
        std::vector<char*> argv;
        for (QByteArray& w : words) {
            argv.push_back(w.data());
        }
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // Because the parent closed its copy of the write end, read returns 0 once the child has
        // exited, so line() returns at once instead of waiting out its timeout; if fork failed,
        // m_pid stays negative and kill() and wait() do nothing.
        m_out = out[0];
        if (m_pid < 0) {
            ADD_FAILURE() << "the child cannot be started";
        }
    }
    // Leaving an Owner's scope SIGKILLs and reaps a child that is still running, which is how the
    // restore test kills at a chosen moment.
    ~Owner() {
        kill();
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    // The next line the child prints, or an empty text.
    QString line(int timeoutMs = 10000) {
        // Reads up to 4096 bytes at a time into m_pending and hands back the first whole line,
        // trimmed; e.g. a pending "appended 1\nappen" returns "appended 1" and keeps "appen" for
        // the next call. A timeout, read error or end of output gives an empty text, and a last
        // line without a line feed is never returned. timeoutMs applies to each poll, not to the
        // whole call.
        for (;;) {
            const qsizetype end = m_pending.indexOf('\n');
            if (end >= 0) {
                const QByteArray text = m_pending.left(end);
                m_pending.remove(0, end + 1);
                return QString::fromUtf8(text).trimmed();
            }
            pollfd ready{m_out, POLLIN, 0};
            char buffer[4096];
            if (m_out < 0 || ::poll(&ready, 1, timeoutMs) <= 0) {
                return {};
            }
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n <= 0) {
                return {};
            }
            m_pending.append(buffer, n);
        }
    }
    // Reaps the child right after the signal so no zombie is left; after wait() has reaped it,
    // m_pid is -1 and this does nothing.
    void kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    // Waits for the child's end; its exit status, or -1 when a signal ended it.
    int wait() {
        // m_pid is reset only after a successful waitpid, so a second wait() returns -1.
        int status = 0;
        if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid) {
            return -1;
        }
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // -1 before a successful fork and after the child was reaped.
    pid_t m_pid = -1;
    int m_out = -1;
    // Bytes read from the pipe but not yet returned by line().
    QByteArray m_pending;
};

// Each test gets a fresh temporary folder, deleted with its contents afterwards; dir() names a
// "journal" folder inside it that the fixture itself does not create.
class Journal : public ::testing::Test {
protected:
    Journal() { app(); }
    QString dir() const { return m_tmp.filePath(QStringLiteral("journal")); }
    QString path(const QString& name) const { return m_tmp.filePath(name); }

    QTemporaryDir m_tmp;
};

} // namespace

// The row writer, fed in two parts, must produce the same bytes as saveRecordFile writes for all
// five rows at once.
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
        // The limit lasts for this block and leaves 70 bytes past the five rows, room for part of
        // rows 6…20 but not all, so the write fails partway; the check at the end shows the partly
        // written row was cut back.
        const FileSizeLimit limit(static_cast<rlim_t>(size + 70));
        EXPECT_FALSE(writer.write(testValues(6, 20)));
    }
    // "File too large" is the system's text for EFBIG, the error a write past the file size limit
    // gets once SIGXFSZ is not fatal.
    EXPECT_EQ(writer.errorString(), QStringLiteral("File too large"));
    writer.close();
    EXPECT_EQ(readAll(path("grown.txt")), readAll(path("saved.txt")));
}

// In "stream" mode the child keeps appending rows and prints "appended <n>" after each one; the
// child is killed 2.5 s after the first line arrives.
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
        // mid(9) skips "appended " and leaves the row number.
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
    // seenAt is ordered by row number and arrival times grow with it, so mustHave ends as the
    // highest row seen at least 1000 ms before the kill; e.g. with the kill at 2600 ms, every row
    // seen by 1600 ms must survive.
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
    // One more than the last printed row may be kept, because a row is appended before its line is
    // printed and the kill can fall between the two.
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
    // The header is taken from real writer output, so every case starts from exactly what
    // RecordRowWriter writes.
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
        // Every case starts from an empty folder, so a file left by the previous case cannot
        // affect the result.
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
            // For a journal that was offered, removeJournals must delete both the journal and its
            // lock.
            recovery.removeJournals();
            EXPECT_TRUE(journalFiles(dir()).isEmpty()) << c.what << ": file or lock left";
        }
    }
}

TEST_F(Journal, TwoOwnersKeepTwoJournalsAndALiveOwnersJournalIsNeverTouched) {
    Owner first({dir(), QStringLiteral("hold"), QStringLiteral("3")});
    Owner second({dir(), QStringLiteral("hold"), QStringLiteral("5")});
    // mid(6) drops the six-character word before the path on the child's first line, leaving the
    // path of the journal it holds.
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
    // A journal of this process counts as a live owner too; waiting until its row is durable makes
    // sure its file exists before recovery runs.
    ASSERT_TRUE(waitFor([&] { return own.durableRows() == 1; }));

    const QByteArray firstBytes = readAll(firstFile);
    const QByteArray secondBytes = readAll(secondFile);
    const QStringList files = journalFiles(dir());
    {
        // With all three owners alive, recovery offers nothing, and the checks after it show that
        // it changed no file.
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
        // The dead owner's journal is held by this recovery until it is destroyed; a second
        // recovery made at the same time gets nothing, so one journal is never offered twice.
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
    // The live journal still holds its header and its one row, so it has exactly two line feeds.
    EXPECT_EQ(readAll(own.fileName()).count('\n'), 2);
}

// A file named "plain" blocks making any folder below it; the 10 ms sync interval keeps the wait
// for the failure short.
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
    // The sleep and event pass give later failures, if any, time to arrive; exactly one message is
    // expected for the 50 rows.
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
            // The limit lasts for this block and leaves 100 bytes past the two durable rows, so
            // some of rows 3…40 fail to fit.
            const FileSizeLimit limit(static_cast<rlim_t>(QFileInfo(file).size() + 100));
            for (int n = 3; n <= 40; ++n) {
                journal.append(journalTestRow(n));
            }
            ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
        }
        // These rows come after the limit was lifted, yet the recovery below returns only rows 1
        // and 2, so the journal writes nothing more after the failure.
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
        // Destroying the journal without discard() is how a session that ended without discarding
        // looks: its file stays on disk.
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
    // takeJournals hands the recovered files to the new journal, which deletes them and their
    // locks once the copied rows are durable, as the wait below checks.
    journal.adopt(recovery.takeJournals()); // before their rows, as the window does
    for (int r = 0; r < recovery.rowCount(); ++r) {
        journal.append(recovery.rows().values(r));
    }
    ASSERT_TRUE(waitFor([&] {
        return !QFile::exists(ended) && !QFile::exists(ended + QStringLiteral(".lock"));
    }));
    EXPECT_EQ(journal.durableRows(), 3);

    const QString current = journal.fileName();
    // discard() deletes the current file and clears fileName(); the next append starts a journal
    // with a different name.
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

TEST_F(Journal, AFullDiskSaysTheDiskIsFull) {
    // A small file system of the child's own, filled up before the journal begins: needs
    // user and mount namespaces.
    if (Owner({QStringLiteral("-rm"), QStringLiteral("true")}, QStringLiteral("unshare")).wait() !=
        0) {
        GTEST_SKIP() << "no user and mount namespaces here";
    }
    const QString mount = path("small");
    ASSERT_TRUE(QDir().mkpath(mount));
    // In the child's namespace, $1 gets a 64 KiB tmpfs with a journal folder; dd fills the rest,
    // and its failure is ignored by "; true". The shell is then replaced by the journal child with
    // "report 3" on that full folder. The extra "sh" argument becomes $0.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs \"$1\" && mkdir \"$1/journal\" && "
        "{ dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null; true; } && "
        "exec \"$2\" \"$1/journal\" report 3");
    Owner child({QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                 QStringLiteral("sh"), mount, QStringLiteral(VELOR_JOURNAL_CHILD)},
                QStringLiteral("unshare"));
    // The child should print a single line starting with "failed "; the 30 s timeout covers
    // mounting and filling.
    const QString said = child.line(30000);
    EXPECT_EQ(child.wait(), 0);
    ASSERT_TRUE(said.startsWith(u"failed ")) << said.toStdString();
    // The report must name the lack of space rather than a failure to take the lock.
    EXPECT_FALSE(said.contains(u"lock cannot be taken")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"the disk is full") || said.contains(u"No space left"))
        << said.toStdString();
}

// A restore killed at random moments, each time followed by the next start's recovery:
// whatever the moment, the readings offered are the original ones, each once, in order.
TEST_F(Journal, ARestoreKilledAtAnyMomentOffersEveryReadingOnce) {
    // Fewer on a sanitizer build, which runs each restore many times slower.
    constexpr int rows = 100000 / buildSlowdown;
    // rows is divided by buildSlowdown, so slower builds restore fewer rows.
    ASSERT_TRUE(QDir().mkpath(dir()));
    {
        // The journal of the session that crashed first; its name sorts before any new one.
        RecordRowWriter writer;
        // "session-0" sorts before the name of any journal a restore makes, so recovery reads it
        // first.
        ASSERT_TRUE(writer.create(QDir(dir()).filePath(QStringLiteral("session-0.txt"))));
        ASSERT_TRUE(writer.write(testValues(1, rows)));
        writer.close();
    }
    const QStringList original = testRows(1, rows);
    // Each call makes a new recovery, and it releases what it holds when the lambda returns, so
    // the next child can take the journals.
    const auto offered = [&] {
        const JournalRecovery recovery(dir());
        return allRows(recovery.rows());
    };

    // One restore left to finish shows how long writing a restore takes on this build:
    // from the moment the ended journals are read to the moment they are gone.
    QElapsedTimer clock;
    // restoreMs is the time between the child's "restoring <n>" and "restored" lines.
    qint64 restoreMs = 0;
    {
        Owner child({dir(), QStringLiteral("restore")});
        ASSERT_EQ(child.line(120000), QStringLiteral("restoring %1").arg(rows));
        clock.start();
        ASSERT_EQ(child.line(120000), QStringLiteral("restored"));
        restoreMs = clock.elapsed();
    }
    // After a finished restore, the rows must still be offered exactly once from the journal the
    // restore wrote.
    ASSERT_EQ(offered(), original);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // Delays run up to 1.3 × restoreMs, so some kills land after the restore has finished; e.g.
    // restoreMs 800 gives 0…1040 ms.
    std::uniform_int_distribution<qint64> delay(0, restoreMs * 13 / 10);
    std::cout << "restore of " << rows << " readings: " << restoreMs << " ms; kills (seed "
              << seed << "), after the ended journals were read:\n";
    // Each child restores from whatever the previously killed child left, so interrupted restores
    // pile up; the seed printed above repeats a failing run.
    for (int kill = 0; kill < 12; ++kill) {
        const qint64 after = delay(random);
        {
            Owner child({dir(), QStringLiteral("restore")});
            ASSERT_TRUE(child.line(120000).startsWith(u"restoring "));
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
        } // killed
        const QStringList files = journalFiles(dir());
        const QStringList now = offered();
        std::cout << "  killed after " << after << " ms: " << now.size()
                  << " readings offered; left: "
                  << files.filter(QRegularExpression(QStringLiteral("txt$"))).size()
                  << " journals, " << files.filter(u".adopts").size() << " lists\n";
        // The size is checked first, so a lost or doubled reading gives a short message instead of
        // a diff of 100000 rows.
        ASSERT_EQ(now.size(), rows) << "killed after " << after << " ms";
        ASSERT_EQ(now, original) << "killed after " << after << " ms";
    }
}

TEST_F(Journal, TheListBesideAJournalOffersEachCopiedReadingOnce) {
    const auto write = [&](const QString& name, int first, int last) {
        RecordRowWriter writer;
        ASSERT_TRUE(writer.create(QDir(dir()).filePath(name)));
        ASSERT_TRUE(writer.write(testValues(first, last)));
        writer.close();
    };
    // Writes the list of copied segments beside journal name; as the cases' own comments show, a
    // segment gives the row where the copy starts in that journal, how many rows it has, and the
    // journal they were copied from.
    const auto list = [&](const QString& name, std::vector<AdoptedSegment> segments) {
        QString error;
        ASSERT_TRUE(writeAdoptionList(QDir(dir()).filePath(name), segments, &error))
            << error.toStdString();
    };
    const QString a = QStringLiteral("session-1.txt");
    const QString b = QStringLiteral("session-2.txt");
    const QString c = QStringLiteral("session-3.txt");
    struct Case {
        const char* what;
        std::function<void()> lay;
        int offered; // rows 1 … offered, in order
    };
    // Each case must offer rows 1 … offered exactly once, whether the copy is missing, partial or
    // whole, and whether or not the source journal is still there; e.g. "a whole copy and new
    // readings" offers 8, not 5 + 8.
    const Case cases[] = {
        {"a list, no copy yet", [&] { write(a, 1, 5); write(b, 1, 0); list(b, {{0, 5, a}}); }, 5},
        {"a partial copy", [&] { write(a, 1, 5); write(b, 1, 3); list(b, {{0, 5, a}}); }, 5},
        {"a whole copy and new readings",
         [&] { write(a, 1, 5); write(b, 1, 8); list(b, {{0, 5, a}}); }, 8},
        {"the ended journal removed, the list not yet",
         [&] { write(b, 1, 8); list(b, {{0, 5, a}}); }, 8},
        {"a copy after readings of its own",
         [&] { write(a, 1, 3); write(b, 4, 5); list(b, {{2, 3, a}}); }, 5},
        {"a second crash in the middle of the next restore",
         [&] {
             write(a, 1, 5);
             write(b, 1, 7); // a's 5 rows, then 6 and 7
             list(b, {{0, 5, a}});
             write(c, 1, 6); // a copy of a (5) and of b's own rows (2), cut short
             list(c, {{0, 5, a}, {5, 2, b}});
         },
         7},
        {"the next restore done, removed newest first, a still there",
         [&] {
             write(a, 1, 5);
             list(c, {{0, 5, a}, {5, 2, b}});
             write(c, 1, 7);
         },
         7},
    };
    // Every case starts from an empty folder, and removeJournals must delete every file the case
    // laid out, lists included.
    for (const Case& k : cases) {
        QDir(dir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir()));
        k.lay();
        JournalRecovery recovery(dir());
        EXPECT_EQ(allRows(recovery.rows()), testRows(1, k.offered)) << k.what;
        recovery.removeJournals();
        EXPECT_TRUE(journalFiles(dir()).isEmpty()) << k.what << ": a file is left";
    }
}
