// The detachable panes: each floats in a maximized modal window of its own, keeps
// working and receiving readings there, and comes back exactly as it was.
#include "AppTestSupport.h"
#include "ChartView.h"
#include "ManualDeviceWatcher.h"
#include "RecordReport.h"
#include "SimControl.h"
#include "TBevelPanel.h"
#include "TCEdit.h"
#include "TChartPane.h"
#include "TRecordPane.h"
#include "TfrmSuperContainer.h"
#include "uCP2110.h"
#include "uCharControl.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs action as soon as the floating window's modal loop shows it. The action ends
// the float (or leaves it to the caller's own timers); a window still open 10 s later
// fails the test and is closed, so a fault cannot hang the test program.
void whileFloating(TfrmMain& window, std::function<void(TfrmSuperContainer&)> action) {
    auto* poll = new QTimer(&window);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [&window, poll, action = std::move(action)] {
        TfrmSuperContainer* floating = window.frmSuperContainer;
        if (floating == nullptr || !floating->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        QTimer::singleShot(10000, floating, [floating] {
            ADD_FAILURE() << "the floating window was still open";
            floating->close();
        });
        action(*floating);
    });
    poll->start();
}

// The close box and Alt+F4: the window system asks the window to close.
void closeByWindowSystem(TfrmSuperContainer& floating) {
    QCloseEvent close;
    QApplication::sendEvent(floating.windowHandle(), &close);
}

// Whether the tool bar shows the button (its action's state; the tool bar lays the
// button out later).
bool shown(QToolBar* bar, QWidget* button) {
    for (QAction* action : bar->actions()) {
        if (bar->widgetForAction(action) == button) {
            return action->isVisible();
        }
    }
    return false;
}

QList<int> columnWidths(const QTableView* grid) {
    QList<int> widths;
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c) {
        widths.append(grid->horizontalHeader()->sectionSize(c));
    }
    return widths;
}

// Where a pane sits in its home: parent, slot in the layout and its stretch, geometry.
struct Place {
    QWidget* parent;
    int index;
    int stretch;
    QRect geometry;
    bool operator==(const Place&) const = default;
};

Place placeOf(QWidget* pane) {
    auto* layout = qobject_cast<QBoxLayout*>(pane->parentWidget()->layout());
    const int index = layout != nullptr ? layout->indexOf(pane) : -1;
    return {pane->parentWidget(), index, index >= 0 ? layout->stretch(index) : -1,
            pane->geometry()};
}

class FloatPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = makeWindow();
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override { EXPECT_EQ(window->frmSuperContainer, nullptr); }

    void feed(int frames) {
        for (int i = 0; i < frames; ++i) {
            FrameFields f;
            f.primaryCount = 1000 + (m_fed++ % 500);
            feedUsbFrame(*window, f);
        }
    }
    std::int64_t chartPoints() const { return window->chartPane->chartView()->pointCount(0); }
    int rows() const { return window->recordPane->DBGrid1->model()->rowCount(); }
    TChartPane& chart() const { return *window->chartPane; }
    TRecordPane& records() const { return *window->recordPane; }

    std::unique_ptr<TfrmMain> window;

private:
    int m_fed = 0;
};

} // namespace

TEST_F(FloatPaneTest, TheChartFloatsMaximizedAndComesBackByItsZoomOutButtonUnchanged) {
    feed(250);
    chart().btnPreviousClick(); // holding page 2 of 3
    const Place home = placeOf(&chart());
    const std::int64_t points = chartPoints();
    const auto* view = chart().chartView();
    const double left = view->horizontalMinimum();
    const double right = view->horizontalMaximum();
    const QSize toolBarSize = chart().ToolBar2->size();
    const QList<int> splitterSizes = window->Splitter1->sizes();
    ASSERT_EQ(chart().edtCurPage->text(), "2");

    QPointer<TfrmSuperContainer> seen;
    bool wasShown = false;
    whileFloating(*window, [&](TfrmSuperContainer& floating) {
        seen = &floating;
        wasShown = true;
        EXPECT_EQ(floating.normalGeometry().size(), QSize(866, 540)) << "when restored";
        EXPECT_EQ(floating.objectName(), "frmSuperContainer");
        EXPECT_EQ(floating.windowTitle(), "");
        EXPECT_TRUE(floating.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(floating.isModal(), true);
        EXPECT_EQ(QApplication::activeModalWidget(), &floating);
        EXPECT_EQ(floating.palette().color(QPalette::Window),
                  floating.palette().color(QPalette::Button));
        EXPECT_EQ(floating.font().family(), "MS Sans Serif");
        EXPECT_EQ(floating.Panel1->geometry(), floating.rect()) << "Panel1 fills the window";
        EXPECT_EQ(floating.Panel1->bevelOuter(), TBevelPanel::bvRaised);
        EXPECT_EQ(floating.Panel1->bevelInner(), TBevelPanel::bvNone);
        EXPECT_EQ(chart().parentWidget(), floating.Panel1);
        EXPECT_EQ(chart().geometry(), floating.Panel1->contentsRect()) << "the pane fills it";
        EXPECT_TRUE(chart().isVisible());
        EXPECT_FALSE(shown(chart().ToolBar2, chart().btnFly));
        EXPECT_TRUE(shown(chart().ToolBar2, chart().btnChartZoomOut));
        EXPECT_EQ(window->Panel5->layout()->count(), 0);
        QTest::mouseClick(chart().btnChartZoomOut, Qt::LeftButton);
    });
    QTest::mouseClick(chart().btnFly, Qt::LeftButton);

    ASSERT_TRUE(wasShown) << "the floating window was never shown";
    EXPECT_TRUE(seen.isNull()) << "the floating window is destroyed";
    EXPECT_EQ(window->frmSuperContainer, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(placeOf(&chart()), home);
    EXPECT_EQ(chartPoints(), points);
    EXPECT_EQ(view->horizontalMinimum(), left);
    EXPECT_EQ(view->horizontalMaximum(), right);
    EXPECT_EQ(chart().edtCurPage->text(), "2");
    EXPECT_TRUE(chart().chartPager().holdPage());
    EXPECT_EQ(chart().ToolBar2->size(), toolBarSize);
    EXPECT_TRUE(shown(chart().ToolBar2, chart().btnFly));
    EXPECT_FALSE(shown(chart().ToolBar2, chart().btnChartZoomOut));
    EXPECT_EQ(window->Splitter1->sizes(), splitterSizes);
}

TEST_F(FloatPaneTest, TheGridFloatsAtItsWideColumnsAndItsCloseBoxBringsBackTheOldWidths) {
    feed(3);
    QHeaderView* header = records().DBGrid1->horizontalHeader();
    header->resizeSection(2, 77); // a width of the user's, not the start width
    const QList<int> before = columnWidths(records().DBGrid1);
    const Place home = placeOf(window->Panel4);
    ASSERT_EQ(home.parent, window->Panel1);
    ASSERT_EQ(home.index, 1);

    QList<int> floatingWidths;
    whileFloating(*window, [&](TfrmSuperContainer& floating) {
        floatingWidths = columnWidths(records().DBGrid1);
        EXPECT_EQ(window->Panel4->parentWidget(), floating.Panel1);
        EXPECT_EQ(window->Panel4->geometry(), floating.Panel1->contentsRect());
        EXPECT_FALSE(shown(records().ToolBar4, records().btnRecordFly));
        EXPECT_TRUE(shown(records().ToolBar4, records().btnGridZoomout));
        // The user widens a column, then closes the window by its close box.
        header->resizeSection(1, 300);
        closeByWindowSystem(floating);
    });
    QTest::mouseClick(records().btnRecordFly, Qt::LeftButton);

    const auto detached = records().detachedColumnWidths();
    EXPECT_EQ(floatingWidths, QList<int>(detached.begin(), detached.end()));
    const QList<int> table{60, 150, 60, 60, 60, 120, 120, 80, 80};
    for (int c = 0; c < table.size(); ++c) {
        EXPECT_GE(floatingWidths.value(c), table.at(c)) << "column " << c;
    }
    EXPECT_EQ(window->frmSuperContainer, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(placeOf(window->Panel4), home);
    EXPECT_EQ(columnWidths(records().DBGrid1), before);
    EXPECT_TRUE(shown(records().ToolBar4, records().btnRecordFly));
    EXPECT_FALSE(shown(records().ToolBar4, records().btnGridZoomout));
    EXPECT_EQ(rows(), 3);
}

TEST_F(FloatPaneTest, BackFromFloatingTheGridShowsTheCurrentRowAgain) {
    feed(60); // more rows than the docked grid shows; the newest is current and in view
    QTableView* grid = records().DBGrid1;
    QApplication::processEvents();
    const auto inView = [grid] {
        const QRect row = grid->visualRect(grid->currentIndex());
        return grid->viewport()->rect().contains(row);
    };
    ASSERT_TRUE(inView());
    whileFloating(*window, [](TfrmSuperContainer& floating) {
        // Maximized, every row fits and the grid scrolls back to its top.
        floating.setGeometry(floating.screen()->availableGeometry());
        QApplication::processEvents();
        floating.close();
    });
    window->btnRecordFlyClick();
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 59);
    EXPECT_TRUE(inView());
}

// After the pane is back, the keys go where they went before it floated: into a box of
// the main window, or into the grid that floated with its pane; never into the chart's
// page-size box, where the next digit would change the page size.
TEST_F(FloatPaneTest, BackFromFloatingTheFocusIsWhereItWasBefore) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const struct {
        const char* what;
        void (TfrmMain::*fly)();
        QWidget* focused;
    } cases[] = {
        {"chart, the interval box", &TfrmMain::btnFlyClick, records().edtRecInterval},
        {"chart, the grid", &TfrmMain::btnFlyClick, records().DBGrid1},
        {"grid, the grid itself", &TfrmMain::btnRecordFlyClick, records().DBGrid1},
        {"grid, the connect button", &TfrmMain::btnRecordFlyClick, window->btnConnect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.focused->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == c.focused; }));
        whileFloating(*window, [](TfrmSuperContainer& floating) {
            // The user clicks into the floating pane before closing it.
            floating.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&floating));
            floating.close();
        });
        ((*window).*c.fly)();
        // The window system activates the main window again once the floating one is gone.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == c.focused; }))
            << "focus is in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"));
        EXPECT_NE(QApplication::focusWidget(), chart().edtRange);
    }
}

// While the record pane floats, the LCD panel stays at the top of its column; the
// floating window cannot be minimized (no button for it, and a window system that
// minimizes it all the same sees it come back), as the main window behind it takes no
// input and could not be reached without a task bar.
TEST_F(FloatPaneTest, WhileThePaneFloatsTheLcdStaysAndTheWindowCannotBeMinimized) {
    QApplication::processEvents();
    const QRect lcd = window->Panel2->geometry();
    QRect lcdWhileFloating;
    bool hadMinimizeButton = true;
    bool cameBack = false;
    whileFloating(*window, [&](TfrmSuperContainer& floating) {
        QApplication::processEvents();
        lcdWhileFloating = window->Panel2->geometry();
        hadMinimizeButton = floating.windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
        floating.showMinimized();
        cameBack = waitFor([&] {
            return !(floating.windowState() & Qt::WindowMinimized) && floating.isVisible() &&
                   (floating.windowState() & Qt::WindowMaximized);
        });
        floating.close();
    });
    window->btnRecordFlyClick();
    EXPECT_EQ(lcdWhileFloating, lcd) << "the LCD panel moved while the grid floated";
    EXPECT_FALSE(hadMinimizeButton);
    EXPECT_TRUE(cameBack) << "the floating window stayed minimized";
    QApplication::processEvents();
    EXPECT_EQ(window->Panel2->geometry(), lcd);
}

TEST_F(FloatPaneTest, EscapeDoesNotCloseTheFloatingWindow) {
    whileFloating(*window, [&](TfrmSuperContainer& floating) {
        QTest::keyClick(&floating, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(floating.isVisible());
        records().btnGridZoomout->click();
    });
    records().btnRecordFly->click();
    EXPECT_EQ(window->Panel4->parentWidget(), window->Panel1);
}

TEST_F(FloatPaneTest, WhileTheChartFloatsItsToolBarPagesAndSavesThePictureOfTheBigChart) {
    feed(250);
    const QSize dockedChart = chart().Chart1->size();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("chart.bmp"));
    chart().setPictureFileChooser([&](QWidget*) { return file; });

    QSize floatingChart;
    QStringList pages;
    whileFloating(*window, [&](TfrmSuperContainer& floating) {
        // The window manager maximizes it (the offscreen platform does not).
        floating.setGeometry(floating.screen()->availableGeometry());
        QApplication::processEvents();
        floatingChart = chart().Chart1->size();
        QTest::mouseClick(chart().btnSave, Qt::LeftButton);
        for (QToolButton* b :
             {chart().btnFirst, chart().btnNext, chart().btnLast, chart().btnPrevious}) {
            QTest::mouseClick(b, Qt::LeftButton);
            pages << chart().edtCurPage->text();
        }
        chart().btnChartZoomOut->click();
    });
    chart().btnFly->click();

    EXPECT_GT(floatingChart.width(), dockedChart.width());
    EXPECT_GT(floatingChart.height(), dockedChart.height());
    const QImage picture(file);
    ASSERT_FALSE(picture.isNull()) << "Save wrote the picture";
    EXPECT_EQ(picture.size(), floatingChart) << "of the maximized chart";
    EXPECT_EQ(pages, (QStringList{"1", "2", "3", "2"}));
    EXPECT_EQ(chart().Chart1->size(), dockedChart);
}

struct FloatingPane {
    const char* name;
    void (TfrmMain::*fly)();
};

class FloatEachPane : public FloatPaneTest, public ::testing::WithParamInterface<FloatingPane> {};

TEST_P(FloatEachPane, ReadingsKeepArrivingWhileTheMainWindowTakesNoInput) {
    feed(5);
    int rowsWhileFloating = 0;
    std::int64_t pointsWhileFloating = 0;
    int left = 20;
    whileFloating(*window, [&](TfrmSuperContainer& floating) {
        // The main window is blocked: a click on "Connection", as the window system
        // delivers it, does nothing (no connect, no "No device found" message).
        EXPECT_EQ(QApplication::activeModalWidget(), &floating);
        ScopedDialogAnswer answer(mrOk);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          window->btnConnect->mapTo(window.get(), QPoint(20, 10)));
        EXPECT_FALSE(window->btnConnect->isChecked());
        EXPECT_TRUE(answer.texts.empty());
        // Chunks handed over by the link while the modal loop runs.
        auto* arrivals = new QTimer(&floating);
        QObject::connect(arrivals, &QTimer::timeout, &floating, [&, arrivals] {
            feed(1);
            if (--left == 0) {
                arrivals->stop();
                rowsWhileFloating = rows();
                pointsWhileFloating = chartPoints();
                floating.close();
            }
        });
        arrivals->start(2);
    });
    ((*window).*GetParam().fly)();
    EXPECT_EQ(rowsWhileFloating, 25);
    EXPECT_EQ(pointsWhileFloating, 1 + 25) << "the placeholder and every reading";
    EXPECT_EQ(records().DBGrid1->model()->index(24, 0).data().toString(), "25");
}

TEST_P(FloatEachPane, WhenShowingFailsThePaneIsBackAndTheButtonsAndWidthsAreRestored) {
    const QList<int> widths = columnWidths(records().DBGrid1);
    const Place recordHome = placeOf(window->Panel4);
    const Place chartHome = placeOf(&chart());
    QPointer<TfrmSuperContainer> created;
    window->setFloatingWindowRunner([&](TfrmSuperContainer& floating) {
        created = &floating;
        throw std::runtime_error("cannot show");
    });
    EXPECT_THROW(((*window).*GetParam().fly)(), std::runtime_error);
    EXPECT_TRUE(created.isNull()) << "the window is destroyed";
    EXPECT_EQ(window->frmSuperContainer, nullptr);
    EXPECT_EQ(placeOf(window->Panel4), recordHome);
    EXPECT_EQ(placeOf(&chart()), chartHome);
    EXPECT_EQ(columnWidths(records().DBGrid1), widths);
    EXPECT_TRUE(shown(records().ToolBar4, records().btnRecordFly));
    EXPECT_FALSE(shown(records().ToolBar4, records().btnGridZoomout));
    EXPECT_TRUE(shown(chart().ToolBar2, chart().btnFly));
    EXPECT_FALSE(shown(chart().ToolBar2, chart().btnChartZoomOut));
}

INSTANTIATE_TEST_SUITE_P(App, FloatEachPane,
                         ::testing::Values(FloatingPane{"chart", &TfrmMain::btnFlyClick},
                                           FloatingPane{"grid", &TfrmMain::btnRecordFlyClick}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FloatPaneTest, ASecondFloatRequestAndAZoomOutWithNothingFloatingChangeNothing) {
    const QList<int> widths = columnWidths(records().DBGrid1);
    const Place recordHome = placeOf(window->Panel4);
    const Place chartHome = placeOf(&chart());
    const auto topLevels = QApplication::topLevelWidgets().size();

    window->btnChartZoomOutClick();
    window->btnGridZoomoutClick();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels);
    EXPECT_EQ(placeOf(window->Panel4), recordHome);
    EXPECT_EQ(placeOf(&chart()), chartHome);
    EXPECT_TRUE(shown(chart().ToolBar2, chart().btnFly));
    EXPECT_TRUE(shown(records().ToolBar4, records().btnRecordFly));

    whileFloating(*window, [&](TfrmSuperContainer& floating) {
        window->btnRecordFlyClick(); // returns at once
        EXPECT_EQ(window->frmSuperContainer, &floating);
        EXPECT_EQ(placeOf(window->Panel4), recordHome);
        EXPECT_EQ(columnWidths(records().DBGrid1), widths);
        EXPECT_TRUE(shown(records().ToolBar4, records().btnRecordFly));
        EXPECT_FALSE(shown(records().ToolBar4, records().btnGridZoomout));
        EXPECT_EQ(chart().parentWidget(), floating.Panel1) << "the chart still floats";
        window->btnGridZoomoutClick(); // either zoom-out closes the one floating window
    });
    window->btnFlyClick();
    EXPECT_EQ(placeOf(&chart()), chartHome);
}

TEST_F(FloatPaneTest, AfterComingBackTheSplitterStillSharesTheWidth) {
    for (void (TfrmMain::*fly)() : {&TfrmMain::btnFlyClick, &TfrmMain::btnRecordFlyClick}) {
        whileFloating(*window, [](TfrmSuperContainer& floating) { floating.close(); });
        ((*window).*fly)();
    }
    QApplication::processEvents();
    QWidget* handle = window->Splitter1->handle(1);
    const auto drag = [&](int toX) {
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 100));
        QTest::mouseMove(handle, QPoint(toX - handle->x() + 1, 100));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(toX - handle->x() + 1, 100));
    };
    for (const int x : {300, 600, 10, 457}) {
        SCOPED_TRACE(x);
        drag(x);
        const int left = x < 30 ? 0 : x;
        EXPECT_EQ(window->Splitter1->sizes(), (QList<int>{left, 940 - 3 - left}));
        if (left > 0) {
            EXPECT_EQ(window->Panel4->width(), left);
        }
        EXPECT_EQ(chart().width(), window->Panel5->contentsRect().width());
        EXPECT_EQ(chart().width(), 940 - 3 - left - 4);
    }
}

// The real link: the reader thread's hand-off is served by the floating window's
// modal loop, so the simulated meter's readings keep arriving in grid and chart.
TEST(FloatPaneOnTheBridge, TheLinksDeliveriesReachTheFloatingGrid) {
    testApp(); // before the library is looked for next to the program
    SimControl sim;
    MainWindowOptions options;
    options.decimalSeparator = u'.';
    options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
    options.deviceWatcher = [] { return std::make_unique<ManualDeviceWatcher>(); };
    TfrmMain window(options);
    window.show();
    QTest::mouseClick(window.btnConnect, Qt::LeftButton);
    ASSERT_TRUE(window.CP21101->Connected());
    const QAbstractItemModel* rows = window.recordPane->DBGrid1->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() >= 1; }, 5000));

    int atStart = -1;
    int atEnd = -1;
    std::int64_t pointsAtStart = 0;
    std::int64_t pointsAtEnd = 0;
    whileFloating(window, [&](TfrmSuperContainer& floating) {
        atStart = rows->rowCount();
        pointsAtStart = window.chartPane->chartView()->pointCount(0);
        // The meter sends a frame every half second; wait for three more.
        auto* check = new QTimer(&floating);
        QObject::connect(check, &QTimer::timeout, &floating, [&, check] {
            if (rows->rowCount() >= atStart + 3) {
                check->stop();
                atEnd = rows->rowCount();
                pointsAtEnd = window.chartPane->chartView()->pointCount(0);
                floating.close();
            }
        });
        check->start(10);
    });
    window.btnRecordFlyClick();
    EXPECT_GE(atEnd, atStart + 3);
    EXPECT_GE(pointsAtEnd, pointsAtStart + 3);
    EXPECT_EQ(window.Panel4->parentWidget(), window.Panel1);
    window.CP21101->Disconnect();
}

TEST(FloatPaneReport, TheFloatingRecordToolBarStillPrints) {
    testApp();
    int previews = 0;
    MainWindowOptions options;
    options.decimalSeparator = u'.';
    options.reportPreview = [&](QWidget*, const RecordReport&) { ++previews; };
    TfrmMain window(options);
    window.show();
    whileFloating(window, [&](TfrmSuperContainer& floating) {
        QTest::mouseClick(window.recordPane->btnRecordPrint, Qt::LeftButton);
        floating.close();
    });
    window.btnRecordFlyClick();
    EXPECT_EQ(previews, 1);
}
