// The window as a desktop program: readings in no file are never lost by a click, the
// save dialog's selected type decides a typed name's extension, settings are remembered
// (and bad settings files never stop the start), files named on the command line are
// opened, and the keyboard shortcuts work and are named in the tooltips.
#include "AppTestSupport.h"
#include "MsgDlgLayout.h"
#include "RecordJournal.h"
#include "RecordTable.h"
#include "TCEdit.h"
#include "TChartPane.h"
#include "TIntervalTimer.h"
#include "TRecordPane.h"
#include "WindowArguments.h"
#include "uCharControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString quitQuestion = QStringLiteral("Are you sure that you want to quit this application?");
const QString clearQuestion = QStringLiteral("Are you sure that you want to delete this record?");

// The dialog's text as Ctrl+C copies it: title, message and buttons.
QString described(const QString& question) {
    return msgDlgCopyText(QStringLiteral("Confirm"), question,
                          {QStringLiteral("&Yes"), QStringLiteral("&No")});
}

class DesktopWindow : public ::testing::Test {
protected:
    DesktopWindow() {
        testApp();
        // Any journal left by an earlier test is removed, so each test starts with an empty
        // journal directory.
        QDir(RecordJournal::defaultDirectory()).removeRecursively();
    }
    ~DesktopWindow() override {
        // The window is destroyed before its journal directory is removed, so nothing is deleted
        // while the window still exists.
        window.reset();
        QDir(RecordJournal::defaultDirectory()).removeRecursively();
    }

    // The '.' separator keeps number formatting the same on every locale, and the empty port list
    // keeps real serial ports out of the device list.
    MainWindowOptions baseOptions() const {
        MainWindowOptions options;
        options.decimalSeparator = u'.';
        options.serialPorts = [] { return QStringList{}; };
        return options;
    }
    // processEvents() handles what showing the window queued before the test starts to act on it.
    void start(const MainWindowOptions& options) {
        window = std::make_unique<TfrmMain>(options);
        window->show();
        QApplication::processEvents();
    }
    // cds1 is the table that recorded, restored and opened rows go into, and the grid counts rows
    // from it.
    RecordTable& table() { return *window->recordPane->cds1; }
    // Rows recorded from the meter, safe in the journal.
    void record(int rows) {
        // The count is taken relative to the journal's rows before the feed, so the helper also
        // works when rows are already recorded. An ASSERT inside this void helper only leaves the
        // helper and does not end the calling test.
        const qint64 before = window->journal()->durableRows();
        for (int i = 0; i < rows; ++i) {
            feedUsbFrame(*window, FrameFields{});
        }
        // Recording finishes only when every fed frame has reached the journal, so the test waits
        // for that count and does not just check the table.
        ASSERT_TRUE(waitFor([&] { return window->journal()->durableRows() == before + rows; }));
    }

    // Holds the files the tests write. QTemporaryDir removes it when the fixture goes.
    QTemporaryDir dir;
    // The window is reset between cases, so each case gets a fresh one with no rows.
    std::unique_ptr<TfrmMain> window;
};

// What Quit or Clear does, with three rows in no file, by the answer to the question.
struct UnsavedCase {
    // The case's trace label, also part of the saved file's name.
    const char* what;
    // The code the unsaved-rows question is answered with.
    int answer;
    bool fileChosen; // the save dialog gives a file (or is cancelled)
    bool rowsGo;     // the window closes / the table is cleared
    // Whether the chosen file exists afterwards.
    bool fileWritten;
};

// Worked case "Save, dialog cancelled": the answer is Save, so the save dialog is asked once. It
// returns an empty name, so nothing is written, the three rows stay unsaved and the journal stays.
const UnsavedCase unsavedCases[] = {
    {"Cancel", mrCancel, true, false, false},
    {"Discard", mrDiscard, true, true, false},
    {"Save", mrSave, true, true, true},
    {"Save, dialog cancelled", mrSave, false, false, false},
};

// The parameter chooses the action: true quits through close(), false clears through the New
// button.
class UnsavedRows : public DesktopWindow, public testing::WithParamInterface<bool> {
protected:
    bool quitting() const { return GetParam(); }
};

TEST_P(UnsavedRows, SaveDiscardOrCancel) {
    for (const UnsavedCase& c : unsavedCases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window and three fresh rows, because the earlier case may have
        // closed or cleared them.
        start(baseOptions());
        record(3);
        // The journal's name is taken while it exists, so the check afterwards can tell whether it
        // was deleted.
        const QString journal = window->journal()->fileName();
        ASSERT_TRUE(QFile::exists(journal));
        // Including the case label, for example "unsaved-Save.txt", gives each case its own file.
        const QString file = dir.filePath(QStringLiteral("unsaved-%1.txt").arg(c.what));
        int saveDialogs = 0;
        // The save dialog is replaced by a counter. An empty name stands for a cancelled dialog.
        window->recordPane->setSaveDialog([&] {
            ++saveDialogs;
            return c.fileChosen ? file : QString();
        });

        bool rowsWent = false;
        {
            // The answer applies only inside this block, and it records every dialog shown while
            // it lives.
            ScopedDialogAnswer answer(c.answer);
            if (quitting()) {
                // close() returns whether the close was accepted, which here means the rows went
                // with the window.
                rowsWent = window->close();
            } else {
                window->recordPane->btnRecordNew->click();
                // Clear counts as done only when the table is empty afterwards.
                rowsWent = table().rowCount() == 0;
            }
            // ASSERT stops the test when no dialog was shown, so texts[0] below is never read from
            // an empty list.
            ASSERT_FALSE(answer.texts.empty());
            EXPECT_EQ(answer.titles[0], "Confirm");
            EXPECT_TRUE(answer.texts[0].contains(
                QStringLiteral("3 readings in the table are not saved in a file.")))
                << answer.texts[0].toStdString();
            EXPECT_TRUE(answer.texts[0].contains(quitting() ? QStringLiteral("before quitting?")
                                                            : QStringLiteral("before clearing?")));
            // In the copied text each button caption is followed by three spaces, so this is the
            // Save, Discard, Cancel button row.
            EXPECT_TRUE(answer.texts[0].contains(QStringLiteral("Save   Discard   Cancel   ")));
            // The unsaved-rows question takes the place of the plain quit question; the two are
            // not asked one after the other.
            EXPECT_FALSE(answer.texts[0].contains(quitQuestion));
        }
        EXPECT_EQ(rowsWent, c.rowsGo);
        // The save dialog is opened only for Save, even when it then gives no file.
        EXPECT_EQ(saveDialogs, c.answer == mrSave ? 1 : 0);
        EXPECT_EQ(QFile::exists(file), c.fileWritten);
        // The journal is deleted exactly when the rows go, and kept whenever they stay.
        EXPECT_EQ(QFile::exists(journal), !c.rowsGo) << "the journal goes with the rows only";
        if (!c.rowsGo) {
            EXPECT_EQ(table().rowCount(), 3);
            EXPECT_EQ(window->recordPane->unsavedRowCount(), 3);
        }
        if (c.fileWritten) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // Each written line ends in CRLF, so four line ends mean the header line plus the
            // three rows.
            EXPECT_EQ(f.readAll().count("\r\n"), 4) << "the header and the three rows";
        }
        // Clean-up happens inside the loop because the fixture's destructor runs only once, after
        // all cases.
        window.reset();
        QDir(RecordJournal::defaultDirectory()).removeRecursively();
    }
}

// The generated names add Quit or Clear to the test names.
INSTANTIATE_TEST_SUITE_P(QuitAndClear, UnsavedRows, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Quit" : "Clear";
                         });

// With every row in a file (or none at all) Quit and Clear ask exactly as described.
TEST_F(DesktopWindow, NothingUnsavedAsksTheDescribedQuestion) {
    // "rows saved" writes this file and "rows opened" reads it, so the case order matters.
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    const struct {
        const char* what;
        std::function<void()> prepare;
    } cases[] = {
        {"empty table", [] {}},
        {"rows saved",
         [&] {
             record(2);
             // Ok answers the message shown after the save.
             ScopedDialogAnswer ok(mrOk);
             ASSERT_TRUE(window->recordPane->DBToFiles(saved));
         }},
        {"rows opened", [&] { window->recordPane->AnyToCds(saved, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(baseOptions());
        c.prepare();
        EXPECT_EQ(window->recordPane->unsavedRowCount(), 0);
        const int rows = table().rowCount();
        {
            // No refuses both actions, so exactly two dialogs are recorded: the quit question
            // first, then the clear question.
            ScopedDialogAnswer no(mrNo);
            EXPECT_FALSE(window->close());
            window->recordPane->btnRecordNew->click();
            ASSERT_EQ(no.texts.size(), 2u);
            EXPECT_EQ(no.texts[0], described(quitQuestion));
            EXPECT_EQ(no.texts[1], described(clearQuestion));
        }
        // The clear was refused, so the row count is unchanged.
        EXPECT_EQ(table().rowCount(), rows);
        {
            ScopedDialogAnswer yes(mrYes);
            // Yes lets the window close, which ends the case before the reset.
            EXPECT_TRUE(window->close());
        }
        window.reset();
    }
}

// Rows restored from the journal of an ended session are in no file either.
TEST_F(DesktopWindow, RowsRestoredFromAJournalCountAsUnsaved) {
    start(baseOptions());
    RecordTable rows;
    // Four default RecordValues stand for the rows a journal from an ended session would give
    // back.
    for (int i = 0; i < 4; ++i) {
        rows.append(RecordValues{});
    }
    window->recordPane->restoreRecords(rows);
    EXPECT_EQ(window->recordPane->unsavedRowCount(), 4);
    // Cancel keeps the window open, so close() returns false.
    ScopedDialogAnswer cancel(mrCancel);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(cancel.texts.size(), 1u);
    EXPECT_TRUE(cancel.texts[0].contains(QStringLiteral("4 readings")));
}

// Drives the real save dialog as a user would: picks the type with the keyboard, types a
// name without extension and accepts.
void answerSaveDialog(int typeIndex, const QString& name, QStringList* filters) {
    // The timer fires only once an event loop runs. Here that is the save dialog's modal loop,
    // which starts after the test clicks Save below.
    QTimer::singleShot(0, &testApp(), [=] {
        // The polling timer has the application as its parent, so it outlives this lambda and
        // keeps checking every 5 ms until the dialog is visible.
        auto* poll = new QTimer(&testApp());
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            // Other modal widgets, and a dialog not yet visible, are skipped until the next tick.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            // The poll stops and schedules its own deletion, so the dialog is driven only once.
            poll->stop();
            poll->deleteLater();
            *filters = dialog->nameFilters();
            // The selected filter goes first, followed by all filters in order, so one list shows
            // both the preselection and the order.
            filters->prepend(dialog->selectedNameFilter());
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Without these children the dialog is rejected, so the test fails and does not wait
            // on a dialog nobody answers.
            if (types == nullptr || nameEdit == nullptr) {
                ADD_FAILURE() << "not the dialog expected";
                dialog->reject();
                return;
            }
            // Each Down press moves one entry from the preselected first type. For example,
            // typeIndex 2 takes two presses and picks the Txt type.
            for (int i = 0; i < typeIndex; ++i) {
                QTest::keyClick(types, Qt::Key_Down);
            }
            nameEdit->setText(name);
            QMetaObject::invokeMethod(dialog, "accept"); // the Save button
        });
        poll->start();
    });
}

TEST_F(DesktopWindow, TypedNameTakesTheSelectedTypesExtension) {
    const struct {
        int typeIndex;
        const char* expected;
    } cases[] = {{0, "session3.xls"}, {1, "session3.xml"}, {2, "session3.txt"}};
    start(baseOptions());
    record(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A fresh folder for each case means the folder holds only this case's file.
        QTemporaryDir folder;
        // The first argument is the open folder and the second the save folder, so the save dialog
        // starts in this case's folder.
        window->recordPane->setDialogFolders(QString(), folder.path());
        QStringList filters;
        answerSaveDialog(c.typeIndex, QStringLiteral("session3"), &filters);
        ScopedDialogAnswer ok(mrOk);
        window->recordPane->btnRecordSave->click();
        // The first entry is the selected filter that was put in front; the three after it are the
        // dialog's filters.
        EXPECT_EQ(filters, QStringList({"Excel File(*.xls)", "Excel File(*.xls)", "XML File(*.xml)",
                                        "Txt File(*.txt)"}))
            << "the Excel type first and preselected";
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
                  QStringList{QString::fromLatin1(c.expected)});
        ASSERT_EQ(ok.texts.size(), 1u);
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral(" Scuss!")));
        EXPECT_EQ(window->recordPane->saveFolder(), folder.path()) << "the folder is remembered";
        QFile written(folder.filePath(QString::fromLatin1(c.expected)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Only the XML form starts with "<?xml", so the content format follows the chosen type and
        // not only the name.
        EXPECT_EQ(written.read(5) == "<?xml", c.typeIndex == 1) << "the form follows the type";
    }
    // After the saves the table's rows are all in files.
    EXPECT_EQ(window->recordPane->unsavedRowCount(), 0);
}

// Everything remembered is set in one window, written when it closes and found again by
// the next.
TEST_F(DesktopWindow, SettingsAreWrittenAndReadBackByTheNextWindow) {
    MainWindowOptions options = baseOptions();
    // The config/VELOR directories do not exist yet, so the later existence check also shows that
    // the path is created.
    options.settingsFile = dir.filePath(QStringLiteral("config/VELOR/velor.conf"));
    std::vector<QString> warnings;
    options.settingsWarning = [&](const QString& line) { warnings.push_back(line); };
    // Two ports make the device list visible and give the test a choice that is not the first.
    options.serialPorts = [] { return QStringList{"ttyFAKE0", "ttyFAKE1"}; };

    start(options);
    ASSERT_TRUE(window->cbbDevices->isVisible());
    const int fake1 = window->cbbDevices->findText(QStringLiteral("ttyFAKE1"));
    ASSERT_GE(fake1, 0);
    window->cbbDevices->setCurrentIndex(fake1);
    // setCurrentIndex() does not emit activated(), so the signal is emitted by hand to make the
    // window treat it as the user's choice.
    emit window->cbbDevices->activated(fake1); // the user's pick
    // Repeat is checked by default (see the bad-settings test), so this click unchecks it, and the
    // next window must read it back as unchecked.
    window->recordPane->cbRepeat->click();
    window->recordPane->edtRecInterval->setText(QStringLiteral("7"));
    // The delay timers' handlers are called directly so the typed values take effect without
    // waiting for the timers.
    window->recordPane->timerInputDelayTimer();
    window->chartPane->edtRange->setText(QStringLiteral("50"));
    window->chartPane->Timer_rangeTimer();
    window->resize(1000, 640);
    window->move(120, 90);
    window->Splitter1->setSizes({300, 697});
    window->recordPane->setDialogFolders(QStringLiteral("/srv/open"), QStringLiteral("/srv/save"));
    window->chartPane->setPictureFolder(QStringLiteral("/srv/pictures"));
    QApplication::processEvents();
    // The geometry is read after processEvents(), so the value compared is the one applied to the
    // window.
    const QRect geometry = window->geometry();
    {
        ScopedDialogAnswer yes(mrYes);
        // Closing with Yes is the step that writes the settings.
        ASSERT_TRUE(window->close());
    }
    window.reset();
    ASSERT_TRUE(QFile::exists(options.settingsFile));

    start(options);
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(window->recordPane->cbRepeat->isChecked());
    EXPECT_EQ(window->recordPane->edtRecInterval->text(), "7");
    // The 7 typed means seconds, so the timer runs at 7000 ms.
    EXPECT_EQ(window->recordPane->timerInterval->interval(), 7000) << "in force at once";
    EXPECT_EQ(window->chartPane->edtRange->text(), "50");
    EXPECT_EQ(window->chartPane->chartPager().range(), 50);
    EXPECT_EQ(window->cbbDevices->currentText(), "ttyFAKE1");
    EXPECT_EQ(window->geometry(), geometry);
    EXPECT_EQ(window->Splitter1->sizes().at(0), 300);
    EXPECT_EQ(window->recordPane->openFolder(), "/srv/open");
    EXPECT_EQ(window->recordPane->saveFolder(), "/srv/save");
    EXPECT_EQ(window->chartPane->pictureFolder(), "/srv/pictures");
    ScopedDialogAnswer yes(mrYes);
    window->close();
}

// A settings file the window cannot use leaves it as described and says so in one line.
TEST_F(DesktopWindow, BadSettingsFilesNeverStopTheStart) {
    // An empty regular file. The path plain/VELOR/velor.conf uses it as a directory, so the
    // settings cannot be written there.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFile garbage(dir.filePath(QStringLiteral("garbage.conf")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The explicit length keeps the embedded NUL bytes; without it the array would stop at the
    // first NUL.
    garbage.write(QByteArray("\x00\x01\x02\xff geometry=\x00", 15));
    garbage.close();
    QFile refused(dir.filePath(QStringLiteral("refused.conf")));
    ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
    // Both values are readable but cannot be used, so the warning names the rejected key.
    refused.write("[MainWindow]\ngeometry=@ByteArray(not a geometry)\n"
                  "[Recording]\nsamplingInterval=-3\n");
    refused.close();
    // A directory with a .conf name, which cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder.conf"))));
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"garbage.conf", "is not a settings file"},
        {"folder.conf", "cannot read"},
        {"plain/VELOR/velor.conf", "cannot be written"},
        {"refused.conf", "Recording/samplingInterval"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MainWindowOptions options = baseOptions();
        options.settingsFile = dir.filePath(QString::fromLatin1(c.file));
        std::vector<QString> warnings;
        options.settingsWarning = [&](const QString& line) { warnings.push_back(line); };
        start(options);
        EXPECT_TRUE(window->isVisible());
        // These are the defaults a window shows when no settings were taken from the file.
        EXPECT_TRUE(window->recordPane->cbRepeat->isChecked());
        EXPECT_EQ(window->recordPane->edtRecInterval->text(), "1");
        EXPECT_EQ(window->chartPane->edtRange->text(), "100");
        EXPECT_EQ(window->size(), QSize(940, 661)) << "a geometry that does not fit is left";
        {
            ScopedDialogAnswer yes(mrYes);
            // The window still closes normally with the unusable file.
            EXPECT_TRUE(window->close());
        }
        window.reset();
        // The warnings are counted after the window is destroyed, so a warning given on close
        // counts too. Each case gives exactly one.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(warnings[0].contains(QString::fromLatin1(c.line))) << warnings[0].toStdString();
    }
}

// velor-demo FILE.xls FILE.xml: the window starts with the files' rows, in the order given;
// a character device among the arguments stays a serial port.
TEST_F(DesktopWindow, FilesNamedOnTheCommandLineAreOpened) {
    // The space in the name checks that an argument with a space stays one file name.
    const QString xls = dir.filePath(QStringLiteral("first run.xls"));
    const QString xml = dir.filePath(QStringLiteral("second.xml"));
    start(baseOptions());
    record(3);
    {
        ScopedDialogAnswer ok(mrOk);
        ASSERT_TRUE(window->recordPane->DBToFiles(xls));
        // The table is cleared between the two saves, so the XML file holds only the two new rows.
        window->recordPane->clearRecords();
        record(2);
        ASSERT_TRUE(window->recordPane->DBToFiles(xml));
        // The Yes answer is set after both saves, for the quit question.
        ScopedDialogAnswer yes(mrYes);
        window->close();
    }
    window.reset();

    // The true flag lets "/dev/null", a character device, be taken as a port. After "--",
    // "-odd.txt" is a file even though it starts with a dash.
    const WindowArguments demo =
        parseWindowArguments({"velor-demo", xls, "/dev/null", xml, "--", "-odd.txt"}, true);
    EXPECT_EQ(demo.files, QStringList({xls, xml, "-odd.txt"}));
    EXPECT_EQ(demo.ports, QStringList{"/dev/null"});
    // With false, every argument is a file and there are no ports.
    const WindowArguments velor = parseWindowArguments({"velor", xls, xml}, false);
    EXPECT_EQ(velor.files, QStringList({xls, xml}));
    EXPECT_TRUE(velor.ports.isEmpty());

    // The window is built without start() so the files can be named before it is shown.
    window = std::make_unique<TfrmMain>(baseOptions());
    window->openFilesAtStart({xls, xml});
    EXPECT_EQ(table().rowCount(), 0) << "opened once the window is shown";
    // Ok would answer any message; the check below expects there is none.
    ScopedDialogAnswer nothing(mrOk);
    window->show();
    // The files are opened after the window is shown, so the test waits for all five rows.
    ASSERT_TRUE(waitFor([&] { return table().rowCount() == 5; }));
    // The XLS rows come first, numbered 1 to 3, then the XML rows numbered 1 and 2, which shows
    // the order the files were given in.
    const int numbers[] = {1, 2, 3, 1, 2};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(table().number(r).value_or(-1), numbers[r]) << "row " << r;
    }
    EXPECT_TRUE(nothing.texts.empty());
    EXPECT_EQ(window->recordPane->unsavedRowCount(), 0) << "opened rows are in their files";
}

// The shortcuts reach what their buttons do; Ctrl+B stays free for the Bench window.
TEST_F(DesktopWindow, KeyboardShortcuts) {
    int saves = 0;
    int opens = 0;
    int previews = 0;
    int connects = 0;
    MainWindowOptions options = baseOptions();
    // Ctrl+P is counted here instead of opening a real preview.
    options.reportPreview = [&](QWidget*, const RecordReport&) { ++previews; };
    start(options);
    // Both dialogs count their call and return an empty name, so nothing is saved or opened.
    window->recordPane->setSaveDialog([&] {
        ++saves;
        return QString();
    });
    window->recordPane->setOpenDialog([&] {
        ++opens;
        return QString();
    });
    // This extra slot counts clicks on Connect, which is how F5 is seen.
    QObject::connect(window->btnConnect, &QPushButton::clicked, window.get(), [&] { ++connects; });
    window->activateWindow();
    // Key clicks reach the shortcuts only when the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    const struct {
        QKeyCombination key;
        const int* counter;
        const char* tip;
        QAbstractButton* button;
    } cases[] = {
        {Qt::CTRL | Qt::Key_S, &saves, "Ctrl+S", window->recordPane->btnRecordSave},
        {Qt::CTRL | Qt::Key_O, &opens, "Ctrl+O", window->recordPane->btnRecordOpen},
        {Qt::CTRL | Qt::Key_P, &previews, "Ctrl+P", window->recordPane->btnRecordPrint},
        {QKeyCombination(Qt::Key_F5), &connects, "F5", window->btnConnect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        ScopedDialogAnswer ok(mrOk); // "No device found." after F5
        // The key combination is split into key and modifiers, as keyClick takes them.
        QTest::keyClick(window.get(), c.key.key(), c.key.keyboardModifiers());
        // waitFor allows for the action to run after the key event has been handled.
        EXPECT_TRUE(waitFor([&] { return *c.counter == 1; }));
        // Each tooltip names its key in brackets, for example "(Ctrl+S)".
        EXPECT_TRUE(c.button->toolTip().contains(QStringLiteral("(%1)").arg(c.tip)))
            << c.button->toolTip().toStdString();
    }
    // A total of four, one per key, means no key also triggered another key's action.
    EXPECT_EQ(saves + opens + previews + connects, 4) << "each key did its one thing";

    {
        ScopedDialogAnswer no(mrNo);
        QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        // A single dialog, the quit question answered No, shows that Ctrl+B opened nothing.
        ASSERT_EQ(no.texts.size(), 1u) << "Ctrl+B does nothing here; Ctrl+Q asks to quit";
        EXPECT_EQ(no.texts[0], described(quitQuestion));
    }
    // No keeps the window open.
    EXPECT_TRUE(window->isVisible());
    // Every button of the window says what it does (Qt's own tool bar extension aside).
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
        // Qt names its own child widgets with a "qt_" prefix, such as the tool bar's extension
        // button.
        if (!b->objectName().startsWith(QLatin1String("qt_"))) {
            // More than 12 characters rules out an empty tooltip or one that gives only the key,
            // such as "(Ctrl+S)".
            EXPECT_GT(b->toolTip().size(), 12) << b->objectName().toStdString();
        }
    }
}

} // namespace
