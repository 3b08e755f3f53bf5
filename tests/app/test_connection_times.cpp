// Readings that come while the window's thread is busy for ten seconds (a big file
// opened, a long modal operation) keep the time they came, over the bridge and over a
// serial port: the bytes are stamped where they are read, off the window's thread, and a
// row carries the time its frame's last byte came, not the time the window got to it.
#include "AppTestSupport.h"
#include "ManualDeviceWatcher.h"
#include "PseudoTerminal.h"
#include "RecordTable.h"
#include "SimControl.h"
#include "TRecordPane.h"
#include "uCComm.h"
#include "uCP2110.h"

#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

namespace {

constexpr int frames = 20;
constexpr auto framePeriod = std::chrono::milliseconds(500); // 20 frames: ten seconds

struct LinkCase {
    const char* name;
    bool serial;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class ArrivalTimes : public ::testing::TestWithParam<LinkCase> {
protected:
    ArrivalTimes() {
        sim.setSource("SIM0001", "none"); // the meter sends only what the test feeds
        MainWindowOptions options;
        options.decimalSeparator = u'.';
        options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
        options.deviceWatcher = [] { return std::make_unique<ManualDeviceWatcher>(); };
        options.serialPorts = [this] { return QStringList{pty.name()}; };
        window = std::make_unique<TfrmMain>(options);
        window->show();
        setMsgDlgResponder([](TMessageForm&) { return int(mrOk); });
    }
    ~ArrivalTimes() override {
        window.reset();
        setMsgDlgResponder({});
    }

    // Puts one frame on the line; the moment it was sent.
    qint64 send(int n) {
        const std::vector<std::uint8_t> bytes = frameBytes(numberedPayload(n));
        const qint64 at = QDateTime::currentMSecsSinceEpoch();
        if (GetParam().serial) {
            EXPECT_TRUE(pty.write(bytes.data(), bytes.size()));
        } else {
            EXPECT_EQ(sim.feedBytes("SIM0001", bytes.data(), static_cast<std::uint32_t>(bytes.size())),
                      0);
        }
        return at;
    }

    QApplication& app = testApp(); // before the library is looked for next to the program
    SimControl sim;
    PseudoTerminal pty;
    std::unique_ptr<TfrmMain> window;
};

} // namespace

TEST_P(ArrivalTimes, EveryRowOfABlockedWindowCarriesItsFramesTime) {
    const QString device = GetParam().serial ? pty.name() : QStringLiteral("SIM0001");
    const int index = window->cbbDevices->findText(device);
    ASSERT_GE(index, 0);
    window->cbbDevices->setCurrentIndex(index);
    emit window->cbbDevices->activated(index);
    QTest::mouseClick(window->btnConnect, Qt::LeftButton);
    ASSERT_TRUE(GetParam().serial ? window->CComm1->Connected() : window->CP21101->Connected());

    std::vector<qint64> sentAt;
    std::thread meter([&] {
        for (int n = 1; n <= frames; ++n) {
            sentAt.push_back(send(n));
            std::this_thread::sleep_for(framePeriod);
        }
    });
    // The window's thread handles nothing while the meter sends.
    std::this_thread::sleep_for(framePeriod * frames);
    meter.join();

    const RecordTable& table = *window->recordPane->cds1;
    ASSERT_TRUE(waitFor([&] { return table.rowCount() == frames; }, 20000)) << table.rowCount();
    qint64 worstSeconds = 0; // the shown second against the second the frame was sent in
    for (int row = 0; row < frames; ++row) {
        const int n = table.text(row, aMValue).value_or(QString()).toInt();
        ASSERT_EQ(n, row + 1);
        // The row's second, local time, as the table shows it.
        const QDateTime shown =
            QDateTime::fromString(table.text(row, aTime).value_or(QString()),
                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ASSERT_TRUE(shown.isValid());
        const qint64 error = shown.toMSecsSinceEpoch() - sentAt[static_cast<std::size_t>(row)];
        // The shown second holds the arrival, which follows the sending by milliseconds.
        EXPECT_GT(error, -1000) << "row " << row + 1;
        EXPECT_LT(error, 1000) << "row " << row + 1;
        const qint64 sentSecond = sentAt[static_cast<std::size_t>(row)] / 1000 * 1000;
        worstSeconds =
            std::max(worstSeconds, std::abs(shown.toMSecsSinceEpoch() - sentSecond) / 1000);
    }
    std::cout << GetParam().name << ": after a " << frames / 2
              << " s block the rows are at most " << worstSeconds
              << " s off the second their frame was sent in\n";
}

INSTANTIATE_TEST_SUITE_P(Links, ArrivalTimes,
                         ::testing::Values(LinkCase{"bridge", false}, LinkCase{"serial", true}),
                         [](const ::testing::TestParamInfo<LinkCase>& param) {
                             return std::string(param.param.name);
                         });
