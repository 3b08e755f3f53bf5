// The serial link on real pseudo-terminals: opening and its errors, the assignment
// rules, the line written to the terminal, every byte delivered once and in order,
// the deliveries held around a report, and a terminal that hangs up while open.
#include "LinkProbe.h"
#include "PseudoTerminal.h"
#include "SerialPorts.h"
#include "uCComm.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Records every event of a TCComm in order, and the bytes received.
struct CommProbe {
    void attach(TCComm* comm) {
        comm->OnOpened = [this, comm](QObject* sender) {
            log.push_back(std::string("Opened connected=") + (comm->Connected() ? "1" : "0"));
            EXPECT_EQ(sender, comm);
        };
        comm->OnClosed = [this, comm](QObject*) {
            log.push_back(std::string("Closed connected=") + (comm->Connected() ? "1" : "0"));
        };
        comm->OnRemoval = [this, comm](QObject*) {
            log.push_back(std::string("Removal connected=") + (comm->Connected() ? "1" : "0"));
        };
        comm->OnReceiveData = [this](QObject*, const std::uint8_t* data, std::uint32_t n) {
            bytes.insert(bytes.end(), data, data + n);
            ++deliveries;
        };
    }
    std::vector<std::string> log;
    Bytes bytes;
    int deliveries = 0;
};

// A counting pattern long enough to show any byte lost, repeated or swapped.
Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    return b;
}

std::string what(const std::function<void()>& action) {
    try {
        action();
    } catch (const CommError& e) {
        return e.what();
    }
    return "(no error)";
}

class SerialLink : public ::testing::Test {
protected:
    SerialLink() {
        comm = std::make_unique<TCComm>(nullptr, [] { return QStringList{}; });
        probe.attach(comm.get());
    }
    ~SerialLink() override {
        comm->OnClosed = nullptr;
        comm.reset();
    }
    void openOn(const PseudoTerminal& terminal) {
        comm->setCommPort(terminal.name());
        ASSERT_TRUE(comm->Connected());
    }

    PseudoTerminal pty;
    std::unique_ptr<TCComm> comm;
    CommProbe probe;
};

} // namespace

TEST(SerialPortList, IsSortedIgnoringCaseAndBuiltAtCreation) {
    QStringList present{"ttyUSB1", "COM3", "ttyacm0", "ttyACM1", "com10"};
    TCComm comm(nullptr, [&present] { return present; });
    EXPECT_EQ(comm.PortList(), (QStringList{"com10", "COM3", "ttyacm0", "ttyACM1", "ttyUSB1"}));
    present = {};
    EXPECT_EQ(comm.PortList().size(), 5); // kept until refreshed
    comm.refreshPortList();
    EXPECT_TRUE(comm.PortList().isEmpty());
    // The defaults of a new component.
    EXPECT_EQ(comm.CommPort(), "COM1");
    EXPECT_EQ(comm.BaudRate(), TBaudRate::CBR_9600);
    EXPECT_EQ(comm.ByteSize(), TByteSize::_8);
    EXPECT_EQ(comm.StopBits(), TStopBits::_1);
    EXPECT_EQ(comm.Parity(), TCComm::TParity::Non);
    EXPECT_FALSE(comm.Connected());
}

TEST(SerialPortList, LegacyPortsWithoutAUartAreLeftOut) {
    QTemporaryDir sys;
    const auto makePort = [&sys](const char* name, const char* type) {
        ASSERT_TRUE(QDir(sys.path()).mkpath(QString::fromLatin1(name)));
        if (type) {
            QFile f(sys.filePath(QString::fromLatin1(name) + "/type"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(type);
        }
    };
    makePort("ttyS0", "4\n");
    makePort("ttyS1", "0\n");
    makePort("ttyS2", nullptr);
    makePort("ttyUSB0", nullptr);
    const struct {
        const char* name;
        bool phantom;
    } cases[] = {{"ttyS0", false}, {"ttyS1", true}, {"ttyS2", true},
                 {"ttyS7", true},  {"ttyUSB0", false}, {"ttyACM0", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isPortWithoutHardware(QString::fromLatin1(c.name), sys.path()), c.phantom)
            << c.name;
    }
}

TEST(SerialLinkRates, FollowTheOrdinals) {
    const std::int32_t expected[] = {110,   300,   600,   1200,   2400,   4800,   9600,  14400,
                                     19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(TCComm::baudRateOf(static_cast<TBaudRate>(i)), expected[i]) << i;
    }
}

TEST_F(SerialLink, OpenTwiceFailsAndTheFirstStaysOpen) {
    openOn(pty);
    EXPECT_EQ(what([this] { comm->Open(); }), pty.name().toStdString() + " has been opened!");
    EXPECT_TRUE(comm->Connected());
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Opened connected=1"}));
    // Still reading.
    const Bytes b = pattern(40);
    ASSERT_TRUE(pty.write(b.data(), b.size()));
    ASSERT_TRUE(pumpUntil([this] { return probe.bytes.size() >= 40; }));
    EXPECT_EQ(probe.bytes, b);
}

TEST_F(SerialLink, AMissingPortFailsAndLeavesNothingOpen) {
    EXPECT_EQ(what([this] { comm->setCommPort("/dev/velor-no-such-port"); }),
              "Failed to open /dev/velor-no-such-port!");
    EXPECT_FALSE(comm->Connected());
    EXPECT_FALSE(comm->lastErrorText().isEmpty());
    EXPECT_EQ(what([this] { comm->Open(); }), "Failed to open /dev/velor-no-such-port!");
    EXPECT_TRUE(probe.log.empty()); // neither OnOpened nor OnClosed
    // The failed attempts left no handle: an existing port opens.
    openOn(pty);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Opened connected=1"}));
}

TEST_F(SerialLink, APortOpenElsewhereIsRefused) {
    openOn(pty);
    TCComm other(nullptr, [] { return QStringList{}; });
    EXPECT_EQ(what([&] { other.setCommPort(pty.name()); }),
              "Failed to open " + pty.name().toStdString() + "!");
    EXPECT_FALSE(other.Connected());
    EXPECT_TRUE(comm->Connected());
}

TEST_F(SerialLink, CommPortAssignmentOpensOnlyForANewName) {
    comm->setCommPort("COM1"); // the name held: nothing happens
    EXPECT_TRUE(probe.log.empty());
    openOn(pty);
    comm->setCommPort(pty.name());
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Opened connected=1"}));
    // A new name while open closes the old port and opens the new one.
    PseudoTerminal second;
    comm->setCommPort(second.name());
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Opened connected=1", "Closed connected=0",
                                                   "Opened connected=1"}));
    const Bytes b = pattern(17);
    ASSERT_TRUE(second.write(b.data(), b.size()));
    ASSERT_TRUE(pumpUntil([this] { return probe.bytes.size() >= 17; }));
    // The first terminal is free again.
    TCComm other(nullptr, [] { return QStringList{}; });
    other.setCommPort(pty.name());
    EXPECT_TRUE(other.Connected());
}

TEST_F(SerialLink, CloseRaisesOnClosedOnlyWhenAPortWasOpen) {
    comm->Close();
    EXPECT_TRUE(probe.log.empty());
    openOn(pty);
    comm->Close();
    comm->Close();
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Opened connected=1", "Closed connected=0"}));
    // Destroying an open component closes it.
    comm->Open();
    comm.reset(new TCComm(nullptr, [] { return QStringList{}; }));
    EXPECT_EQ(probe.log.back(), "Closed connected=0");
    EXPECT_EQ(probe.log.size(), 4u);
}

TEST_F(SerialLink, TheLineIsWrittenAtOpenAndEveryAssignmentWhileOpen) {
    comm->setBaudRate(TBaudRate::CBR_115200); // closed: only stored
    openOn(pty);
    termios tio = pty.line();
    EXPECT_EQ(cfgetispeed(&tio), B115200);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INPCK), 0u);
    EXPECT_EQ(tio.c_cc[VTIME], 1); // the 100 ms read interval, in tenths

    // What a pseudo-terminal holds: any rate, one or two stop bits (it keeps 8 data bits
    // and no parity whatever is asked).
    struct Step {
        const char* what;
        std::function<void(TCComm&)> assign;
        std::function<bool(const termios&)> holds;
    };
    const Step steps[] = {
        {"19200", [](TCComm& c) { c.setBaudRate(TBaudRate::CBR_19200); },
         [](const termios& t) { return cfgetospeed(&t) == B19200; }},
        {"110", [](TCComm& c) { c.setBaudRate(TBaudRate::CBR_110); },
         [](const termios& t) { return cfgetospeed(&t) == B110; }},
        {"2 stop", [](TCComm& c) { c.setStopBits(TStopBits::_2); },
         [](const termios& t) { return (t.c_cflag & CSTOPB) != 0; }},
        {"1 stop", [](TCComm& c) { c.setStopBits(TStopBits::_1); },
         [](const termios& t) { return (t.c_cflag & CSTOPB) == 0; }},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(what([&] { s.assign(*comm); }), "(no error)") << s.what;
        EXPECT_TRUE(s.holds(pty.line())) << s.what;
        EXPECT_TRUE(comm->Connected()) << s.what;
    }
    // Stored while closed, written at the next Open.
    comm->Close();
    comm->setBaudRate(TBaudRate::CBR_2400);
    comm->setStopBits(TStopBits::_2);
    comm->Open();
    tio = pty.line();
    EXPECT_EQ(cfgetospeed(&tio), B2400);
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
}

// A line setting the open port refuses is named in the error, never "Failed to open". The
// port stays open on the line it had; one that refuses that line too (its terminal hung
// up before the link noticed) is closed, and the error says so. Asked at Open, the
// refused setting is the reason of the open error and nothing stays open.
TEST_F(SerialLink, ALineSettingThePortRefusesIsNamedAndThePortStaysConsistent) {
    const std::string port = pty.name().toStdString();
    openOn(pty);
    // A POSIX terminal has no 1.5 stop bits.
    EXPECT_EQ(what([this] { comm->setStopBits(TStopBits::_1_5); }),
              "Failed to set the stop bits 1.5 on " + port + "!");
    EXPECT_EQ(comm->lastErrorText(), "The port refused the stop bits 1.5: this system's serial "
                                     "ports have 1 or 2 stop bits");
    EXPECT_TRUE(comm->Connected());
    EXPECT_EQ(comm->StopBits(), TStopBits::_1) << "the refused value is not kept";
    EXPECT_EQ(pty.line().c_cflag & (CSTOPB | CSIZE | PARENB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Opened connected=1"}));
    // Still reading, and taking a setting it can make.
    const Bytes b = pattern(33);
    ASSERT_TRUE(pty.write(b.data(), b.size()));
    ASSERT_TRUE(pumpUntil([this] { return probe.bytes.size() >= 33; }));
    EXPECT_EQ(probe.bytes, b);
    EXPECT_EQ(what([this] { comm->setStopBits(TStopBits::_2); }), "(no error)");
    EXPECT_TRUE(pty.line().c_cflag & CSTOPB);

    // Stored while closed, refused at Open.
    comm->Close();
    comm->setStopBits(TStopBits::_1_5);
    EXPECT_EQ(what([this] { comm->Open(); }), "Failed to open " + port + "!");
    EXPECT_TRUE(comm->lastErrorText().startsWith("The port refused the stop bits 1.5"));
    EXPECT_FALSE(comm->Connected());
    comm->setStopBits(TStopBits::_1);
    comm->Open();
    ASSERT_TRUE(comm->Connected());

    // The other side hangs up; before the link has noticed, a new rate is asked for. The
    // port refuses it and the old rate alike: it is closed.
    pty.hangUp();
    probe.log.clear();
    EXPECT_EQ(what([this] { comm->setBaudRate(TBaudRate::CBR_19200); }),
              "Failed to set the baud rate 19200 on " + port + "! The port was closed.");
    EXPECT_TRUE(comm->lastErrorText().startsWith("The port refused the baud rate 19200"))
        << comm->lastErrorText().toStdString();
    EXPECT_FALSE(comm->Connected());
    EXPECT_EQ(comm->BaudRate(), TBaudRate::CBR_9600);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Closed connected=0"}));
}

TEST_F(SerialLink, BytesInChunksOfEverySizeArriveInOrderCompleteAndOnce) {
    openOn(pty);
    // Written from a thread of its own, so the terminal's small buffer never stalls it
    // while the GUI thread reads.
    const Bytes all = pattern(64 * 1024 + 3);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        std::size_t pos = 0;
        std::size_t size = 1;
        while (pos < all.size()) {
            const std::size_t n = std::min(size, all.size() - pos);
            if (!pty.write(all.data() + pos, n)) {
                break;
            }
            pos += n;
            size = size % 700 + 1; // 1, 2, ..., 700, 1, ...
            if (size % 97 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        written = true;
    });
    const bool done = pumpUntil([&] { return probe.bytes.size() >= all.size(); }, 30000);
    writer.join();
    ASSERT_TRUE(done) << probe.bytes.size();
    EXPECT_TRUE(written);
    EXPECT_EQ(probe.bytes.size(), all.size());
    EXPECT_TRUE(probe.bytes == all);
    EXPECT_GT(probe.deliveries, 1);
}

TEST_F(SerialLink, AHandlerRunningAModalLoopStillSeesTheBytesInOrder) {
    openOn(pty);
    const Bytes all = pattern(600);
    std::size_t written = 100;
    int nested = 0;
    int depth = 0;
    comm->OnReceiveData = [&](QObject*, const std::uint8_t* data, std::uint32_t n) {
        ++depth;
        nested = std::max(nested, depth);
        // A modal message shown from inside the handler, while more bytes come in.
        if (written < all.size()) {
            const std::size_t more = std::min<std::size_t>(50, all.size() - written);
            pty.write(all.data() + written, more);
            written += more;
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        probe.bytes.insert(probe.bytes.end(), data, data + n);
        --depth;
    };
    ASSERT_TRUE(pty.write(all.data(), 100));
    ASSERT_TRUE(pumpUntil([&] { return probe.bytes.size() >= all.size(); }, 10000));
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(probe.bytes == all);
}

TEST_F(SerialLink, DeliveriesHeldForAReportDropWhatCameMeanwhile) {
    openOn(pty);
    comm->setReadPause(true);
    const Bytes stale = pattern(30);
    ASSERT_TRUE(pty.write(stale.data(), stale.size()));
    pumpFor(300);
    EXPECT_TRUE(probe.bytes.empty());
    comm->setReadPause(false);
    const Bytes fresh{0x00, 0x0D, 0x42};
    ASSERT_TRUE(pty.write(fresh.data(), fresh.size()));
    ASSERT_TRUE(pumpUntil([this] { return probe.bytes.size() >= 3; }));
    pumpFor(100);
    EXPECT_EQ(probe.bytes, fresh);
    // Ignored while closed.
    comm->Close();
    comm->setReadPause(true);
    EXPECT_FALSE(comm->ReadPause());
}

TEST_F(SerialLink, ATerminalHungUpWhileOpenEndsTheLinkWithItsRemoval) {
    openOn(pty);
    const Bytes last = pattern(51);
    ASSERT_TRUE(pty.write(last.data(), last.size()));
    ASSERT_TRUE(pumpUntil([this] { return probe.bytes.size() >= 51; }));
    pty.hangUp();
    ASSERT_TRUE(pumpUntil([this] { return !comm->Connected(); }));
    pumpFor(200);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"Opened connected=1", "Closed connected=0",
                                                   "Removal connected=0"}));
    EXPECT_EQ(probe.bytes, last);
    comm->Close(); // nothing more
    EXPECT_EQ(probe.log.size(), 3u);
}

TEST_F(SerialLink, AHandlerMayCloseTheLinkWhileBytesAreDelivered) {
    openOn(pty);
    comm->OnReceiveData = [this](QObject*, const std::uint8_t*, std::uint32_t) {
        ++probe.deliveries;
        comm->Close();
    };
    const Bytes b = pattern(20);
    ASSERT_TRUE(pty.write(b.data(), b.size()));
    ASSERT_TRUE(pumpUntil([this] { return !comm->Connected(); }));
    pumpFor(100);
    EXPECT_EQ(probe.deliveries, 1);
    EXPECT_EQ(probe.log.back(), "Closed connected=0");
}
