// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmora {

// Every count, frame number and pixel position derived from a time is rounded to the nearest
// integer with a half going to the even neighbour (2.5 -> 2, 3.5 -> 4), on values computed in
// double precision. Values outside the int64 range saturate and NaN gives 0, so a corrupt time
// from a file can never turn into undefined behaviour.
inline std::int64_t RoundHalfEven(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    const double floor = std::floor(value);
    const double diff = value - floor;
    double result = floor;
    if (diff > 0.5) {
        result = floor + 1.0;
    } else if (diff == 0.5) {
        result = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
    }
    if (result >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(result);
}

// The same rounding into an int32 (picture counts), saturating at the int32 range.
inline std::int32_t RoundHalfEvenToInt32(double value)
{
    const std::int64_t rounded = RoundHalfEven(value);
    if (rounded > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (rounded < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

} // namespace velmora
