#pragma once

#include "FrameAssembler.h"
#include "MeterDecoder.h"

#include <cstdint>

// The received-bytes path: chunks from the two links and the sampling tick go
// through one assembler into the decoder. GUI thread only.
class MeterStream {
public:
    explicit MeterStream(MeterDecoder* decoder,
                         std::size_t capacity = FrameAssembler::defaultCapacity);

    // One USB chunk. Without sampling, every complete frame waiting is decoded, oldest
    // first, so a backlog left by a stall is worked off at once and no reading is
    // shown or recorded late. With sampling on only the ticks decode; older complete
    // frames are dropped as newer ones arrive, so a tick never shows a stale reading.
    // arrivalMs, when given, holds each byte's arrival time (ms since the epoch, UTC): a
    // frame is recorded under the time its last byte came, not the time it is decoded.
    void usbChunk(const std::uint8_t* data, std::uint32_t count, bool sampling,
                  const std::int64_t* arrivalMs = nullptr);
    // One serial chunk: every complete frame waiting is decoded, oldest first.
    void serialChunk(const std::uint8_t* data, std::uint32_t count,
                     const std::int64_t* arrivalMs = nullptr);
    // Only appends the bytes, for a caller that takes the frames out itself.
    void append(const std::uint8_t* data, std::uint32_t count,
                const std::int64_t* arrivalMs = nullptr);
    // One sampling tick: decodes the newest complete frame, dropping older ones.
    bool samplingTick();
    // One assembly step; true when a frame was decoded.
    bool extractFrame();
    // Assembly steps until no complete frame is left; the number of frames decoded.
    int extractAllFrames();

    const FrameAssembler& assembler() const { return m_assembler; }
    MeterDecoder& decoder() { return *m_decoder; }

private:
    MeterDecoder* m_decoder;
    FrameAssembler m_assembler;
};
