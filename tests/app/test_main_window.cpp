// The main window: caption, regions and their sizes, closing, the panes' commands.
#include "AppTestSupport.h"
#include "LocaleSeparators.h"
#include "MeterDecoder.h"
#include "TBevelPanel.h"
#include "TCEdit.h"
#include "TChartPane.h"
#include "TLcdPanel.h"
#include "TRecordPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test gets a freshly made window, shown, and pending events are processed so the layouts
// have settled before any geometry, visibility or focus is read.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = makeWindow();
        window->show();
        QApplication::processEvents();
    }
    // Looks a descendant up by object name and returns nullptr when none matches, which is why the
    // region test asserts on the result before using it.
    QWidget* named(const char* name) const {
        return window->findChild<QWidget*>(QString::fromLatin1(name));
    }
    std::unique_ptr<TfrmMain> window;
};

} // namespace

// The window opens at 940 by 661 pixels, the size the region and splitter tests below start from.
TEST_F(MainWindowTest, CaptionIconAndSize) {
    EXPECT_EQ(window->windowTitle(), "VELOR v1.00");
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->size(), QSize(940, 661));
}

// One expected region: a named widget, its place and size in the window, and whether it would show
// when the window does.
struct RegionCase {
    const char* name;
    QRect geometry; // in the window's coordinates; width or height 0: not checked
    bool visible;
};

// The regions nest: pnlLcd at (2,35) sits 2 pixels inside Panel2 at (0,33), and ToolBar4 and
// DBGrid1 stack inside Panel4, 283 plus 26 giving the grid's 309.
TEST_F(MainWindowTest, RegionsAtTheirStartSizes) {
    const RegionCase cases[] = {
        {"Panel3", QRect(0, 0, 940, 33), true},
        {"btnConnect", QRect(7, 3, 106, 24), true},
        {"cbbDevices", QRect(119, 5, 146, 0), false},
        {"Panel1", QRect(0, 33, 457, 628), true},
        {"Panel2", QRect(0, 33, 457, 249), true},
        {"pnlLcd", QRect(2, 35, 453, 245), true},
        {"Panel4", QRect(0, 282, 457, 379), true},
        {"ToolBar4", QRect(1, 283, 455, 26), true},
        {"DBGrid1", QRect(1, 309, 455, 351), true},
        {"Panel5", QRect(460, 33, 480, 628), true},
        {"pnlChartParent", QRect(462, 35, 476, 624), true},
        {"ToolBar2", QRect(462, 35, 476, 27), true},
        {"Chart1", QRect(462, 62, 476, 597), true},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = named(c.name);
        ASSERT_NE(w, nullptr);
        // Maps the widget's origin into window coordinates, so nested widgets are compared in one
        // frame rather than against their own parents.
        const QRect g(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        EXPECT_EQ(g.topLeft(), c.geometry.topLeft());
        if (c.geometry.width() > 0) {
            EXPECT_EQ(g.width(), c.geometry.width());
        }
        if (c.geometry.height() > 0) {
            EXPECT_EQ(g.height(), c.geometry.height());
        }
        // isVisibleTo asks whether the widget would be shown along with the window, so a widget
        // hidden in its own right, such as cbbDevices, fails it even while the window is visible.
        EXPECT_EQ(w->isVisibleTo(window.get()), c.visible);
    }
    EXPECT_TRUE(window->btnConnect->isCheckable());
    EXPECT_EQ(window->btnConnect->text(), "Connection");
}

// The zoom-out buttons belong to the floating panes and stay hidden in the window; the
// buttons that float a pane are there.
TEST_F(MainWindowTest, ZoomOutButtonsAreHiddenAndFlyButtonsShown) {
    EXPECT_FALSE(window->recordPane->btnGridZoomout->isVisibleTo(window.get()));
    EXPECT_FALSE(window->chartPane->btnChartZoomOut->isVisibleTo(window.get()));
    EXPECT_TRUE(window->recordPane->btnRecordFly->isVisibleTo(window.get()));
    EXPECT_TRUE(window->chartPane->btnFly->isVisibleTo(window.get()));
}

// bvRaised, bvLowered and bvNone are compared as they come from TBevelPanel; Panel2's and Panel5's
// bevel width of 2 is the inset the LCD test below relies on.
TEST_F(MainWindowTest, BevelsOfThePanels) {
    EXPECT_EQ(window->Panel3->bevelOuter(), TBevelPanel::bvRaised);
    EXPECT_EQ(window->Panel3->bevelInner(), TBevelPanel::bvLowered);
    EXPECT_EQ(window->Panel2->bevelWidth(), 2);
    EXPECT_EQ(window->Panel4->bevelOuter(), TBevelPanel::bvNone);
    EXPECT_EQ(window->Panel4->bevelInner(), TBevelPanel::bvLowered);
    EXPECT_EQ(window->Panel5->bevelWidth(), 2);
}

// Both sides of Splitter1 have a 30-pixel minimum, and a drag below it collapses that side to 0
// instead of stopping at 30.
TEST_F(MainWindowTest, SplitterSharesTheWidthAndCollapsesBelowItsMinimum) {
    QSplitter* splitter = window->Splitter1;
    EXPECT_EQ(splitter->handleWidth(), 3);
    EXPECT_EQ(window->Panel1->minimumWidth(), 30);
    EXPECT_EQ(window->Panel5->minimumWidth(), 30);

    // A wider window widens the chart; the left column keeps its width.
    window->resize(1200, 700);
    QApplication::processEvents();
    EXPECT_EQ(window->Panel1->width(), 457);
    // 1200 - 457 - 3 = 740: all 260 extra pixels go to the chart side, with the 3-pixel handle
    // between the columns.
    EXPECT_EQ(window->Panel5->width(), 1200 - 457 - 3);
    EXPECT_EQ(window->Panel2->height(), 249);
    // Back to the start size, so the drag targets below are measured against the 940-pixel layout.
    window->resize(940, 661);
    QApplication::processEvents();

    QWidget* handle = splitter->handle(1);
    // The press lands one pixel into the handle, and the move target in the handle's own
    // coordinates puts its left edge at splitter x toX; from 457, drag(300) moves it by -157.
    const auto drag = [&](int toX) {
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 100));
        QTest::mouseMove(handle, QPoint(toX - handle->x() + 1, 100));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(toX - handle->x() + 1, 100));
    };
    drag(300);
    EXPECT_EQ(splitter->sizes().at(0), 300);
    drag(40);
    EXPECT_EQ(splitter->sizes().at(0), 40);
    // 10 is below Panel1's 30-pixel minimum, so the left column collapses to 0 rather than
    // stopping at 30.
    drag(10);
    EXPECT_EQ(splitter->sizes().at(0), 0) << "below 30 pixels the column collapses";
    drag(300);
    EXPECT_EQ(splitter->sizes().at(0), 300) << "and opens again";
    // 940 - 3 - 20 leaves 20 pixels for the chart side, under its 30-pixel minimum, so that side
    // collapses.
    drag(940 - 3 - 20);
    EXPECT_EQ(splitter->sizes().at(1), 0) << "the chart side collapses too";
}

// The LCD fills its panel inside the bevels: a wider left column widens the white LCD
// (no band of the panel's grey beside it), and its elements stay where they were.
TEST_F(MainWindowTest, LcdFillsItsPanelWhenTheLeftColumnWidens) {
    TLcdPanel* lcd = window->pnlLcd;
    // Records each LCD element's position before widening; the loop after the resize compares each
    // one with what it was.
    const QList<QWidget*> elements = lcd->findChildren<QWidget*>();
    std::vector<QPoint> places;
    for (const QWidget* w : elements) {
        places.push_back(w->pos());
    }
    window->resize(1200, 700);
    // Gives the left column 700 pixels and the chart 1200 - 700 - 3 = 497, since the splitter's
    // 3-pixel handle takes its share.
    window->Splitter1->setSizes({700, 1200 - 700 - 3});
    QApplication::processEvents();
    ASSERT_EQ(window->Panel1->width(), 700);
    // The LCD fills Panel2 inset by the panel's 2-pixel bevel on every side.
    EXPECT_EQ(lcd->geometry(), window->Panel2->rect().adjusted(2, 2, -2, -2));
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(elements[static_cast<qsizetype>(i)]->pos(), places[i])
            << elements[static_cast<qsizetype>(i)]->objectName().toStdString();
    }
    // Right of the elements, inside the LCD's own one-pixel bevel, all is white.
    const QImage shot = window->Panel2->grab().toImage();
    // The checked band starts at x 460, a little past the start width of 457, and stops 4 pixels
    // short of the other three edges, so the bevels never count as not white.
    const QRect beside(460, 4, shot.width() - 460 - 4, shot.height() - 8);
    int notWhite = 0;
    for (int y = beside.top(); y <= beside.bottom(); ++y) {
        for (int x = beside.left(); x <= beside.right(); ++x) {
            notWhite += shot.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        }
    }
    EXPECT_EQ(notWhite, 0) << "of " << beside.width() * beside.height() << " pixels";
    // Only when VELOR_SHOT_DIR is set; a default frame is fed first so the saved picture shows
    // values.
    if (const QByteArray dir = qgetenv("VELOR_SHOT_DIR"); !dir.isEmpty()) {
        feedUsbFrame(*window, FrameFields{});
        window->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/window-wide-lcd.png"));
    }
    // 300 is narrower than the 457 the column started at, yet the LCD still matches Panel2 inset
    // by its bevel.
    window->Splitter1->setSizes({300, 1200 - 300 - 3});
    QApplication::processEvents();
    EXPECT_EQ(lcd->geometry(), window->Panel2->rect().adjusted(2, 2, -2, -2))
        << "a narrower column cuts the LCD off";
}

// With the window's own face the grid shows the whole time stamp and every other text of
// a row; the pictures are saved for looking at when asked.
TEST_F(MainWindowTest, GridShowsWholeTimeStamps) {
    FrameFields f;
    // A long status, unit and frequency, so the row's texts are among the widest the grid has to
    // fit.
    f.primaryStatus = 10; // SHORT
    f.primaryUnit = 3;    // MOhm
    f.frequency = 4;      // 100KHz
    // Three frames give three rows; only row 0 is measured.
    for (int i = 0; i < 3; ++i) {
        feedUsbFrame(*window, f);
    }
    QApplication::processEvents();
    const QTableView* grid = window->recordPane->DBGrid1;
    const QFontMetrics fm(grid->font());
    // A cell counts as whole when the text's advance plus this margin on both sides, and one pixel
    // more, fits the column width.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString text = grid->model()->index(0, c).data().toString();
        EXPECT_LE(fm.horizontalAdvance(text) + 2 * margin + 1, grid->columnWidth(c))
            << "column " << c << " cuts \"" << text.toStdString() << "\"";
    }
    if (const QByteArray dir = qgetenv("VELOR_SHOT_DIR"); !dir.isEmpty()) {
        window->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/window-grid.png"));
    }
}

namespace {

// Writes the table to a file: with every row in a file, Quit and Clear ask their described
// question (rows in no file are asked about with Save, Discard and Cancel; see
// test_main_window_desktop.cpp).
void saveRows(TfrmMain& window) {
    // The temporary directory goes away when the helper returns; what matters is that the rows
    // have been written to a file.
    const QTemporaryDir dir;
    // Answers the Information notice that DBToFiles shows after writing.
    ScopedDialogAnswer ok(mrOk);
    // A failed ASSERT here only leaves saveRows; the calling test then goes on.
    ASSERT_TRUE(window.recordPane->DBToFiles(dir.filePath(QStringLiteral("rows.txt"))));
}

} // namespace

TEST_F(MainWindowTest, QuitAsksAndOnlyYesCloses) {
    const struct {
        int answer;
        bool closes;
    } cases[] = {{mrNo, false}, {mrCancel, false}, {mrYes, true}};
    // One frame gives one row, and saving it makes Quit ask the plain Confirm question.
    feedUsbFrame(*window, FrameFields{});
    saveRows(*window);
    const QAbstractItemModel* rows = window->recordPane->DBGrid1->model();
    for (const auto& c : cases) {
        // Shown again before each attempt, so every answer is tried against a visible window; only
        // the last answer, Yes, closes it.
        window->show();
        ScopedDialogAnswer answer(c.answer);
        EXPECT_EQ(window->close(), c.closes) << "answer " << c.answer;
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_EQ(rows->rowCount(), 1) << "the records stay as they were";
        // Each close attempt raises exactly one question.
        ASSERT_EQ(answer.titles.size(), 1u);
        EXPECT_EQ(answer.titles[0], "Confirm");
        EXPECT_TRUE(answer.texts[0].contains(
            QStringLiteral("Are you sure that you want to quit this application?")));
    }
}

TEST_F(MainWindowTest, ClearFromEitherToolBarAsksFirst) {
    QToolButton* buttons[] = {window->recordPane->btnRecordNew, window->chartPane->btnNew};
    const QAbstractItemModel* rows = window->recordPane->DBGrid1->model();
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        // The first button's Yes clears the table, so each pass builds its two rows again.
        feedUsbFrame(*window, FrameFields{});
        feedUsbFrame(*window, FrameFields{});
        ASSERT_EQ(rows->rowCount(), 2);
        saveRows(*window);
        // Seven marks the page box, so the test can tell a refused clear, which leaves 7, from a
        // done one, which resets it to 1.
        window->chartPane->edtCurPage->setText(QStringLiteral("7"));
        {
            // The block confines this answer to one click; the Yes that follows gets its own.
            ScopedDialogAnswer no(mrNo);
            button->click();
            ASSERT_EQ(no.texts.size(), 1u);
            EXPECT_TRUE(no.texts[0].contains(
                QStringLiteral("Are you sure that you want to delete this record?")));
            EXPECT_EQ(no.titles[0], "Confirm");
        }
        EXPECT_EQ(window->chartPane->edtCurPage->text(), "7");
        EXPECT_EQ(rows->rowCount(), 2) << "No keeps the records";
        {
            ScopedDialogAnswer yes(mrYes);
            button->click();
        }
        EXPECT_EQ(window->chartPane->edtCurPage->text(), "1");
        EXPECT_EQ(rows->rowCount(), 0);
    }
}

// The notice text is checked piece by piece, down to its CR LF line breaks around the OK.
TEST_F(MainWindowTest, RecordPaneNoticesGoThroughTheMessageDialog) {
    feedUsbFrame(*window, FrameFields{});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("records.txt"));
    ScopedDialogAnswer ok(mrOk);
    window->recordPane->DBToFiles(file);
    ASSERT_EQ(ok.titles.size(), 1u);
    EXPECT_EQ(ok.titles[0], "Information");
    EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("Save table to specified file: ") + file +
                                     QStringLiteral(" Scuss!")));
    EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("\r\nOK   \r\n")));
}

TEST_F(MainWindowTest, ChartRangeBoxTakesTheWindowsSeparator) {
    // The fixture's window has '.'; a window made with ',' hands that separator to its chart pane.
    EXPECT_EQ(window->chartPane->decimalSeparator(), u'.');
    const auto commaWindow = makeWindow(u',');
    EXPECT_EQ(commaWindow->chartPane->decimalSeparator(), u',');
}

TEST_F(MainWindowTest, WatchdogRestartsOnUsbChunksOnly) {
    QTimer* watchdog = window->timerDisconectedUSB;
    // The watchdog runs for 10000 ms and is idle until the first USB chunk arrives.
    EXPECT_EQ(watchdog->interval(), 10000);
    EXPECT_FALSE(watchdog->isActive());
    const std::uint8_t byte = 0x00;
    // A byte from the serial path does not start it.
    window->CComm1ReceiveData(&byte, 1);
    EXPECT_FALSE(watchdog->isActive()) << "the serial link leaves the watchdog alone";
    // A zero-length USB chunk still starts it.
    window->CP21101ReceiveData(&byte, 0);
    EXPECT_TRUE(watchdog->isActive()) << "an empty USB chunk counts as a chunk";
}

TEST_F(MainWindowTest, RepeatAndSamplingFollowTheRecordPane) {
    MeterDecoder& decoder = window->meterDecoder();
    // Repeat is on at start and follows cbRepeat as soon as the box changes.
    EXPECT_TRUE(decoder.repeat());
    window->recordPane->cbRepeat->setChecked(false);
    EXPECT_FALSE(decoder.repeat());

    // With cbInterval checked, frames wait for a sampling tick instead of being decoded as they
    // come.
    window->recordPane->cbInterval->setChecked(true);
    FrameFields f;
    feedUsbFrame(*window, f);
    feedUsbFrame(*window, f);
    EXPECT_EQ(decoder.framesDecoded(), 0u) << "while sampling only the ticks decode";
    // The first tick decodes one of the two waiting frames; the second tick finds nothing left, so
    // the count stays at 1.
    emit window->recordPane->samplingTick();
    EXPECT_EQ(decoder.framesDecoded(), 1u);
    emit window->recordPane->samplingTick();
    EXPECT_EQ(decoder.framesDecoded(), 1u) << "older waiting frames are dropped";

    // Once sampling is off, each fed frame is decoded at once, taking the count to 2.
    window->recordPane->cbInterval->setChecked(false);
    feedUsbFrame(*window, f);
    EXPECT_EQ(decoder.framesDecoded(), 2u);
}

TEST_F(MainWindowTest, DecimalSeparatorComesFromTheSystemLocaleUnlessGiven) {
    // The fixture's window reports '.', while a window built without a separator reports the
    // system locale's separator.
    EXPECT_EQ(window->decimalSeparator(), u'.');
    // testApp() is called before TfrmMain is constructed directly rather than through makeWindow.
    testApp();
    const TfrmMain localeWindow;
    EXPECT_EQ(localeWindow.decimalSeparator(), localeDecimalSeparator(QLocale::system()));
}

TEST_F(MainWindowTest, ToolBarsCarryPicturesAndHints) {
    const struct {
        QToolButton* button;
        const char* hint;
    } cases[] = {
        {window->recordPane->btnRecordNew, "Clear"},
        {window->recordPane->btnRecordOpen, "Open"},
        {window->recordPane->btnRecordSave, "Save"},
        {window->recordPane->btnRecordPrint, "Print"},
        {window->recordPane->btnRecordFly, ""},
        {window->recordPane->btnGridZoomout, ""},
        {window->chartPane->btnFirst, "First"},
        {window->chartPane->btnPrevious, "Previous"},
        {window->chartPane->btnNext, "Next"},
        {window->chartPane->btnLast, "Last"},
        {window->chartPane->btnNew, "Clear"},
        {window->chartPane->btnSave, "Save"},
        {window->chartPane->btnFly, ""},
        {window->chartPane->btnChartZoomOut, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        const QIcon icon = c.button->icon();
        ASSERT_FALSE(icon.isNull());
        // Each icon yields a full 16 by 16 pixmap.
        EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
        // The described hint leads; the tooltip goes on to say what the button does.
        EXPECT_TRUE(c.button->toolTip().startsWith(QString::fromLatin1(c.hint)))
            << c.button->toolTip().toStdString();
        // The tooltip must be at least 6 characters longer than the hint, so buttons with an empty
        // hint still need a tooltip of 6 or more characters.
        EXPECT_GT(c.button->toolTip().size(), static_cast<qsizetype>(std::strlen(c.hint)) + 5);
    }
    // Two different commands never share a picture.
    EXPECT_NE(window->chartPane->btnFirst->icon().pixmap(16, 16).toImage(),
              window->chartPane->btnLast->icon().pixmap(16, 16).toImage());
    // ToolBar4 is checked against the shown window, not just its parent.
    EXPECT_TRUE(window->recordPane->ToolBar4->isVisible());
}

TEST_F(MainWindowTest, ValueBoxesPassTheFocusOn) {
    // The window must be active before clicking, or focus could not move at all and the check
    // below would prove nothing.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (TCEdit* box : {window->pnlLcd->lcdMDisp, window->pnlLcd->lcdSDisp}) {
        SCOPED_TRACE(box->objectName().toStdString());
        QTest::mouseClick(box, Qt::LeftButton);
        QApplication::processEvents();
        // A click on a value box leaves the focus elsewhere, yet some widget still holds it.
        EXPECT_FALSE(box->hasFocus());
        EXPECT_NE(QApplication::focusWidget(), nullptr);
    }
}

TEST_F(MainWindowTest, FramesKeepReachingTheLcdWhileTheQuitQuestionIsOpen) {
    // The callback runs while the quit question's modal loop is open, before any answer is given.
    onNextModalDialog([this](TMessageForm& dialog) {
        // A chunk delivered by the link while the modal loop runs.
        FrameFields f;
        f.primaryCount = 4321;
        feedUsbFrame(*window, f);
        // 4321, with the rest of the default frame, shows as 43.21 while the dialog is still up.
        EXPECT_EQ(window->pnlLcd->lcdMDisp->text(), "43.21");
        dialog.button(mbNo)->click();
    });
    // The dialog is answered No from inside the callback, so close returns false and the window
    // stays, keeping the value decoded during the question.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pnlLcd->lcdMDisp->text(), "43.21");
}
