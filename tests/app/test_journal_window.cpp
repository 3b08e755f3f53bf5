// The window's session journal: a window killed while it records from the simulated
// bridge is offered for restore at the next start (Yes restores its rows field by field,
// No removes the journal), Clear and Quit remove it, Open adds nothing to it, and a
// normal start asks nothing.
#include "AppTestSupport.h"
#include "RecordJournal.h"
#include "RecordTable.h"
#include "RecordTestRows.h"
#include "TMessageForm.h"
#include "TRecordPane.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString restoreQuestion =
    QStringLiteral("The last recording ended unexpectedly. Restore its %1 readings?");

class JournalWindow : public ::testing::Test {
protected:
    JournalWindow() {
        testApp();
        QDir(journalDir()).removeRecursively();
    }
    ~JournalWindow() override {
        window.reset();
        QDir(journalDir()).removeRecursively();
    }

    // The default journal folder, inside the test program's own data folder.
    static QString journalDir() { return RecordJournal::defaultDirectory(); }
    static QStringList journalFiles() {
        return QDir(journalDir()).entryList({QStringLiteral("session-*")}, QDir::Files);
    }

    // Runs a window in a child process that records rows from the simulated bridge, and
    // kills it (SIGKILL) once they are in its journal. The rows it had recorded.
    static QStringList recordAndKill(int rows) {
        // A plain fork and exec: the thread sanitizer keeps following this process's locks
        // after it, which it does not after Qt's own way of starting a process.
        int out[2];
        if (::pipe(out) != 0) {
            ADD_FAILURE() << "no pipe for the child window";
            return {};
        }
        const QByteArray program = QByteArrayLiteral(VELOR_JOURNAL_WINDOW_CHILD);
        const QByteArray count = QByteArray::number(rows);
        char* argv[] = {const_cast<char*>(program.constData()),
                        const_cast<char*>(count.constData()), nullptr};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(out[1]);
        if (pid < 0) {
            ::close(out[0]);
            ADD_FAILURE() << "the child window cannot be started";
            return {};
        }
        QByteArray pending;
        // One line of the child's output; false when none comes within 30 s.
        const auto readLine = [&](QByteArray& line) {
            for (;;) {
                const qsizetype end = pending.indexOf('\n');
                if (end >= 0) {
                    line = pending.left(end);
                    pending.remove(0, end + 1);
                    return true;
                }
                pollfd ready{out[0], POLLIN, 0};
                char buffer[4096];
                if (::poll(&ready, 1, 30000) <= 0) {
                    return false;
                }
                const ssize_t n = ::read(out[0], buffer, sizeof buffer);
                if (n <= 0) {
                    return false;
                }
                pending.append(buffer, n);
            }
        };
        QStringList recorded;
        QByteArray line;
        bool ready = false;
        while (readLine(line)) {
            if (line == "ready") {
                ready = true;
                break;
            }
            EXPECT_TRUE(line.startsWith("row ")) << line.toStdString();
            recorded << QString::fromUtf8(line.mid(4));
        }
        EXPECT_TRUE(ready) << "the window did not get ready";
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return recorded;
    }

    // A new window, shown; its start has run by the time this returns.
    void startWindow() {
        window = makeWindow();
        window->show();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    const RecordTable& table() const { return *window->recordPane->cds1; }

    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_F(JournalWindow, YesRestoresTheKilledWindowsRowsFieldByField) {
    const QStringList recorded = recordAndKill(50);
    ASSERT_EQ(recorded.size(), 50);
    ASSERT_EQ(journalFiles().size(), 2) << "the journal and its lock stay after the kill";
    const QString ended = QDir(journalDir()).filePath(journalFiles().filter(".txt").front());
    {
        ScopedDialogAnswer yes(mrYes);
        startWindow();
        ASSERT_EQ(yes.texts.size(), 1u);
        EXPECT_EQ(yes.titles[0], "Confirm");
        EXPECT_TRUE(yes.texts[0].contains(restoreQuestion.arg(50))) << yes.texts[0].toStdString();
    }
    EXPECT_EQ(allRows(table()), recorded);
    EXPECT_EQ(table().currentRow(), 49);
    // Journaled again for this session; the old journal goes once they are safe here.
    ASSERT_TRUE(waitFor([&] { return window->journal()->durableRows() == 50; }));
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(ended); }));
    // A later reading is numbered after them, as after Open.
    feedUsbFrame(*window, FrameFields{});
    EXPECT_EQ(table().number(50), 51);

    // Asked once: the next window finds this session's live journal and asks nothing.
    ScopedDialogAnswer none(mrYes);
    const std::unique_ptr<TfrmMain> second = makeWindow();
    second->show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(none.texts.empty());
}

TEST_F(JournalWindow, NoLeavesNoRowsAndRemovesTheJournal) {
    ASSERT_EQ(recordAndKill(5).size(), 5);
    {
        ScopedDialogAnswer no(mrNo);
        startWindow();
        ASSERT_EQ(no.texts.size(), 1u);
        EXPECT_TRUE(no.texts[0].contains(restoreQuestion.arg(5)));
    }
    EXPECT_EQ(table().rowCount(), 0);
    EXPECT_TRUE(journalFiles().isEmpty());
}

// Esc and the title bar's close box leave the question unanswered: the journal stays and
// the next start asks again. Only No gives the readings up (above).
TEST_F(JournalWindow, EscAndTheCloseBoxKeepTheJournalForTheNextStart) {
    const QStringList recorded = recordAndKill(5);
    ASSERT_EQ(recorded.size(), 5);
    const auto journals = [] {
        return journalFiles().filter(QRegularExpression(QStringLiteral("\\.txt$")));
    };
    const QStringList files = journals();
    ASSERT_EQ(files.size(), 1);
    const struct {
        const char* what;
        std::function<void(TMessageForm&)> answer;
    } cases[] = {
        {"Esc",
         [](TMessageForm& d) {
             QWidget* target = d.focusWidget() != nullptr ? d.focusWidget() : &d;
             QTest::keyClick(target, Qt::Key_Escape);
         }},
        {"close box", [](TMessageForm& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        QString asked;
        onNextModalDialog([&](TMessageForm& d) {
            asked = d.Message->text();
            c.answer(d);
        });
        startWindow();
        EXPECT_EQ(asked, restoreQuestion.arg(5)) << c.what;
        EXPECT_EQ(table().rowCount(), 0) << c.what;
        window.reset();
        EXPECT_EQ(journals(), files) << c.what << ": the journal stays";
    }
    // Asked once more, and answered Yes this time: every reading comes back.
    ScopedDialogAnswer yes(mrYes);
    startWindow();
    ASSERT_EQ(yes.texts.size(), 1u);
    EXPECT_EQ(allRows(table()), recorded);
}

TEST_F(JournalWindow, ANormalStartAsksNothing) {
    ScopedDialogAnswer answer(mrYes);
    startWindow();
    EXPECT_TRUE(answer.texts.empty());
    EXPECT_EQ(table().rowCount(), 0);
    EXPECT_TRUE(journalFiles().isEmpty()) << "no journal before the first reading";
}

TEST_F(JournalWindow, ClearAndQuitRemoveTheJournalAndOpenedRowsAreNotJournaled) {
    startWindow();
    RecordJournal& journal = *window->journal();
    for (int i = 0; i < 3; ++i) {
        feedUsbFrame(*window, FrameFields{});
    }
    ASSERT_TRUE(waitFor([&] { return journal.durableRows() == 3; }));
    const QString first = journal.fileName();
    ASSERT_TRUE(QFile::exists(first));

    // Rows opened from a file are safe in their file.
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    {
        ScopedDialogAnswer ok(mrOk);
        window->recordPane->DBToFiles(saved);
    }
    window->recordPane->AnyToCds(saved, false);
    ASSERT_EQ(table().rowCount(), 6);
    feedUsbFrame(*window, FrameFields{});
    ASSERT_TRUE(waitFor([&] { return journal.durableRows() == 4; }));

    {
        ScopedDialogAnswer no(mrNo);
        window->recordPane->btnRecordNew->click();
    }
    EXPECT_TRUE(QFile::exists(first)) << "Clear answered No keeps the journal";
    {
        // The fourth row is in no file: Clear asks to save it, and Discard gives it up.
        ScopedDialogAnswer discard(mrDiscard);
        window->recordPane->btnRecordNew->click();
    }
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(journalFiles().isEmpty());

    feedUsbFrame(*window, FrameFields{});
    ASSERT_TRUE(waitFor([&] { return journal.durableRows() == 1; }));
    const QString second = journal.fileName();
    ASSERT_TRUE(QFile::exists(second));
    {
        ScopedDialogAnswer no(mrNo);
        window->close();
    }
    EXPECT_TRUE(QFile::exists(second)) << "Quit answered No keeps the journal";
    {
        ScopedDialogAnswer discard(mrDiscard);
        window->close();
    }
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(journalFiles().isEmpty());
}

TEST_F(JournalWindow, AJournalThatCannotBeWrittenIsReportedOnceAndRecordingGoesOn) {
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    MainWindowOptions options;
    options.decimalSeparator = u'.';
    options.journalDirectory = dir.filePath(QStringLiteral("plain/journal")); // inside a file
    options.serialPorts = [] { return QStringList{}; };
    window = std::make_unique<TfrmMain>(options);
    window->show();
    ScopedDialogAnswer ok(mrOk);
    for (int i = 0; i < 3; ++i) {
        feedUsbFrame(*window, FrameFields{});
    }
    ASSERT_TRUE(waitFor([&] { return !ok.texts.empty(); }));
    EXPECT_EQ(ok.titles[0], "Warning");
    EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("cannot be kept safe on disk")))
        << ok.texts[0].toStdString();
    for (int i = 0; i < 3; ++i) {
        feedUsbFrame(*window, FrameFields{});
    }
    // Another turn of the journal's writer: nothing more is said.
    EXPECT_FALSE(waitFor([&] { return ok.texts.size() > 1; }, 1500));
    EXPECT_EQ(table().rowCount(), 6);
}
