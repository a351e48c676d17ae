// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/EffectNoise.h"

#include <random>

namespace velmora::effects {
namespace {

constexpr std::uint64_t NoiseLevels = 50; // 0 .. 49 before the shift by -25
constexpr int NoiseShift = 25;

std::mt19937_64& ThreadNoiseEngine()
{
    thread_local std::mt19937_64 engine = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

// Maps 32 random bits onto 0 .. 49 by multiplication; the deviation from an exact uniform draw is
// below 50 / 2^32 and invisible in a picture.
std::int8_t OffsetFrom(std::uint32_t bits)
{
    return static_cast<std::int8_t>(static_cast<int>((bits * NoiseLevels) >> 32) - NoiseShift);
}

} // namespace

void DrawNoiseOffsets(std::span<std::int8_t> offsets)
{
    std::mt19937_64& engine = ThreadNoiseEngine();
    std::size_t i = 0;
    // Two draws from each 64-bit output.
    for (; i + 1 < offsets.size(); i += 2) {
        const std::uint64_t bits = engine();
        offsets[i] = OffsetFrom(static_cast<std::uint32_t>(bits));
        offsets[i + 1] = OffsetFrom(static_cast<std::uint32_t>(bits >> 32));
    }
    if (i < offsets.size()) {
        offsets[i] = OffsetFrom(static_cast<std::uint32_t>(engine()));
    }
}

} // namespace velmora::effects
