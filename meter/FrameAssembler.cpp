/*
 * Collects chunks into m_buffer with a parallel m_times, and keeps the consumed prefix as an
 * offset m_head instead of erasing it. append trims the input to the capacity, and compact later
 * erases that prefix in one move. scan looks from a position for the next header and its trailer.
 * takeOldest and dropStaleFrames both advance m_head through scan. takeNewest is simply
 * dropStaleFrames followed by takeOldest.
 */
#include "FrameAssembler.h"

#include <algorithm>
#include <cstring>

FrameAssembler::FrameAssembler(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, frameSize)) {}

void FrameAssembler::append(const std::uint8_t* data, std::size_t count,
                            const std::int64_t* arrivalMs) {
    if (count == 0) {
        return;
    }
    // A chunk at least as large as the capacity replaces everything held, since all older bytes
    // would be pushed out anyway.
    if (count >= m_capacity) {
        // Only the newest bytes can still matter.
        data += count - m_capacity;
        if (arrivalMs) {
            arrivalMs += count - m_capacity;
        }
        count = m_capacity;
        m_buffer.clear();
        m_times.clear();
        m_head = 0;
    } else if (size() + count > m_capacity) {
        // Otherwise only the overflow is skipped. With capacity 20, 15 live bytes and a 10-byte
        // chunk, m_head moves 5 further.
        m_head += size() + count - m_capacity;
    }
    compact();
    if (arrivalMs && m_times.empty()) {
        // Fills in zero times for the bytes already held, so times stay aligned byte for byte once
        // the first timed chunk arrives.
        m_times.assign(m_buffer.size(), 0); // the bytes held came without times
    }
    m_buffer.insert(m_buffer.end(), data, data + count);
    if (arrivalMs) {
        m_times.insert(m_times.end(), arrivalMs, arrivalMs + count);
    } else if (!m_times.empty()) {
        // An untimed chunk after timed ones gets zero times, for the same alignment.
        m_times.resize(m_buffer.size(), 0);
    }
}

void FrameAssembler::compact() {
    // Move the live bytes to the front once the dead prefix is large, so the vector
    // never grows beyond about twice the capacity.
    if (m_head > 0 && (m_head >= m_capacity || m_head * 2 >= m_buffer.size())) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_head));
        if (!m_times.empty()) {
            m_times.erase(m_times.begin(), m_times.begin() + static_cast<std::ptrdiff_t>(m_head));
        }
        m_head = 0;
    }
}

FrameAssembler::Scan FrameAssembler::scan(std::size_t* pos) const {
    const std::size_t end = m_buffer.size();
    const std::uint8_t* b = m_buffer.data();
    std::size_t i = *pos;
    while (i + 1 < end) {
        if (b[i] == 0x00 && b[i + 1] == 0x0D) {
            // A header near the end is kept as the resume point until enough bytes for a whole
            // frame arrive.
            if (end - i < static_cast<std::size_t>(frameSize)) {
                *pos = i;
                return Scan::Incomplete;
            }
            // Indexing is in range here because end - i is at least frameSize.
            if (b[i + 15] == 0x0D && b[i + 16] == 0x0A) {
                *pos = i;
                return Scan::Frame;
            }
        }
        ++i;
    }
    // A last 0x00 may still begin a header.
    *pos = (i < end && b[i] == 0x00) ? i : end;
    return Scan::None;
}

bool FrameAssembler::takeOldest(FramePayload* payload, std::int64_t* arrivalMs) {
    std::size_t pos = m_head;
    const Scan result = scan(&pos);
    m_head = pos;
    if (result != Scan::Frame) {
        compact();
        return false;
    }
    std::memcpy(payload->data(), m_buffer.data() + m_head + 2, framePayloadSize);
    if (arrivalMs) {
        *arrivalMs = m_times.empty() ? 0 : m_times[m_head + frameSize - 1];
    }
    m_head += frameSize;
    compact();
    return true;
}

void FrameAssembler::dropStaleFrames() {
    std::size_t pos = m_head;
    std::size_t newest = m_buffer.size();
    // Each found frame moves the search past its end. newest stays at the buffer size when no
    // frame is found, and then nothing is dropped.
    while (scan(&pos) == Scan::Frame) {
        newest = pos;
        pos += frameSize;
    }
    if (newest != m_buffer.size()) {
        m_head = newest;
        compact();
    }
}

bool FrameAssembler::takeNewest(FramePayload* payload, std::int64_t* arrivalMs) {
    dropStaleFrames();
    return takeOldest(payload, arrivalMs);
}

void FrameAssembler::clear() {
    m_buffer.clear();
    m_times.clear();
    m_head = 0;
}
