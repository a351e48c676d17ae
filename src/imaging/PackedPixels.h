// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <cstdint>
#include <vector>

namespace velmora::imaging {

// The picture's pixels as tightly packed top-down R, G, B bytes: the order the libraries of the
// newer formats take, whichever layout the picture has.
inline std::vector<std::uint8_t> PackedRgb(const Picture& picture)
{
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height()) * 3U);
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, p += picture.BytesPerPixel())
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
    }
    return rgb;
}

} // namespace velmora::imaging
