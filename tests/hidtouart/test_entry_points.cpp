/*
 * Tests the HID-to-UART library's entry points against a simulated bus of bridges, through the
 * fixture's bus, library and advanceMs. Simulated time, moved only by advanceMs, drives both the
 * meter's output and read time-outs; the write test alone switches the clock to real time. Each
 * test opens a bridge with openFirst or library.open, acts on it, and closes it again. Sources,
 * faults and pulls are set on the bus or on a bridge fetched by serial, and the bridge's own
 * counters check what the library reported. A last test, without the simulation, checks how an
 * open failure is classified from a node's file permissions.
 */
#include "SimFixture.h"

#include "FrameAssembler.h"
#include "HidapiTransport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using hidtouart::Cp2110Emulator;

namespace {

// Copies the NUL-terminated buffer into a std::string so EXPECT_EQ compares the text rather than
// two pointers.
std::string text(const char* buffer) { return std::string(buffer); }

} // namespace

using EntryPoints = SimFixture;

// With VID and PID both 0 the count takes the fixture's SIM0001 plus B1 and A7, giving 3, while
// OTHER, added with vendor 0x0483, is only found when 0x0483/0x1234 is asked for explicitly.
TEST_F(EntryPoints, DevicesAreCountedAndDescribedByIndex) {
    bus.addBridge("B1");
    bus.addBridge("A7", 0xEAB0); // a CP2114 is listed too
    bus.addBridge("OTHER", 0x1234, 0x0483); // an unrelated HID device never is

    std::uint32_t count = 0;
    ASSERT_EQ(library.getNumDevices(&count, 0, 0), HID_UART_SUCCESS);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(library.getNumDevices(&count, 0x10C4, 0xEAB0), HID_UART_SUCCESS);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(library.getNumDevices(&count, 0x0483, 0x1234), HID_UART_SUCCESS);
    EXPECT_EQ(count, 1u) << "an explicit VID/PID reaches exactly that device";

    std::vector<std::string> serials;
    char buffer[HID_UART_DEVICE_STRLEN];
    // Indexes follow the 0/0 enumeration: the fixture's SIM0001 first, then bridges in the order
    // they were added, each giving its vendor as four hex digits.
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(library.getString(i, 0, 0, buffer, HID_UART_GET_SERIAL_STR), HID_UART_SUCCESS);
        serials.push_back(text(buffer));
        ASSERT_EQ(library.getString(i, 0, 0, buffer, HID_UART_GET_PATH_STR), HID_UART_SUCCESS);
        EXPECT_EQ(text(buffer), bus.pathOf(serials.back()));
        ASSERT_EQ(library.getString(i, 0, 0, buffer, HID_UART_GET_VID_STR), HID_UART_SUCCESS);
        EXPECT_EQ(text(buffer), "10C4");
    }
    EXPECT_EQ(serials, (std::vector<std::string>{"SIM0001", "B1", "A7"}));

    // Index 3 is one past the three listed devices; option codes 0 and 7 are refused as invalid
    // parameters, as is a null count pointer.
    EXPECT_EQ(library.getString(3, 0, 0, buffer, HID_UART_GET_SERIAL_STR),
              HID_UART_DEVICE_NOT_FOUND);
    EXPECT_EQ(library.getString(0, 0, 0, buffer, 0), HID_UART_INVALID_PARAMETER);
    EXPECT_EQ(library.getString(0, 0, 0, buffer, 7), HID_UART_INVALID_PARAMETER);
    EXPECT_EQ(library.getNumDevices(nullptr, 0, 0), HID_UART_INVALID_PARAMETER);
}

TEST_F(EntryPoints, OpenedDeviceTellsItsStringsAndPart) {
    void* handle = openFirst();
    std::int32_t opened = 0;
    EXPECT_EQ(library.isOpened(handle, &opened), HID_UART_SUCCESS);
    EXPECT_EQ(opened, 1);

    char buffer[HID_UART_DEVICE_STRLEN];
    ASSERT_EQ(library.getOpenedString(handle, buffer, HID_UART_GET_SERIAL_STR), HID_UART_SUCCESS);
    EXPECT_EQ(text(buffer), "SIM0001");
    ASSERT_EQ(library.getOpenedString(handle, buffer, HID_UART_GET_PATH_STR), HID_UART_SUCCESS);
    EXPECT_EQ(text(buffer), bus.pathOf("SIM0001"));
    ASSERT_EQ(library.getOpenedString(handle, buffer, HID_UART_GET_PID_STR), HID_UART_SUCCESS);
    EXPECT_EQ(text(buffer), "EA80");

    std::uint8_t part = 0, version = 0;
    // Part 0x0A is what the emulated bridge reports; the version byte is not checked.
    ASSERT_EQ(library.getPartNumber(handle, &part, &version), HID_UART_SUCCESS);
    EXPECT_EQ(part, 0x0A);

    library.close(handle);
    // After close the handle is stale, so isOpened rejects it as an invalid device object rather
    // than writing 0, the same answer as for null.
    EXPECT_EQ(library.isOpened(handle, &opened), HID_UART_INVALID_DEVICE_OBJECT);
    EXPECT_EQ(library.isOpened(nullptr, &opened), HID_UART_INVALID_DEVICE_OBJECT);
}

// One line setting for UartConfigCases; accepted says whether setUartConfig must succeed and read
// back field for field, or be refused and leave the line unchanged.
struct LineCase {
    std::uint32_t baud;
    std::uint8_t dataBits;
    std::uint8_t parity;
    std::uint8_t stopBits;
    std::uint8_t flow;
    bool accepted;
};

class UartConfigCases : public SimFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(UartConfigCases, ConfigurationIsSetAndReadBackOrRefused) {
    const LineCase c = GetParam();
    void* handle = openFirst();
    const int status = library.setUartConfig(handle, c.baud, c.dataBits, c.parity, c.stopBits,
                                             c.flow);
    std::uint32_t baud = 0;
    // Each field starts at 9 so a getUartConfig that skipped writing a field would show up in the
    // accepted cases.
    std::uint8_t dataBits = 9, parity = 9, stopBits = 9, flow = 9;
    ASSERT_EQ(library.getUartConfig(handle, &baud, &dataBits, &parity, &stopBits, &flow),
              HID_UART_SUCCESS);
    if (c.accepted) {
        EXPECT_EQ(status, HID_UART_SUCCESS);
        EXPECT_EQ(baud, c.baud);
        EXPECT_EQ(dataBits, c.dataBits);
        EXPECT_EQ(parity, c.parity);
        EXPECT_EQ(stopBits, c.stopBits);
        EXPECT_EQ(flow, c.flow);
    } else {
        EXPECT_NE(status, HID_UART_SUCCESS);
        // A refused call must leave the settings from open in place: 9600 baud and eight data
        // bits.
        EXPECT_EQ(baud, 9600u) << "a refused setting leaves the line as it was";
        EXPECT_EQ(dataBits, HID_UART_EIGHT_DATA_BITS);
    }
    library.close(handle);
}

// The rates of the link's rate list that the chip can run, every code of the other
// settings, and what the chip refuses.
INSTANTIATE_TEST_SUITE_P(
    Lines, UartConfigCases,
    ::testing::Values(LineCase{300, 3, 0, 0, 0, true}, LineCase{600, 3, 0, 0, 0, true},
                      LineCase{1200, 3, 0, 0, 0, true}, LineCase{2400, 3, 0, 0, 0, true},
                      LineCase{4800, 3, 0, 0, 0, true}, LineCase{9600, 3, 0, 0, 0, true},
                      LineCase{14400, 3, 0, 0, 0, true}, LineCase{19200, 3, 0, 0, 0, true},
                      LineCase{38400, 3, 0, 0, 0, true}, LineCase{56000, 3, 0, 0, 0, true},
                      LineCase{57600, 3, 0, 0, 0, true}, LineCase{115200, 3, 0, 0, 0, true},
                      LineCase{128000, 3, 0, 0, 0, true}, LineCase{256000, 3, 0, 0, 0, true},
                      LineCase{9600, 0, 0, 0, 0, true}, LineCase{9600, 1, 1, 1, 0, true},
                      LineCase{9600, 2, 2, 1, 1, true}, LineCase{9600, 3, 3, 0, 0, true},
                      LineCase{9600, 3, 4, 0, 0, true},
                      // 110 baud is below the chip's range; codes past the last one
                      LineCase{110, 3, 0, 0, 0, false}, LineCase{9600, 4, 0, 0, 0, false},
                      LineCase{9600, 3, 5, 0, 0, false}, LineCase{9600, 3, 0, 2, 0, false},
                      LineCase{9600, 3, 0, 0, 2, false}));

// The pin configuration is written to the emulated chip as a raw feature report on its own
// attached node and only then read through the library, so the library's decoding is checked
// against encodePinConfig rather than against its own setter.
TEST_F(EntryPoints, PinConfigurationGivesThirteenModesAndTheFiveValues) {
    const auto chip = bus.bridge("SIM0001");
    hidtouart::cp2110::PinConfig pins;
    for (std::size_t i = 0; i < pins.modes.size(); ++i) {
        // Modes cycle 0, 1, 2, 3 so neighbouring pins differ and a decode shifted by one pin fails
        // the memcmp.
        pins.modes[i] = static_cast<std::uint8_t>(i % 4);
    }
    pins.suspendLatch = 0x1234;
    pins.suspendMode = 0x8001; // bit 15: the suspend values are used
    pins.rs485Level = 1;
    pins.clockDivider = 7;
    const int node = chip->attach();
    const auto report = hidtouart::cp2110::encodePinConfig(pins);
    ASSERT_EQ(chip->sendFeature(node, report.data(), report.size()),
              static_cast<int>(report.size()));
    chip->detach(node);

    void* handle = openFirst();
    std::uint8_t modes[13] = {};
    std::int32_t useSuspend = -1;
    std::uint16_t suspendValue = 0, suspendMode = 0;
    std::uint8_t rs485 = 0, clockDivider = 0;
    ASSERT_EQ(library.getPinConfig(handle, modes, &useSuspend, &suspendValue, &suspendMode,
                                   &rs485, &clockDivider),
              HID_UART_SUCCESS);
    EXPECT_EQ(std::memcmp(modes, pins.modes.data(), 13), 0);
    EXPECT_EQ(useSuspend, 1);
    EXPECT_EQ(suspendValue, 0x1234);
    // Bit 15 is checked through useSuspend; only the low 15 bits of suspendMode are compared, so
    // whether bit 15 remains in suspendMode is left open.
    EXPECT_EQ(suspendMode & 0x7FFF, 0x0001);
    EXPECT_EQ(rs485, 1);
    EXPECT_EQ(clockDivider, 7);
    // A null modes array is refused rather than skipped.
    EXPECT_EQ(library.getPinConfig(handle, nullptr, &useSuspend, &suspendValue, &suspendMode,
                                   &rs485, &clockDivider),
              HID_UART_INVALID_PARAMETER);

    // readLatch only has to succeed; the latch value is not compared.
    std::uint16_t latch = 0xFFFF;
    EXPECT_EQ(library.readLatch(handle, &latch), HID_UART_SUCCESS);
    library.close(handle);
}

TEST_F(EntryPoints, ReadGivesSuccessOnlyForTheFullCountAndKeepsTheSurplus) {
    void* handle = openFirst();
    // A read time-out of 0 makes a short read return at once with whatever is buffered.
    ASSERT_EQ(library.setTimeouts(handle, 0, 500), HID_UART_SUCCESS);
    ASSERT_TRUE(bus.setSource("SIM0001", "none")); // only our bytes on the line
    const auto chip = bus.bridge("SIM0001");

    std::uint8_t buffer[64];
    std::uint32_t n = 99;
    // Nothing queued: at once, 0x12 with 0 bytes.
    EXPECT_EQ(library.read(handle, buffer, 17, &n), HID_UART_READ_TIMED_OUT);
    EXPECT_EQ(n, 0u);

    std::vector<std::uint8_t> sent(40);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i] = static_cast<std::uint8_t>(i + 1);
    }
    chip->feed(sent.data(), sent.size());
    advanceMs(100); // 40 bytes at 9600 baud take about 42 ms

    // Ask for 5: success with exactly 5; the rest of the report waits for the next read.
    ASSERT_EQ(library.read(handle, buffer, 5, &n), HID_UART_SUCCESS);
    ASSERT_EQ(n, 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 5),
              std::vector<std::uint8_t>(sent.begin(), sent.begin() + 5));
    // Ask for more than there is: 0x12 with the 35 left.
    ASSERT_EQ(library.read(handle, buffer, 64, &n), HID_UART_READ_TIMED_OUT);
    ASSERT_EQ(n, 35u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 35),
              std::vector<std::uint8_t>(sent.begin() + 5, sent.end()));

    // A length of 0 and one past HID_UART_MAX_READ_SIZE are both refused as invalid request
    // lengths.
    EXPECT_EQ(library.read(handle, buffer, 0, &n), HID_UART_INVALID_REQUEST_LENGTH);
    EXPECT_EQ(library.read(handle, buffer, HID_UART_MAX_READ_SIZE + 1, &n),
              HID_UART_INVALID_REQUEST_LENGTH);
    library.close(handle);
}

// 3600 * 1000 / 70 gives 51428 polls, about 3600 s of simulated time, so at two frames a second
// close to 7200 frames are expected.
TEST_F(EntryPoints, AnHourOfMeterOutputArrivesWholeInOrder) {
    void* handle = openFirst();
    const auto chip = bus.bridge("SIM0001");
    FrameAssembler assembler;
    std::uint64_t frames = 0;
    std::uint64_t bytes = 0;
    // The reader's rhythm: one read of up to 2048 bytes every 70 ms of meter time.
    for (int poll = 0; poll < 3600 * 1000 / 70; ++poll) {
        advanceMs(70);
        std::uint8_t buffer[2048];
        std::uint32_t n = 0;
        const int status = library.read(handle, buffer, sizeof buffer, &n);
        // A poll that gets fewer than 2048 bytes times out, which is the normal outcome here, so
        // both codes count as a good read.
        ASSERT_TRUE(status == HID_UART_SUCCESS || status == HID_UART_READ_TIMED_OUT);
        bytes += n;
        assembler.append(buffer, n);
        FramePayload payload;
        while (assembler.takeOldest(&payload)) {
            ++frames;
        }
    }
    // Every byte that completed on the line was read (but what is still gathering into
    // the chip's next report), and it formed only whole frames.
    EXPECT_LE(bytes, chip->bytesReceived());
    // Up to 63 bytes may still be gathering in the chip's next report and not yet be readable.
    EXPECT_LT(chip->bytesReceived() - bytes, 64u);
    EXPECT_EQ(chip->droppedReports(), 0u);
    EXPECT_NEAR(static_cast<double>(frames), 7200.0, 40.0) << "about two frames per second";
    // Every frame is 17 bytes, so the byte count divided by 17 equals the frames taken and the
    // remainder is what the assembler still holds.
    EXPECT_EQ(bytes / 17, frames) << "nothing lost, nothing doubled";
    EXPECT_EQ(assembler.size(), bytes % 17);
    library.close(handle);
}

// After reconfiguring to 19200 the bytes fed must not arrive as sent; no particular corruption
// pattern is required.
TEST_F(EntryPoints, ALineConfiguredOtherwiseReceivesGarbledBytes) {
    void* handle = openFirst();
    ASSERT_EQ(library.setUartConfig(handle, 19200, 3, 0, 0, 0), HID_UART_SUCCESS);
    ASSERT_TRUE(bus.setSource("SIM0001", "none"));
    const std::vector<std::uint8_t> sent{0x00, 0x0D, 0x12, 0x34, 0x0D, 0x0A};
    bus.bridge("SIM0001")->feed(sent.data(), sent.size());
    advanceMs(100);
    const auto got = readAll(handle);
    EXPECT_NE(got, sent);
    library.close(handle);
}

TEST_F(EntryPoints, ABridgePulledOutMidStreamFailsTheReadAndCloseStillReleasesIt) {
    void* handle = openFirst();
    // Two seconds of meter output are read first so the stream is known to be live before the
    // bridge is pulled.
    advanceMs(2000);
    EXPECT_FALSE(readAll(handle).empty());
    ASSERT_TRUE(bus.pull("SIM0001"));
    std::uint8_t buffer[64];
    std::uint32_t n = 99;
    // After the pull a read fails with a read error and sets n to 0 rather than leaving 99.
    EXPECT_EQ(library.read(handle, buffer, 64, &n), HID_UART_READ_ERROR);
    EXPECT_EQ(n, 0u);
    char strings[HID_UART_DEVICE_STRLEN];
    // What was read at open stays readable; the device itself is gone.
    EXPECT_EQ(library.getOpenedString(handle, strings, HID_UART_GET_SERIAL_STR),
              HID_UART_SUCCESS);
    library.close(handle);
    // Close still frees the handle, and with the only bridge pulled enumeration finds none.
    EXPECT_EQ(library.openHandles(), 0u);
    std::uint32_t count = 9;
    library.getNumDevices(&count, 0, 0);
    EXPECT_EQ(count, 0u);
}

// Each fault is cleared before the next step so one hook never fails a later step.
TEST_F(EntryPoints, TheFailureHooksFailTheStepTheyName) {
    const auto chip = bus.bridge("SIM0001");
    void* handle = nullptr;
    chip->setFault(hidtouart::SimFault::Open, true);
    const int refused = library.open(&handle, 0, 0, 0);
    EXPECT_NE(refused, HID_UART_SUCCESS);
    // A plain open fault must not be reported as an access error; only the AccessDenied hook maps
    // to HID_UART_DEVICE_ACCESS_ERROR, and the handle stays null in both cases.
    EXPECT_NE(refused, HID_UART_DEVICE_ACCESS_ERROR) << "only a permission is an access error";
    EXPECT_EQ(handle, nullptr);
    chip->clearFaults();

    chip->setFault(hidtouart::SimFault::AccessDenied, true);
    EXPECT_EQ(library.open(&handle, 0, 0, 0), HID_UART_DEVICE_ACCESS_ERROR);
    EXPECT_EQ(handle, nullptr);
    chip->clearFaults();

    chip->setFault(hidtouart::SimFault::Strings, true);
    char buffer[HID_UART_DEVICE_STRLEN];
    EXPECT_NE(library.getString(0, 0, 0, buffer, HID_UART_GET_SERIAL_STR), HID_UART_SUCCESS);
    chip->clearFaults();

    handle = openFirst();
    chip->setFault(hidtouart::SimFault::ConfigReadback, true);
    std::uint32_t baud = 0;
    std::uint8_t d, p, s, f;
    // A readback fault still lets getUartConfig succeed but makes it report something other than
    // the 9600 set at open.
    ASSERT_EQ(library.getUartConfig(handle, &baud, &d, &p, &s, &f), HID_UART_SUCCESS);
    EXPECT_NE(baud, 9600u);
    chip->setFault(hidtouart::SimFault::Read, true);
    std::uint32_t n = 0;
    EXPECT_EQ(library.read(handle, reinterpret_cast<std::uint8_t*>(buffer), 17, &n),
              HID_UART_READ_ERROR);
    chip->clearFaults();
    library.close(handle);
}

TEST_F(EntryPoints, WriteSendsTheBytesToTheLineAndATimeOutIsWaitedOnTheRealClock) {
    // The real clock is used so the 60 ms read time-out is measured by steady_clock; with source
    // "none" nothing arrives to end the read early.
    bus.clock().setManual(false);
    ASSERT_TRUE(bus.setSource("SIM0001", "none"));
    void* handle = openFirst();
    std::uint8_t command[70] = {1, 2, 3};
    std::uint32_t written = 0;
    ASSERT_EQ(library.write(handle, command, sizeof command, &written), HID_UART_SUCCESS);
    // All 70 bytes are reported written and the bridge counts 70 sent toward the meter.
    EXPECT_EQ(written, 70u);
    EXPECT_EQ(bus.bridge("SIM0001")->bytesSentToMeter(), 70u);

    ASSERT_EQ(library.setTimeouts(handle, 60, 500), HID_UART_SUCCESS);
    std::uint8_t buffer[17];
    std::uint32_t n = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(library.read(handle, buffer, 17, &n), HID_UART_READ_TIMED_OUT);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(n, 0u);
    // 50 ms rather than 60 leaves slack for timer granularity.
    EXPECT_GE(waited, std::chrono::milliseconds(50)) << "the read waited for its time-out";
    library.close(handle);
}

// hidapi only says that an open failed; the node's permissions tell a missing udev
// rule apart from a bridge that is gone or busy.
TEST(HidapiOpenFailure, OnlyAMissingPermissionIsAnAccessDenial) {
    using hidtouart::OpenFailure;
    // An ordinary file in the test temp directory is used as the node path whose permissions
    // openFailureOf inspects.
    const std::string path = ::testing::TempDir() + "/hidraw-permission";
    {
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    // A path that does not exist counts as Other, not as an access denial.
    EXPECT_EQ(hidtouart::openFailureOf("/nonexistent/hidraw9"), OpenFailure::Other);
    EXPECT_EQ(hidtouart::openFailureOf(path), OpenFailure::Other) << "readable and writable";
    // Mode 0 removes all permissions; root ignores them, so the file is removed before skipping,
    // as GTEST_SKIP returns from the test.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    if (geteuid() == 0) {
        std::remove(path.c_str());
        GTEST_SKIP() << "root may open any node";
    }
    EXPECT_EQ(hidtouart::openFailureOf(path), OpenFailure::AccessDenied);
    std::remove(path.c_str());
}
