// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/EffectNoise.h"

#include <random>

namespace velmora::effects {
namespace {

// SplitMix64: a Weyl sequence passed through a 64-bit finaliser, one output per row.
class RowKeySequence {
public:
    RowKeySequence()
    {
        std::random_device entropy;
        state_ = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
    }

    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

} // namespace

NoiseRow NoiseRow::Next()
{
    // One sequence per thread: the encoder's worker and the window never share state.
    thread_local RowKeySequence sequence;
    const std::uint64_t key = sequence.Next();
    return NoiseRow(static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32));
}

} // namespace velmora::effects
