#include "ByteFifo.h"

#include <algorithm>
#include <cstring>

namespace hidtouart {

ByteFifo::ByteFifo(std::size_t capacity) : m_ring(std::max<std::size_t>(capacity, 1)) {}

void ByteFifo::push(std::span<const std::uint8_t> bytes) {
    const std::size_t cap = m_ring.size();
    if (bytes.size() > cap) {
        m_overwritten += bytes.size() - cap;
        bytes = bytes.subspan(bytes.size() - cap);
    }
    if (m_size + bytes.size() > cap) {
        const std::size_t drop = m_size + bytes.size() - cap;
        m_head = (m_head + drop) % cap;
        m_size -= drop;
        m_overwritten += drop;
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

std::size_t ByteFifo::pop(std::uint8_t* out, std::size_t count) {
    const std::size_t cap = m_ring.size();
    const std::size_t total = std::min(count, m_size);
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
}

} // namespace hidtouart
