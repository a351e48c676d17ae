// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velmora::effects {

// The random source of "Noise": a counter-based generator. Each row of a picture takes a fresh
// 64-bit key from the calling thread's own sequence (seeded once per thread from the system's
// entropy source), and each pair of pixels of the row takes a strong 32-bit mix of that key and
// the pair's index (which two pixels form pair p is the caller's choice). Pixels thus get
// independent draws while the per-pixel work stays plain arithmetic that vectorises.
class NoiseRow {
public:
    // The next row key of the calling thread.
    static NoiseRow Next();

    // The offsets of the two pixels of pair p, each uniform in -25 .. 24. One 32-bit mix serves
    // the pair: each 16-bit half is scaled onto 0 .. 49 with a multiply-high, so that no value is
    // drawn more than 1/1310 more often than another.
    struct Pair {
        int first;
        int second;
    };
    Pair OffsetsAt(std::uint32_t p) const
    {
        // The "lowbias32" integer hash of the row-keyed pair index.
        std::uint32_t h = (p + keyHigh_) * 0x9E3779B9U ^ keyLow_;
        h ^= h >> 16;
        h *= 0x7FEB352DU;
        h ^= h >> 15;
        h *= 0x846CA68BU;
        h ^= h >> 16;
        return Pair{static_cast<int>(((h & 0xFFFFU) * 50U) >> 16) - 25, static_cast<int>(((h >> 16) * 50U) >> 16) - 25};
    }

private:
    NoiseRow(std::uint32_t keyLow, std::uint32_t keyHigh) : keyLow_(keyLow), keyHigh_(keyHigh) {}

    std::uint32_t keyLow_;
    std::uint32_t keyHigh_;
};

} // namespace velmora::effects
