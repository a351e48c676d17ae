// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velmora::effects {

// The random source of "Noise": a counter-based generator. Each row of a picture takes a fresh
// 64-bit key from the calling thread's own sequence (seeded once per thread from the system's
// entropy source), and the offset of pixel x is a strong 32-bit mix of that key and x. Pixels
// thus get independent draws while the per-pixel work stays plain arithmetic that vectorises.
class NoiseRow {
public:
    // The next row key of the calling thread.
    static NoiseRow Next();

    // Uniform in -25 .. 24. The top 24 bits of the mix are scaled onto 0 .. 49; the deviation from
    // an exact uniform draw is below 4 in a million.
    int OffsetAt(std::uint32_t x) const
    {
        // The "lowbias32" integer hash of the row-keyed pixel index.
        std::uint32_t h = (x + keyHigh_) * 0x9E3779B9U ^ keyLow_;
        h ^= h >> 16;
        h *= 0x7FEB352DU;
        h ^= h >> 15;
        h *= 0x846CA68BU;
        h ^= h >> 16;
        return static_cast<int>(((h >> 8) * 50U) >> 24) - 25;
    }

private:
    NoiseRow(std::uint32_t keyLow, std::uint32_t keyHigh) : keyLow_(keyLow), keyHigh_(keyHigh) {}

    std::uint32_t keyLow_;
    std::uint32_t keyHigh_;
};

} // namespace velmora::effects
