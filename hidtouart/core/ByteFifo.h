#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace hidtouart {

// A bounded first-in first-out store of received UART bytes with the time each came.
// Past the capacity the oldest bytes give way: a reader that fell that far behind wants
// the newest data. Bytes that come within a few milliseconds share one time stamp, the
// latest of them (a byte is never stamped before it came). Not thread-safe: the owner
// locks.
class ByteFifo {
public:
    explicit ByteFifo(std::size_t capacity);

    // Bytes that came at arrivalMs (milliseconds since the epoch).
    void push(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs = 0);
    // Moves up to count bytes into out, and their arrival times into times when given;
    // the number moved.
    std::size_t pop(std::uint8_t* out, std::size_t count, std::int64_t* times = nullptr);
    void clear();

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_ring.size(); }
    // Bytes that gave way to newer ones since creation.
    std::uint64_t overwritten() const { return m_overwritten; }

    // Bytes coming within this many milliseconds of a run's first share its stamp.
    static constexpr std::int64_t stampSpanMs = 8;

private:
    struct Run {
        std::size_t count;
        std::int64_t firstMs;
        std::int64_t lastMs; // the stamp of every byte of the run
    };
    void dropRuns(std::size_t bytes);

    std::deque<Run> m_runs; // the bytes' arrival times, oldest first
    std::vector<std::uint8_t> m_ring;
    std::size_t m_head = 0; // the oldest byte
    std::size_t m_size = 0;
    std::uint64_t m_overwritten = 0;
};

} // namespace hidtouart
