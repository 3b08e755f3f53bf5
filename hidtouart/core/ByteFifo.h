#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hidtouart {

// A bounded first-in first-out store of received UART bytes. Past the capacity the
// oldest bytes give way: a reader that fell that far behind wants the newest data.
// Not thread-safe: the owner locks.
class ByteFifo {
public:
    explicit ByteFifo(std::size_t capacity);

    void push(std::span<const std::uint8_t> bytes);
    // Moves up to count bytes into out; the number moved.
    std::size_t pop(std::uint8_t* out, std::size_t count);
    void clear();

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_ring.size(); }
    // Bytes that gave way to newer ones since creation.
    std::uint64_t overwritten() const { return m_overwritten; }

private:
    std::vector<std::uint8_t> m_ring;
    std::size_t m_head = 0; // the oldest byte
    std::size_t m_size = 0;
    std::uint64_t m_overwritten = 0;
};

} // namespace hidtouart
