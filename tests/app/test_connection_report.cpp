// The print command on the simulated bridge: while the modal preview is open the reader
// and the no-data watchdog rest; afterwards reading resumes and the watchdog starts again
// with a full period, but only if it ran before; a report that fails still restores both.
#include "AppTestSupport.h"
#include "ManualDeviceWatcher.h"
#include "MeterDecoder.h"
#include "RecordReport.h"
#include "RecordTable.h"
#include "SimControl.h"
#include "TRecordPane.h"
#include "TReportPageView.h"
#include "TReportPreview.h"
#include "uCP2110.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs action on the first visible top-level widget of type W once a modal loop shows it.
template <typename W> void onNextModal(std::function<void(W&)> action) {
    auto* poll = new QTimer(&testApp());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* target = qobject_cast<W*>(w);
            if (target != nullptr && target->isVisible()) {
                poll->stop();
                poll->deleteLater();
                action(*target);
                return;
            }
        }
    });
    poll->start();
}

// The state of the window while the preview was open.
struct DuringPreview {
    bool seen = false;
    bool maximized = false;
    double zoom = 0;
    bool readPause = false;
    bool watchdogActive = true;
    int deliveries = -1;
    bool connected = false;
};

class ReportPrintTest : public ::testing::Test {
protected:
    ~ReportPrintTest() override {
        window.reset();
        setMsgDlgResponder({});
    }

    void createWindow(int watchdogMs,
                      std::function<void(QWidget*, const RecordReport&)> preview = {}) {
        MainWindowOptions options;
        options.decimalSeparator = u'.';
        options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
        options.watchdogIntervalMs = watchdogMs;
        options.deviceWatcher = [] { return std::make_unique<ManualDeviceWatcher>(); };
        options.reportPreview = std::move(preview);
        window = std::make_unique<TfrmMain>(options);
        window->show();
        setMsgDlgResponder([this](TMessageForm& dialog) {
            messages << dialog.copyText();
            return mrOk;
        });
        // Counts the link's deliveries on their way to the window's handler.
        auto handler = window->CP21101->OnReceiveData;
        window->CP21101->OnReceiveData = [this, handler](QObject* sender, const std::uint8_t* b,
                                                         std::uint32_t n) {
            ++deliveries;
            handler(sender, b, n);
        };
    }

    void connectAndReceive() {
        QTest::mouseClick(window->btnConnect, Qt::LeftButton);
        ASSERT_TRUE(window->CP21101->Connected());
        ASSERT_TRUE(waitFor([this] { return window->meterDecoder().framesDecoded() >= 2; }));
    }

    // Clicks Print; while the preview is open, notes the window's state over holdMs.
    DuringPreview printAndHold(int holdMs) {
        DuringPreview during;
        onNextModal<TReportPreview>([this, &during, holdMs](TReportPreview& preview) {
            during.seen = true;
            during.maximized = preview.windowState().testFlag(Qt::WindowMaximized);
            during.zoom = preview.pages()->zoomFactor();
            during.readPause = window->CP21101->ReadPause();
            QTest::qWait(150); // a poll already under way ends normally
            const int before = deliveries;
            QTest::qWait(holdMs);
            during.deliveries = deliveries - before;
            during.watchdogActive = window->timerDisconectedUSB->isActive();
            during.connected = window->CP21101->Connected();
            preview.reject();
        });
        window->recordPane->btnRecordPrint->click();
        return during;
    }

    QApplication& app = testApp(); // before the library is looked for next to the program
    SimControl sim;
    std::unique_ptr<TfrmMain> window;
    QStringList messages;
    int deliveries = 0;
};

TEST_F(ReportPrintTest, WhileConnectedNothingIsReadAndTheWatchdogStartsAfresh) {
    createWindow(1000);
    connectAndReceive();
    const int rowsBefore = window->recordPane->cds1->rowCount();
    ASSERT_GT(rowsBefore, 0);
    const DuringPreview during = printAndHold(2200); // twice the watchdog's period
    ASSERT_TRUE(during.seen);
    EXPECT_TRUE(during.maximized);
    EXPECT_DOUBLE_EQ(during.zoom, 1.0);
    EXPECT_TRUE(during.readPause);
    EXPECT_EQ(during.deliveries, 0);
    EXPECT_FALSE(during.watchdogActive);
    EXPECT_TRUE(during.connected);
    EXPECT_TRUE(messages.isEmpty());
    // Afterwards: reading again, the watchdog running with (nearly) its whole period.
    EXPECT_FALSE(window->CP21101->ReadPause());
    ASSERT_TRUE(window->timerDisconectedUSB->isActive());
    EXPECT_GT(window->timerDisconectedUSB->remainingTime(), 800);
    const int after = deliveries;
    ASSERT_TRUE(waitFor([&] { return deliveries > after + 2; }));
    EXPECT_TRUE(window->CP21101->Connected());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ReportPrintTest, WhileDisconnectedTheWatchdogStaysOffAndNoCableMessageFollows) {
    createWindow(300);
    const DuringPreview during = printAndHold(100);
    ASSERT_TRUE(during.seen);
    EXPECT_FALSE(during.readPause); // nothing to hold
    EXPECT_FALSE(during.watchdogActive);
    EXPECT_FALSE(window->timerDisconectedUSB->isActive());
    QTest::qWait(700); // longer than the watchdog's period
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(window->CP21101->Connected());
    EXPECT_EQ(window->btnConnect->text(), "Connection");
}

// The report is built from the table as it is at the click, rows in table order.
TEST_F(ReportPrintTest, TheReportShowsTheTableAsItIsAtTheClick) {
    int rows = -1;
    int pages = -1;
    QString firstTime;
    createWindow(10000, [&](QWidget* parent, const RecordReport& report) {
        EXPECT_EQ(parent, window.get());
        rows = report.rowCount();
        pages = report.pageCount();
        firstTime = report.cellText(0, aTime);
    });
    for (int i = 0; i < 42; ++i) {
        feedUsbFrame(*window, FrameFields{});
    }
    window->recordPane->btnRecordPrint->click();
    EXPECT_EQ(rows, 42);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(firstTime, window->recordPane->cds1->text(0, aTime).value_or(QString()));
}

struct FailCase {
    const char* what;
    bool connected;
};

class ReportFails : public ReportPrintTest, public ::testing::WithParamInterface<FailCase> {};

// The failure is shown in the error box, after reading and the watchdog are back.
TEST_P(ReportFails, ReadingAndTheWatchdogComeBackBeforeTheErrorIsShown) {
    createWindow(1000, [](QWidget*, const RecordReport&) {
        throw std::runtime_error("The report could not be laid out.");
    });
    if (GetParam().connected) {
        connectAndReceive();
    }
    QString box;
    bool pausedAtBox = true;
    bool watchdogAtBox = false;
    onNextModal<QMessageBox>([&](QMessageBox& message) {
        box = message.windowTitle() + u'|' + message.text();
        pausedAtBox = window->CP21101->ReadPause();
        watchdogAtBox = window->timerDisconectedUSB->isActive();
        message.accept();
    });
    window->recordPane->btnRecordPrint->click();
    EXPECT_EQ(box, "Error|The report could not be laid out.");
    EXPECT_FALSE(pausedAtBox);
    EXPECT_EQ(watchdogAtBox, GetParam().connected);
    EXPECT_FALSE(window->CP21101->ReadPause());
    EXPECT_EQ(window->timerDisconectedUSB->isActive(), GetParam().connected);
    if (GetParam().connected) {
        const int after = deliveries;
        ASSERT_TRUE(waitFor([&] { return deliveries > after; }));
    }
    QTest::qWait(1200);
    EXPECT_TRUE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(App, ReportFails,
                         ::testing::Values(FailCase{"connected", true},
                                           FailCase{"disconnected", false}),
                         [](const ::testing::TestParamInfo<FailCase>& p) { return p.param.what; });

} // namespace
