// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>

namespace velmora {

// Every count, frame number and pixel position derived from a time is rounded to the nearest
// integer with a half going to the even neighbour (2.5 -> 2, 3.5 -> 4), on values computed in
// double precision.
inline std::int64_t RoundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double diff = value - floor;
    double result = floor;
    if (diff > 0.5) {
        result = floor + 1.0;
    } else if (diff == 0.5) {
        result = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
    }
    return static_cast<std::int64_t>(result);
}

} // namespace velmora
