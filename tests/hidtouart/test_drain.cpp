// Input that nobody reads for a while: the chip's report packing, the host queue that
// drops new reports when full, and the library's drain that keeps every byte in its
// own bounded FIFO while the reader is held.
#include "ByteFifo.h"
#include "Cp2110Device.h"
#include "ProcessThreads.h"
#include "SimFixture.h"

#include <chrono>
#include <numeric>
#include <thread>

using hidtouart::ByteFifo;
using hidtouart::Cp2110Emulator;

namespace {

std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    }
    return bytes;
}

// An open node of the chip with its UART on at the meter's 9600 8-N-1.
int openNode(Cp2110Emulator& chip) {
    const int handle = chip.attach();
    const auto line = hidtouart::cp2110::encodeUartConfig(hidtouart::cp2110::UartConfig{});
    EXPECT_EQ(chip.sendFeature(handle, line.data(), line.size()), static_cast<int>(line.size()));
    const std::uint8_t on[] = {0x41, 0x01};
    EXPECT_EQ(chip.sendFeature(handle, on, 2), 2);
    return handle;
}

// Polls until pred holds or about two seconds of real time have passed.
template <typename Pred> bool eventually(Pred pred) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace

struct FifoCase {
    const char* what;
    std::size_t capacity;
    std::vector<std::size_t> pushes; // sizes of counting pieces pushed in turn
    std::size_t popFirst;            // popped between the first and the other pushes
    std::size_t expectSize;
    std::uint64_t expectOverwritten;
};

class ByteFifoCases : public ::testing::TestWithParam<FifoCase> {};

// The FIFO hands out the newest capacity bytes in order, across the ring's end.
TEST_P(ByteFifoCases, KeepsTheNewestBytesInOrder) {
    const FifoCase& c = GetParam();
    ByteFifo fifo(c.capacity);
    std::vector<std::uint8_t> sent;
    std::vector<std::uint8_t> got;
    std::size_t next = 0;
    const auto all = counting(4096);
    for (std::size_t i = 0; i < c.pushes.size(); ++i) {
        const std::span<const std::uint8_t> piece(all.data() + next, c.pushes[i]);
        fifo.push(piece);
        sent.insert(sent.end(), piece.begin(), piece.end());
        next += c.pushes[i];
        if (i == 0) {
            std::vector<std::uint8_t> out(c.popFirst);
            out.resize(fifo.pop(out.data(), out.size()));
            got.insert(got.end(), out.begin(), out.end());
        }
    }
    EXPECT_EQ(fifo.size(), c.expectSize);
    EXPECT_EQ(fifo.overwritten(), c.expectOverwritten);
    std::vector<std::uint8_t> rest(fifo.size() + 10);
    rest.resize(fifo.pop(rest.data(), rest.size()));
    EXPECT_EQ(fifo.size(), 0u);
    // What came out is what went in, less the oldest bytes that gave way.
    std::vector<std::uint8_t> expected(got);
    expected.insert(expected.end(), sent.end() - static_cast<std::ptrdiff_t>(rest.size()),
                    sent.end());
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.size() + c.expectOverwritten, sent.size());
}

INSTANTIATE_TEST_SUITE_P(
    Drain, ByteFifoCases,
    ::testing::Values(FifoCase{"fits", 64, {10, 20}, 0, 30, 0},
                      FifoCase{"wrapsAroundAfterAPop", 64, {50, 40}, 45, 45, 0},
                      FifoCase{"overflowDropsTheOldest", 64, {50, 40}, 0, 64, 26},
                      FifoCase{"onePushLargerThanTheRing", 16, {5, 40}, 0, 16, 29}),
    [](const ::testing::TestParamInfo<FifoCase>& p) { return p.param.what; });

// One open node of the chip, a silent meter, and the bytes it gets put on the line.
class ChipInput : public SimFixture {
protected:
    ChipInput() {
        EXPECT_TRUE(bus.setSource("SIM0001", "none"));
        chip = bus.bridge("SIM0001");
        handle = openNode(*chip);
    }
    ~ChipInput() override { chip->detach(handle); }

    // Sends n bytes, lets ms of line time pass, and reads every report queued.
    std::vector<std::vector<std::uint8_t>> sendAndRead(const std::vector<std::uint8_t>& sent,
                                                       std::uint64_t ms) {
        chip->feed(sent.data(), sent.size());
        advanceMs(ms);
        queuedBeforeRead = chip->queuedReports();
        std::vector<std::vector<std::uint8_t>> reports;
        std::uint8_t report[64];
        while (int n = chip->readReport(handle, report, sizeof report, 0)) {
            reports.emplace_back(report, report + n);
        }
        return reports;
    }
    static std::vector<std::uint8_t> dataOf(const std::vector<std::vector<std::uint8_t>>& r) {
        std::vector<std::uint8_t> out;
        for (const auto& report : r) {
            out.insert(out.end(), report.begin() + 1, report.end());
        }
        return out;
    }

    std::shared_ptr<Cp2110Emulator> chip;
    int handle = 0;
    std::size_t queuedBeforeRead = 0;
};

// At 9600 baud a byte takes 1.04 ms and the chip reports about every millisecond:
// one byte per report, now and then two, never the dozens a slower chip would pack.
TEST_F(ChipInput, ReportsCarryTheOneOrTwoBytesOfAMillisecond) {
    const auto sent = counting(40);
    const auto reports = sendAndRead(sent, 60);
    for (const auto& r : reports) {
        ASSERT_GE(r.size(), 2u);
        EXPECT_LE(r[0], 2);
        EXPECT_EQ(r[0], r.size() - 1);
    }
    EXPECT_EQ(dataOf(reports), sent);
    EXPECT_GE(reports.size(), 20u);
}

// The host keeps 64 reports per open device; later ones are dropped, the first kept.
TEST_F(ChipInput, AFullHostQueueDropsTheNewReports) {
    const auto sent = counting(200);
    const auto got = dataOf(sendAndRead(sent, 300));
    EXPECT_EQ(queuedBeforeRead, Cp2110Emulator::queueLimit);
    ASSERT_LT(got.size(), sent.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.begin())) << "the oldest stay";
    EXPECT_EQ(chip->droppedReports(), 200u - got.size());
}

using LibraryDrain = SimFixture;

// Ten seconds of a line busy without pause (9600 bytes, 9600 reports) while nobody
// calls read: the drain keeps the host queue from filling, and one read afterwards
// gets every byte in order.
TEST_F(LibraryDrain, AHeldReaderLosesNothing) {
    ASSERT_TRUE(bus.setSource("SIM0001", "none"));
    const auto chip = bus.bridge("SIM0001");
    void* handle = openFirst();
    const auto sent = counting(9600);
    chip->feed(sent.data(), sent.size());
    for (int step = 0; step < 10000 / 20; ++step) {
        advanceMs(20); // about 20 reports: the drain must take them before the next step
        ASSERT_TRUE(eventually([&] { return chip->queuedReports() == 0; }))
            << "nothing drains the host queue (step " << step << ")";
    }
    advanceMs(100);
    EXPECT_EQ(chip->droppedReports(), 0u);
    const auto got = readAll(handle);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "every byte once, in order";
    library.close(handle);
}

// Closing joins the drain thread; so does unloading with a device left open.
TEST_F(LibraryDrain, CloseStopsTheDrainThread) {
    const auto drains = [] { return threadsNamed(hidtouart::Cp2110Device::drainThreadName); };
    const int before = drains();
    void* handle = openFirst();
    EXPECT_EQ(drains(), before + 1);
    EXPECT_EQ(library.close(handle), HID_UART_SUCCESS);
    EXPECT_EQ(drains(), before);
    handle = openFirst();
    {
        hidtouart::SimBus other;
        hidtouart::HidUartLibrary second(std::make_unique<hidtouart::EmulatorTransport>(&other));
        void* left = nullptr;
        ASSERT_EQ(second.open(&left, 0, 0, 0), HID_UART_SUCCESS);
        EXPECT_EQ(drains(), before + 2);
    } // the library goes with the device still open
    EXPECT_EQ(drains(), before + 1);
    library.close(handle);
    EXPECT_EQ(drains(), before);
}

// A bridge pulled while bytes wait in the FIFO: those bytes are still handed out,
// then the read error.
TEST_F(LibraryDrain, BytesDrainedBeforeAnUnplugAreStillRead) {
    ASSERT_TRUE(bus.setSource("SIM0001", "none"));
    const auto chip = bus.bridge("SIM0001");
    void* handle = openFirst();
    const auto sent = counting(30);
    chip->feed(sent.data(), sent.size());
    advanceMs(50);
    ASSERT_TRUE(eventually([&] { return chip->queuedReports() == 0; }));
    ASSERT_TRUE(bus.pull("SIM0001"));
    std::uint8_t buffer[2048];
    std::uint32_t n = 0;
    EXPECT_EQ(library.read(handle, buffer, sizeof buffer, &n), HID_UART_READ_TIMED_OUT);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + n), sent);
    EXPECT_EQ(library.read(handle, buffer, sizeof buffer, &n), HID_UART_READ_ERROR);
    EXPECT_EQ(n, 0u);
    library.close(handle);
}

// Bytes carry the time they came off the bridge, not the time somebody read them: a
// reader held for a while still learns when each byte arrived.
TEST_F(LibraryDrain, BytesCarryTheTimeTheyCameNotTheTimeTheyWereRead) {
    ASSERT_TRUE(bus.setSource("SIM0001", "none"));
    const auto chip = bus.bridge("SIM0001");
    void* handle = openFirst();
    const auto wallMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    std::vector<std::pair<std::int64_t, std::int64_t>> windows; // each piece: came between
    std::vector<std::uint8_t> sent;
    for (int piece = 0; piece < 3; ++piece) {
        const std::int64_t before = wallMs();
        const auto bytes = counting(20);
        chip->feed(bytes.data(), bytes.size());
        advanceMs(30);
        ASSERT_TRUE(eventually([&] { return chip->queuedReports() == 0; }));
        windows.emplace_back(before, wallMs());
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::vector<std::uint8_t> buffer(2048);
    std::vector<std::int64_t> times(2048);
    std::uint32_t n = 0;
    library.read(handle, buffer.data(), 2048, &n, times.data());
    ASSERT_EQ(n, sent.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto [from, to] = windows[i / 20];
        EXPECT_GE(times[i], from) << "byte " << i;
        EXPECT_LE(times[i], to + ByteFifo::stampSpanMs) << "byte " << i;
    }
    library.close(handle);
}

TEST(ByteFifoTimes, EachByteKeepsItsStampAcrossPopsAndOverwrites) {
    ByteFifo fifo(8);
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    fifo.push(std::span(bytes, 3), 1000);
    fifo.push(std::span(bytes, 2), 1003); // within the span: one stamp, the later one
    fifo.push(std::span(bytes, 4), 2000); // overwrites the oldest byte
    std::uint8_t out[8];
    std::int64_t times[8];
    ASSERT_EQ(fifo.pop(out, 2, times), 2u);
    EXPECT_EQ(times[0], 1003);
    EXPECT_EQ(times[1], 1003);
    ASSERT_EQ(fifo.pop(out, 8, times), 6u);
    const std::int64_t rest[] = {1003, 1003, 2000, 2000, 2000, 2000};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(times[i], rest[i]) << i;
    }
}
