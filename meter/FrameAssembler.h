#pragma once

#include "FrameDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Finds the meter's 17-byte frames in a byte stream that arrives in chunks of any
// size and alignment. Frames are found at byte boundaries by fixed length: a header
// 0x00 0x0D whose bytes 15 and 16 are 0x0D 0x0A is a frame. Bytes before a header
// are dropped up to the next possible header only, so garbage never costs a good
// frame behind it, and a payload holding 0x0D 0x0A decodes.
//
// The buffer is bounded: past the capacity the oldest bytes are dropped and the
// search resynchronises on the next header.
//
// Each byte may carry its arrival time (ms since the epoch, UTC; 0 when not known); a
// frame's time is that of its last byte.
class FrameAssembler {
public:
    static constexpr std::size_t defaultCapacity = 64 * 1024;

    explicit FrameAssembler(std::size_t capacity = defaultCapacity);

    // arrivalMs, when given, holds one time per byte.
    void append(const std::uint8_t* data, std::size_t count,
                const std::int64_t* arrivalMs = nullptr);

    // One assembly step: takes out the oldest complete frame, if any, and the arrival
    // time of its last byte.
    bool takeOldest(FramePayload* payload, std::int64_t* arrivalMs = nullptr);

    // Takes out the newest complete frame and discards the older ones.
    bool takeNewest(FramePayload* payload, std::int64_t* arrivalMs = nullptr);

    // Discards every complete frame but the newest; what follows it stays.
    void dropStaleFrames();

    std::size_t size() const { return m_buffer.size() - m_head; }
    std::size_t capacity() const { return m_capacity; }
    // Bytes reserved by the buffer: stays within a small multiple of the capacity.
    std::size_t reservedBytes() const { return m_buffer.capacity(); }
    void clear();

private:
    enum class Scan { Frame, Incomplete, None };
    Scan scan(std::size_t* pos) const;
    void compact();

    std::vector<std::uint8_t> m_buffer;
    // Beside m_buffer, byte for byte; empty while no byte held carries a time (a file
    // read by decode), so such a stream costs no times at all.
    std::vector<std::int64_t> m_times;
    std::size_t m_head = 0;
    std::size_t m_capacity;
};
