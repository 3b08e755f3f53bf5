// A session on the simulated bridge in which the GUI thread is blocked for ten
// seconds (a big file opened, a long modal operation) while the meter keeps sending.
// The bridge packs its input as the chip does (a report per millisecond) into a host
// queue of 64 reports, so only the library's own drain keeps the bytes; the window
// then works the backlog off at once. Meter time runs on the manual clock; the reader
// polls every millisecond of real time, so each step of meter time below is one poll.
#include "AppTestSupport.h"
#include "ManualDeviceWatcher.h"
#include "MeterDecoder.h"
#include "RecordTable.h"
#include "SimControl.h"
#include "TRecordPane.h"
#include "uCP2110.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t framePeriodMs = 500; // the meter sends a frame every half second
constexpr std::uint64_t pollMs = 70;          // the reader's poll, in meter time

class StalledSession : public ::testing::Test {
protected:
    StalledSession() {
        sim.setManualClock(1);
        sim.setSource("SIM0001", "none");
        MainWindowOptions options;
        options.decimalSeparator = u'.';
        options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
        options.deviceWatcher = [] { return std::make_unique<ManualDeviceWatcher>(); };
        window = std::make_unique<TfrmMain>(options);
        window->show();
        setMsgDlgResponder([this](TMessageForm& dialog) {
            messages.push_back(dialog.copyText());
            return mrOk;
        });
        window->CP21101->setReadTimeInterval(1);
    }
    ~StalledSession() override {
        window.reset();
        setMsgDlgResponder({});
    }

    std::uint64_t decoded() const { return window->meterDecoder().framesDecoded(); }

    // One frame period of meter time: the next numbered frame goes on the line, then
    // time moves one poll at a time. Unless the GUI thread is blocked, every frame
    // complete on the line must be decoded by the end of the poll in which it
    // completed: nothing waits for later chunks.
    void framePeriod(bool guiBlocked) {
        const auto bytes = frameBytes(numberedPayload(static_cast<int>(++sent)));
        ASSERT_EQ(sim.feedBytes("SIM0001", bytes.data(), static_cast<std::uint32_t>(bytes.size())),
                  0);
        for (std::uint64_t t = 0; t < framePeriodMs; t += pollMs) {
            ASSERT_TRUE(sim.advanceDrained("SIM0001", std::min(pollMs, framePeriodMs - t)))
                << "the bridge's host queue was not drained";
            if (guiBlocked) {
                continue;
            }
            QElapsedTimer real;
            real.start();
            while (decoded() < sent && real.elapsed() < 2000) {
                QApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            ASSERT_EQ(decoded(), sent) << "frame " << sent << " late after " << t + pollMs
                                       << " ms of meter time";
        }
    }

    QApplication& app = testApp(); // before the library is looked for next to the program
    SimControl sim;
    std::unique_ptr<TfrmMain> window;
    std::vector<QString> messages;
    std::uint64_t sent = 0;
};

} // namespace

TEST_F(StalledSession, EveryFrameReachesTheRecordTableOnceInOrderAndOnTime) {
    QTest::mouseClick(window->btnConnect, Qt::LeftButton);
    ASSERT_TRUE(window->CP21101->Connected());
    for (int i = 0; i < 6; ++i) {
        framePeriod(false);
    }
    // Ten seconds in which the GUI thread handles nothing: the reader is stuck in its
    // hand-off, the library keeps draining the bridge.
    for (std::uint64_t t = 0; t < 10000; t += framePeriodMs) {
        framePeriod(true);
    }
    EXPECT_EQ(sim.droppedReports("SIM0001"), 0);
    // The first poll after the stall brings the whole backlog, and every poll after it
    // keeps the table up to date.
    for (int i = 0; i < 6; ++i) {
        framePeriod(false);
    }
    const RecordTable& table = *window->recordPane->cds1;
    ASSERT_EQ(static_cast<std::uint64_t>(table.rowCount()), sent);
    for (int row = 0; row < table.rowCount(); ++row) {
        EXPECT_EQ(table.text(row, aMValue).value_or(QString()).toInt(), row + 1) << "row " << row;
    }
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_TRUE(window->CP21101->Connected());
}
