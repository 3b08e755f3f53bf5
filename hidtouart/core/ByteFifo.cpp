/*
 * Holds received bytes in a fixed ring, with a deque of runs that each pair a byte count with one
 * time stamp. push makes room by moving the head past the oldest bytes and trimming the runs by
 * the same count, then extends the newest run or opens one, and copies with wrap-around. pop reads
 * the stamps from the runs before trimming them, so the runs' counts always add up to size().
 */
#include "ByteFifo.h"

#include <algorithm>
#include <cstring>

namespace hidtouart {

// A capacity of zero becomes one, so the modulo by cap never divides by zero.
ByteFifo::ByteFifo(std::size_t capacity) : m_ring(std::max<std::size_t>(capacity, 1)) {}

void ByteFifo::dropRuns(std::size_t bytes) {
    while (bytes > 0 && !m_runs.empty()) {
        Run& run = m_runs.front();
        const std::size_t n = std::min(bytes, run.count);
        run.count -= n;
        bytes -= n;
        if (run.count == 0) {
            m_runs.pop_front();
        }
    }
}

void ByteFifo::push(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs) {
    const std::size_t cap = m_ring.size();
    // Only the newest cap bytes can fit, e.g. with cap 4 a push of 6 bytes keeps the last 4 and
    // counts 2 as overwritten.
    if (bytes.size() > cap) {
        m_overwritten += bytes.size() - cap;
        bytes = bytes.subspan(bytes.size() - cap);
    }
    if (m_size + bytes.size() > cap) {
        const std::size_t drop = m_size + bytes.size() - cap;
        m_head = (m_head + drop) % cap;
        m_size -= drop;
        m_overwritten += drop;
        dropRuns(drop);
    }
    if (bytes.empty()) {
        return;
    }
    // A byte joins the newest run only if it came no earlier than the run's first stamp and less
    // than stampSpanMs after it.
    if (!m_runs.empty() && arrivalMs >= m_runs.back().firstMs &&
        arrivalMs - m_runs.back().firstMs < stampSpanMs) {
        m_runs.back().count += bytes.size();
        m_runs.back().lastMs = std::max(m_runs.back().lastMs, arrivalMs);
    } else {
        m_runs.push_back({bytes.size(), arrivalMs, arrivalMs});
    }
    std::size_t tail = (m_head + m_size) % cap;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = std::min(bytes.size() - done, cap - tail);
        std::memcpy(m_ring.data() + tail, bytes.data() + done, n);
        done += n;
        tail = (tail + n) % cap;
    }
    m_size += bytes.size();
}

std::size_t ByteFifo::pop(std::uint8_t* out, std::size_t count, std::int64_t* times) {
    const std::size_t cap = m_ring.size();
    const std::size_t total = std::min(count, m_size);
    if (times) {
        std::size_t stamped = 0;
        // Stamps are copied out before dropRuns discards the runs that held them.
        for (auto run = m_runs.begin(); stamped < total && run != m_runs.end(); ++run) {
            const std::size_t n = std::min(total - stamped, run->count);
            std::fill_n(times + stamped, n, run->lastMs);
            stamped += n;
        }
    }
    dropRuns(total);
    std::size_t done = 0;
    while (done < total) {
        const std::size_t n = std::min(total - done, cap - m_head);
        std::memcpy(out + done, m_ring.data() + m_head, n);
        done += n;
        m_head = (m_head + n) % cap;
    }
    m_size -= total;
    return total;
}

void ByteFifo::clear() {
    m_head = 0;
    m_size = 0;
    m_runs.clear();
}

} // namespace hidtouart
