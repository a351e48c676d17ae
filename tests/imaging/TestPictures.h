// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small pictures the writer tests build their cases from.

#include "imaging/Palette.h"
#include "imaging/Picture.h"

#include <cstdint>

namespace velmora::testsupport {

using imaging::Picture;
using imaging::PixelLayout;
using imaging::Rgb;

// Every pixel the colour `c`.
inline Picture Uniform(int width, int height, Rgb c, PixelLayout layout = PixelLayout::Bgr24)
{
    Picture picture(width, height, layout);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = c.B;
            p[1] = c.G;
            p[2] = c.R;
        }
    }
    return picture;
}

// Smooth colour ramps in all three channels: many colours, like a video frame.
inline Picture Gradient(int width, int height)
{
    Picture picture(width, height, PixelLayout::Bgr24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
            p[2] = static_cast<std::uint8_t>((x + y) * 255 / (width + height - 2));
        }
    }
    return picture;
}

} // namespace velmora::testsupport
