/*
 * Tests how MeterStream moves incoming bytes through its assembler into the decoder, watching
 * decoded readings through RecordingHooks. The fixture chains hooks into decoder into stream, and
 * member order ensures each exists before the one that points to it. Backlogged chunks on both the
 * USB and serial paths must decode every complete frame, oldest first. Sampling mode (usbChunk
 * with true) only buffers, and samplingTick decodes the newest frame.
 */
#include "FrameBuilder.h"
#include "MeterStream.h"
#include "QtPrinters.h"
#include "RecordingHooks.h"

#include <gtest/gtest.h>

namespace {

struct StreamFixture : ::testing::Test {
    RecordingHooks hooks;
    // Members are built in declaration order, so hooks exists before decoder takes its address,
    // and decoder before stream.
    MeterDecoder decoder{u'.', &hooks};
    MeterStream stream{&decoder};

    // Numbered frames differ only in primary count, so the counts show which frames were decoded
    // and in what order.
    std::vector<int> recordedCounts() const {
        std::vector<int> out;
        for (const MeterReading& r : hooks.recorded) {
            out.push_back(r.primaryCount);
        }
        return out;
    }
};

// A backlog (three frames and the start of a fourth, as after a stall) is worked off
// by the one chunk that brings it, oldest first; the partial frame waits.
struct BacklogCase {
    const char* path;
    // A plain function pointer lets one test body drive either the USB or the serial entry point.
    void (*feed)(MeterStream&, const std::uint8_t*, std::uint32_t);
};

class ChunkBacklog : public StreamFixture, public ::testing::WithParamInterface<BacklogCase> {};

TEST_P(ChunkBacklog, OneChunkDecodesEveryCompleteFrameInOrder) {
    std::vector<std::uint8_t> bytes;
    for (int n = 1; n <= 4; ++n) {
        appendFrame(&bytes, numberedPayload(n));
    }
    // The cut spans three whole frames plus the first 5 bytes of the fourth.
    const std::uint32_t cut = 3 * frameSize + 5;
    GetParam().feed(stream, bytes.data(), cut);
    EXPECT_EQ(recordedCounts(), (std::vector<int>{1, 2, 3}));
    // Only the 5 bytes of the partial fourth frame remain buffered.
    EXPECT_EQ(stream.assembler().size(), 5U);
    GetParam().feed(stream, bytes.data() + cut, static_cast<std::uint32_t>(bytes.size() - cut));
    EXPECT_EQ(recordedCounts(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(stream.assembler().size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    MeterStream, ChunkBacklog,
    ::testing::Values(BacklogCase{"usb",
                                  [](MeterStream& s, const std::uint8_t* d, std::uint32_t n) {
                                      s.usbChunk(d, n, false);
                                  }},
                      BacklogCase{"serial",
                                  [](MeterStream& s, const std::uint8_t* d, std::uint32_t n) {
                                      s.serialChunk(d, n);
                                  }}),
    [](const ::testing::TestParamInfo<BacklogCase>& p) { return p.param.path; });

TEST_F(StreamFixture, AppendOnlyLeavesTheFramesToTheCaller) {
    std::vector<std::uint8_t> two = frameBytes(numberedPayload(1));
    appendFrame(&two, numberedPayload(2));
    // append only buffers, so nothing is recorded until extractFrame takes one frame.
    // extractAllFrames then takes the rest and returns how many it decoded.
    stream.append(two.data(), static_cast<std::uint32_t>(two.size()));
    EXPECT_TRUE(hooks.recorded.empty());
    EXPECT_TRUE(stream.extractFrame());
    EXPECT_EQ(recordedCounts(), std::vector<int>{1});
    EXPECT_EQ(stream.extractAllFrames(), 1);
    EXPECT_EQ(recordedCounts(), (std::vector<int>{1, 2}));
}

TEST_F(StreamFixture, SerialChunksCarryingTheNextFrameLoseNothing) {
    std::vector<std::uint8_t> bytes;
    for (int n = 1; n <= 4; ++n) {
        appendFrame(&bytes, numberedPayload(n));
    }
    // Each chunk ends two bytes into the next frame.
    const std::size_t cuts[] = {19, 36, 53, bytes.size()};
    std::size_t pos = 0;
    for (std::size_t cut : cuts) {
        stream.serialChunk(bytes.data() + pos, static_cast<std::uint32_t>(cut - pos));
        pos = cut;
    }
    EXPECT_EQ(recordedCounts(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(StreamFixture, SamplingTickTakesTheNewestFrame) {
    for (int n = 1; n <= 3; ++n) {
        const std::vector<std::uint8_t> f = frameBytes(numberedPayload(n));
        // With sampling on, chunks are buffered but not decoded, and only one frame's worth of
        // bytes is kept.
        stream.usbChunk(f.data(), static_cast<std::uint32_t>(f.size()), true);
    }
    EXPECT_TRUE(hooks.recorded.empty());
    EXPECT_EQ(stream.assembler().size(), static_cast<std::size_t>(frameSize));
    // The tick decodes only the newest frame and empties the buffer, so a second tick finds
    // nothing and returns false.
    EXPECT_TRUE(stream.samplingTick());
    EXPECT_EQ(recordedCounts(), std::vector<int>{3});
    EXPECT_EQ(stream.assembler().size(), 0U);
    EXPECT_FALSE(stream.samplingTick());
    // Sampling off again: the next chunk decodes its own frame, not a backlog.
    const std::vector<std::uint8_t> f = frameBytes(numberedPayload(4));
    stream.usbChunk(f.data(), static_cast<std::uint32_t>(f.size()), false);
    EXPECT_EQ(recordedCounts(), (std::vector<int>{3, 4}));
}

TEST_F(StreamFixture, HoursOfSamplingKeepTheBufferSmall) {
    const std::vector<std::uint8_t> f = frameBytes(numberedPayload(5));
    for (int i = 0; i < 100000; ++i) {
        // Each frame arrives in two pieces of 10 and 7 bytes. Over 200000 chunks the buffer must
        // never exceed two frames, and one tick still yields one reading.
        stream.usbChunk(f.data(), 10, true);
        stream.usbChunk(f.data() + 10, 7, true);
        EXPECT_LE(stream.assembler().size(), 2U * frameSize);
    }
    EXPECT_TRUE(stream.samplingTick());
    EXPECT_EQ(hooks.recorded.size(), 1U);
}

} // namespace
