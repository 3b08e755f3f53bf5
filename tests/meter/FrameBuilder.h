/*
 * Builds the raw bytes of meter frames for tests. FrameFields holds readable field values with
 * defaults. makePayload packs them into a FramePayload. appendFrame wraps a payload in the 0x00
 * 0x0D header and 0x0D 0x0A trailer. numberedPayload and randomFrameStream build on these for
 * streams of frames that can be told apart or that repeat for a given seed.
 */
#pragma once

#include "FrameDecoder.h"

#include <cstdint>
#include <random>
#include <vector>

// Builds the bytes of meter frames for tests.
struct FrameFields {
    std::uint8_t p0 = 0; // hold, relative, lcr, auto, parallel bits
    int battery = 3;
    int frequency = 0;
    int tolerance = 0;
    int primaryMode = 2;
    int primaryCount = 12345;
    int primaryPoint = 2;
    int primaryUnit = 10;
    int primaryStatus = 0;
    int secondaryMode = 1;
    int secondaryCount = 291;
    int secondaryPoint = 4;
    int secondaryUnit = 0;
    int secondaryStatus = 0;
};

inline FramePayload makePayload(const FrameFields& f) {
    FramePayload p{};
    p[0] = f.p0;
    // Frequency goes in the top three bits and battery in bits 3 and 4, leaving bits 0 to 2 zero.
    // The defaults (frequency 0, battery 3) give 3<<3 = 0x18.
    p[1] = static_cast<std::uint8_t>((f.frequency & 7) << 5 | (f.battery & 3) << 3);
    p[2] = static_cast<std::uint8_t>(f.tolerance & 0x0F);
    p[3] = static_cast<std::uint8_t>(f.primaryMode & 7);
    // The count is stored high byte first. The default 12345 (0x3039) becomes 0x30, 0x39. Bits
    // above 16 are dropped by the narrowing cast.
    p[4] = static_cast<std::uint8_t>(f.primaryCount >> 8);
    p[5] = static_cast<std::uint8_t>(f.primaryCount & 0xFF);
    // The unit fills the upper five bits and the decimal point the lower three. Unit 10 with point
    // 2 gives 0x50|2 = 0x52.
    p[6] = static_cast<std::uint8_t>((f.primaryUnit & 0x1F) << 3 | (f.primaryPoint & 7));
    p[7] = static_cast<std::uint8_t>(f.primaryStatus & 0x1F);
    p[8] = static_cast<std::uint8_t>(f.secondaryMode & 7);
    p[9] = static_cast<std::uint8_t>(f.secondaryCount >> 8);
    p[10] = static_cast<std::uint8_t>(f.secondaryCount & 0xFF);
    p[11] = static_cast<std::uint8_t>((f.secondaryUnit & 0x1F) << 3 | (f.secondaryPoint & 7));
    p[12] = static_cast<std::uint8_t>(f.secondaryStatus & 0x1F);
    return p;
}

inline void appendFrame(std::vector<std::uint8_t>* out, const FramePayload& p) {
    out->push_back(0x00);
    out->push_back(0x0D);
    out->insert(out->end(), p.begin(), p.end());
    out->push_back(0x0D);
    out->push_back(0x0A);
}

inline std::vector<std::uint8_t> frameBytes(const FramePayload& p) {
    std::vector<std::uint8_t> out;
    appendFrame(&out, p);
    return out;
}

// A payload whose primary count tells frames apart.
inline FramePayload numberedPayload(int n) {
    FrameFields f;
    // Masking keeps n within the two count bytes, so n and n+65536 give the same payload.
    f.primaryCount = n & 0xFFFF;
    f.primaryPoint = 0;
    return makePayload(f);
}

// A stream of frames with random counts and decimal points, the same for a given seed.
inline std::vector<std::uint8_t> randomFrameStream(int frames, unsigned seed = 1) {
    // A fixed-seed mt19937 makes the stream repeat exactly for the same seed.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out;
    // Reserving up front keeps the loop from reallocating as frames are appended.
    out.reserve(static_cast<std::size_t>(frames) * frameSize);
    for (int i = 0; i < frames; ++i) {
        FrameFields f;
        // Primary counts fall in 0..19999, secondary counts in 0..1999 and points in 0..4.
        f.primaryCount = static_cast<int>(rng() % 20000);
        f.secondaryCount = static_cast<int>(rng() % 2000);
        f.primaryPoint = static_cast<int>(rng() % 5);
        appendFrame(&out, makePayload(f));
    }
    return out;
}
