/*
 * Bytes from either link go into the one assembler, and complete frames leave it for the decoder
 * with their arrival times. Without sampling, each chunk drains every waiting frame, oldest first;
 * with sampling, a USB chunk only trims older frames and samplingTick decodes the newest.
 */
#include "MeterStream.h"

MeterStream::MeterStream(MeterDecoder* decoder, std::size_t capacity)
    : m_decoder(decoder), m_assembler(capacity) {}

void MeterStream::usbChunk(const std::uint8_t* data, std::uint32_t count, bool sampling,
                           const std::int64_t* arrivalMs) {
    m_assembler.append(data, count, arrivalMs);
    if (sampling) {
        // Nothing is decoded here; only the next samplingTick shows a reading.
        m_assembler.dropStaleFrames();
    } else {
        extractAllFrames();
    }
}

void MeterStream::serialChunk(const std::uint8_t* data, std::uint32_t count,
                              const std::int64_t* arrivalMs) {
    m_assembler.append(data, count, arrivalMs);
    extractAllFrames();
}

void MeterStream::append(const std::uint8_t* data, std::uint32_t count,
                         const std::int64_t* arrivalMs) {
    m_assembler.append(data, count, arrivalMs);
}

bool MeterStream::samplingTick() {
    FramePayload payload{};
    std::int64_t arrivalMs = 0;
    if (!m_assembler.takeNewest(&payload, &arrivalMs)) {
        return false;
    }
    m_decoder->decodeFrame(payload, arrivalMs);
    return true;
}

bool MeterStream::extractFrame() {
    FramePayload payload{};
    std::int64_t arrivalMs = 0;
    if (!m_assembler.takeOldest(&payload, &arrivalMs)) {
        return false;
    }
    m_decoder->decodeFrame(payload, arrivalMs);
    return true;
}

int MeterStream::extractAllFrames() {
    int frames = 0;
    // Each pass decodes one frame; decodeFrame never throws, so a failing hook cannot stop the
    // drain.
    while (extractFrame()) {
        ++frames;
    }
    return frames;
}
