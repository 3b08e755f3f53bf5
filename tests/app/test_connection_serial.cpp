// The serial link offered in the main window, on real pseudo-terminals beside the
// simulated bridge: the device list, connecting to each kind, the readings flowing
// into the same rows as over the bridge, silence caught by the watchdog, a port that
// goes away while connected, and a port that cannot be opened.
#include "AppTestSupport.h"
#include "ManualDeviceWatcher.h"
#include "MeterModel.h"
#include "MeterDecoder.h"
#include "PseudoTerminal.h"
#include "RecordTable.h"
#include "SimControl.h"
#include "TLcdPanel.h"
#include "TRecordPane.h"
#include "uCComm.h"
#include "uCP2110.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Frame i of the simulated meter's walk through its displays.
Bytes modelFrame(std::uint64_t index) {
    static const hidtouart::MeterModel model(7);
    const hidtouart::MeterFrame f = model.frame(index);
    return Bytes(f.begin(), f.end());
}

class SerialConnectionTest : public ::testing::Test {
protected:
    ~SerialConnectionTest() override {
        window.reset();
        setMsgDlgResponder({});
    }

    void createWindow(int watchdogMs = 10000) {
        testApp();
        MainWindowOptions options;
        options.decimalSeparator = u'.';
        options.bridgeLibraryName = QString::fromLatin1(SimControl::fileName);
        options.watchdogIntervalMs = watchdogMs;
        options.deviceWatcher = [this] {
            auto manual = std::make_unique<ManualDeviceWatcher>();
            watcher = manual.get();
            return manual;
        };
        options.serialPorts = [this] { return ports; };
        window = std::make_unique<TfrmMain>(options);
        window->show();
        setMsgDlgResponder([this](TMessageForm& dialog) {
            shown.push_back(dialog.copyText());
            connectedWhileShown.push_back(window->CComm1->Connected());
            return mrOk;
        });
    }

    QStringList devices() const {
        QStringList items;
        for (int i = 0; i < window->cbbDevices->count(); ++i) {
            items << window->cbbDevices->itemText(i);
        }
        return items;
    }
    // The user picks an entry of the list.
    void choose(const QString& entry) {
        const int index = window->cbbDevices->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        window->cbbDevices->setCurrentIndex(index);
        emit window->cbbDevices->activated(index);
    }
    void click() { QTest::mouseClick(window->btnConnect, Qt::LeftButton); }
    bool usbShown() const { return !window->pnlLcd->lcdRS232->isHidden(); }
    int rows() const { return window->recordPane->cds1->rowCount(); }
    // Every row but its time stamp.
    QStringList rowTexts() const {
        QStringList out;
        const RecordTable& table = *window->recordPane->cds1;
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList fields{QString::number(table.number(r).value_or(-1))};
            for (int f = aMMode; f <= aFreq; ++f) {
                fields << table.text(r, static_cast<RecordField>(f)).value_or(QString());
            }
            out << fields.join(u'|');
        }
        return out;
    }
    void expectSerialConnected() {
        EXPECT_TRUE(window->CComm1->Connected());
        EXPECT_FALSE(window->CP21101->Connected());
        EXPECT_TRUE(window->btnConnect->isChecked());
        EXPECT_EQ(window->btnConnect->text(), "Disconnection");
        EXPECT_FALSE(usbShown()); // the annunciator is the bridge's
        EXPECT_TRUE(window->timerDisconectedUSB->isActive());
    }
    void expectDisconnected() {
        EXPECT_FALSE(window->CComm1->Connected());
        EXPECT_FALSE(window->CP21101->Connected());
        EXPECT_FALSE(window->btnConnect->isChecked());
        EXPECT_EQ(window->btnConnect->text(), "Connection");
        EXPECT_FALSE(usbShown());
        EXPECT_FALSE(window->timerDisconectedUSB->isActive());
    }
    // Writes one frame cut in pieces at the given offset, as a line splits it.
    void sendFrame(PseudoTerminal& terminal, std::uint64_t index, std::size_t cut) {
        const Bytes f = modelFrame(index);
        cut = std::min(cut, f.size());
        ASSERT_TRUE(terminal.write(f.data(), cut));
        QTest::qWait(2);
        ASSERT_TRUE(terminal.write(f.data() + cut, f.size() - cut));
    }

    QApplication& app = testApp();
    SimControl sim;
    PseudoTerminal pty;
    QStringList ports{pty.name()};
    ManualDeviceWatcher* watcher = nullptr;
    std::unique_ptr<TfrmMain> window;
    std::vector<QString> shown;
    std::vector<bool> connectedWhileShown;
};

} // namespace

TEST_F(SerialConnectionTest, TheListHoldsTheBridgesThenTheSerialPorts) {
    ASSERT_EQ(sim.addBridge("a0"), 0);
    ports = {"ttyUSB1", pty.name(), "ttyACM0"};
    createWindow();
    EXPECT_EQ(devices(), (QStringList{"a0", "SIM0001", pty.name(), "ttyACM0", "ttyUSB1"}));
    EXPECT_FALSE(window->cbbDevices->isHidden());
    EXPECT_EQ(window->cbbDevices->currentIndex(), 0);
    EXPECT_EQ(window->CP21101->DeviceName(), "a0");
    EXPECT_EQ(window->CComm1->CommPort(), "COM1"); // nothing opened at start
    EXPECT_FALSE(window->CComm1->Connected());

    // Shown whenever there is a serial port or a choice; one bridge alone: hidden.
    struct Case {
        const char* what;
        QStringList ports;
        bool secondBridge;
        bool shown;
    };
    const Case cases[] = {{"oneBridge", {}, false, false},
                          {"oneBridgeOnePort", {"ttyUSB0"}, false, true},
                          {"twoBridges", {}, true, true}};
    for (const Case& c : cases) {
        window.reset();
        sim.reset();
        if (c.secondBridge) {
            ASSERT_EQ(sim.addBridge("B7"), 0);
        }
        ports = c.ports;
        createWindow();
        EXPECT_EQ(window->cbbDevices->isHidden(), !c.shown) << c.what;
    }
}

// The user forgot the meter's cable; a serial port of the machine is present. Connection
// must not open that port: it says that no device was found, as without any port. The
// port is used once the user picks it.
TEST_F(SerialConnectionTest, WithNoBridgeConnectionOpensNoPortThatWasNotPicked) {
    ASSERT_EQ(sim.pullBridge("SIM0001"), 0);
    createWindow();
    EXPECT_EQ(devices(), QStringList{pty.name()});
    EXPECT_FALSE(window->cbbDevices->isHidden());
    EXPECT_EQ(window->cbbDevices->currentIndex(), -1) << "nothing is selected";
    EXPECT_EQ(window->cbbDevices->currentText(), "");
    EXPECT_EQ(window->CP21101->DeviceName(), "");
    // Twice, and once more after the devices changed: never a port.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        if (attempt == 2) {
            watcher->change();
            EXPECT_EQ(window->cbbDevices->currentIndex(), -1);
        }
        shown.clear();
        click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].contains(QStringLiteral(
            "No device found.  Please ensure that you have proper USB connection.")))
            << shown[0].toStdString();
        EXPECT_FALSE(connectedWhileShown[0]);
        expectDisconnected();
        EXPECT_EQ(window->CComm1->CommPort(), "COM1") << "the port was never opened";
    }
    // Picked by the user, the port connects.
    shown.clear();
    choose(pty.name());
    click();
    EXPECT_TRUE(shown.empty());
    expectSerialConnected();
    click();
    // The pick holds while the port is listed.
    watcher->change();
    EXPECT_EQ(window->cbbDevices->currentText(), pty.name());
}

TEST_F(SerialConnectionTest, ChoosingEachEntryConnectsThatDevice) {
    createWindow();
    choose(pty.name());
    click();
    EXPECT_TRUE(shown.empty());
    expectSerialConnected();
    EXPECT_EQ(window->CComm1->CommPort(), pty.name());
    const termios line = pty.line();
    EXPECT_EQ(cfgetispeed(&line), B9600);
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    // Readings flow and flip the indicator (one chunk: one flip).
    const bool lit = !window->pnlLcd->CONok->isHidden();
    sendFrame(pty, 0, 17);
    ASSERT_TRUE(waitFor([this] { return rows() == 1; }));
    EXPECT_NE(!window->pnlLcd->CONok->isHidden(), lit);
    click();
    expectDisconnected();
    EXPECT_TRUE(shown.empty());

    // The bridge, chosen again, connects as before, "USB" and all.
    choose("SIM0001");
    click();
    EXPECT_TRUE(window->CP21101->Connected());
    EXPECT_TRUE(usbShown());
    EXPECT_FALSE(window->CComm1->Connected());
    click();
    expectDisconnected();
    // And the port once more: the name held now, so it is opened by Open.
    choose(pty.name());
    click();
    expectSerialConnected();
}

TEST_F(SerialConnectionTest, SerialFramesEndAsTheSameRowsAsOverTheBridge) {
    constexpr int frames = 12;
    ASSERT_EQ(sim.setSource("SIM0001", "none"), 0);
    createWindow();
    // Over the bridge: the frames put on the bridge's line, one at a time.
    click();
    ASSERT_TRUE(window->CP21101->Connected());
    for (int i = 0; i < frames; ++i) {
        const Bytes f = modelFrame(static_cast<std::uint64_t>(i));
        ASSERT_EQ(sim.feedBytes("SIM0001", f.data(), static_cast<std::uint32_t>(f.size())), 0);
        ASSERT_TRUE(waitFor([&] { return rows() == i + 1; })) << i;
    }
    click();
    const QStringList overBridge = rowTexts();
    ASSERT_EQ(overBridge.size(), frames);

    // Through the pseudo-terminal into a fresh window's serial path, cut anywhere.
    window.reset();
    createWindow();
    choose(pty.name());
    click();
    ASSERT_TRUE(window->CComm1->Connected());
    for (int i = 0; i < frames; ++i) {
        sendFrame(pty, static_cast<std::uint64_t>(i), static_cast<std::size_t>(i % 17 + 1));
        ASSERT_TRUE(waitFor([&] { return rows() == i + 1; })) << i;
    }
    EXPECT_EQ(rowTexts(), overBridge);
    EXPECT_EQ(window->meterDecoder().framesDecoded(), static_cast<std::uint64_t>(frames));
}

TEST_F(SerialConnectionTest, SilenceOnTheSerialPortEndsTheConnectionNamingThePort) {
    createWindow(400);
    choose(pty.name());
    click();
    // Frames every 150 ms keep the watchdog away.
    for (int i = 0; i < 6; ++i) {
        sendFrame(pty, static_cast<std::uint64_t>(i), 8);
        QTest::qWait(150);
    }
    expectSerialConnected();
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(waitFor([this] { return !shown.empty(); }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("The cable on serial port %1 is not connected "
                                                 "properly, please check and re-try.")
                                      .arg(pty.name())))
        << shown[0].toStdString();
    EXPECT_FALSE(connectedWhileShown[0]); // closed before the message
    expectDisconnected();
    QTest::qWait(600);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(rows(), 6);
}

TEST_F(SerialConnectionTest, APortRemovedWhileConnectedEndsWithAMessageAndKeepsTheRows) {
    createWindow();
    choose(pty.name());
    click();
    for (int i = 0; i < 3; ++i) {
        sendFrame(pty, static_cast<std::uint64_t>(i), 3);
    }
    ASSERT_TRUE(waitFor([this] { return rows() == 3; }));
    pty.hangUp(); // the cable is pulled
    ASSERT_TRUE(waitFor([this] { return !shown.empty(); }));
    EXPECT_TRUE(shown[0].contains(
        QStringLiteral("Serial port %1 is no longer present.").arg(pty.name())))
        << shown[0].toStdString();
    EXPECT_FALSE(connectedWhileShown[0]);
    expectDisconnected();
    EXPECT_EQ(rows(), 3);
    QTest::qWait(200);
    EXPECT_EQ(shown.size(), 1u);
    // The port that came back (a new terminal) is offered when the devices change.
    PseudoTerminal again;
    ports = {again.name()};
    watcher->change();
    EXPECT_EQ(devices(), (QStringList{"SIM0001", again.name()}));
}

TEST_F(SerialConnectionTest, APortThatCannotBeOpenedIsShownAndTheButtonGoesUp) {
    ports = {QStringLiteral("/dev/velor-no-such-port")};
    createWindow();
    choose(ports[0]);
    QString boxText;
    answerSystemErrorBox(window.get(), &boxText);
    click();
    EXPECT_TRUE(boxText.startsWith("Error|Failed to open /dev/velor-no-such-port!"))
        << boxText.toStdString();
    EXPECT_TRUE(shown.empty());
    expectDisconnected();
}

TEST_F(SerialConnectionTest, TheListFollowsPortsPluggedInAndKeepsTheChoice) {
    ports = {};
    createWindow();
    EXPECT_EQ(devices(), (QStringList{"SIM0001"}));
    EXPECT_TRUE(window->cbbDevices->isHidden());
    ports = {pty.name()};
    watcher->change();
    EXPECT_EQ(devices(), (QStringList{"SIM0001", pty.name()}));
    EXPECT_FALSE(window->cbbDevices->isHidden());
    choose(pty.name());
    click();
    expectSerialConnected();
    // Another port plugged in while connected: the connection and the choice stay.
    ports = {"ttyACM0", pty.name()};
    watcher->change();
    EXPECT_EQ(devices(), (QStringList{"SIM0001", pty.name(), "ttyACM0"}));
    EXPECT_EQ(window->cbbDevices->currentText(), pty.name());
    expectSerialConnected();
    // All ports gone: the list is hidden again and the bridge is the device.
    click();
    ports = {};
    watcher->change();
    EXPECT_EQ(devices(), (QStringList{"SIM0001"}));
    EXPECT_TRUE(window->cbbDevices->isHidden());
    EXPECT_EQ(window->CP21101->DeviceName(), "SIM0001");
}

TEST_F(SerialConnectionTest, AReportHoldsTheSerialReadingAndTheWatchdog) {
    createWindow(400);
    choose(pty.name());
    click();
    sendFrame(pty, 0, 4);
    ASSERT_TRUE(waitFor([this] { return rows() == 1; }));
    window->pauseLinkForReport();
    EXPECT_FALSE(window->timerDisconectedUSB->isActive());
    sendFrame(pty, 1, 4); // arrives while the report is shown: dropped, as on the bridge
    QTest::qWait(700);
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(window->CComm1->Connected());
    window->resumeLinkAfterReport();
    expectSerialConnected();
    sendFrame(pty, 2, 4);
    ASSERT_TRUE(waitFor([this] { return rows() == 2; }));
}

TEST_F(SerialConnectionTest, DestroyingAConnectedWindowClosesThePort) {
    createWindow();
    choose(pty.name());
    click();
    ASSERT_TRUE(window->CComm1->Connected());
    window.reset();
    EXPECT_TRUE(shown.empty());
    // The port is free again.
    TCComm other(nullptr, [] { return QStringList{}; });
    other.setCommPort(pty.name());
    EXPECT_TRUE(other.Connected());
}

TEST_F(SerialConnectionTest, SamplingByIntervalHoldsForTheSerialPortToo) {
    createWindow();
    window->recordPane->cbInterval->setChecked(true);
    choose(pty.name());
    click();
    for (int i = 0; i < 3; ++i) {
        sendFrame(pty, static_cast<std::uint64_t>(i), 9);
    }
    QTest::qWait(300);
    EXPECT_EQ(rows(), 0); // only the ticks take frames out, not every serial chunk
    emit window->recordPane->samplingTick();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(window->meterDecoder().framesDecoded(), 1u); // the newest; the older dropped
    emit window->recordPane->samplingTick();
    EXPECT_EQ(rows(), 1);
}
