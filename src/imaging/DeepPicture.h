// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::imaging {

// A picture of 16 bits a sample, for sources of more than 8 bits (10- and 12-bit video), with
// the colour description its samples keep: R, G, B for each pixel, top-down, tightly packed, full
// range, in the source's own primaries and transfer (nothing tone mapped).
struct DeepPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint16_t> Rgb;
    // ITU-T H.273's code points, which FFmpeg's colour enumerations share: BT.709 primaries 1,
    // BT.2020 9; transfers BT.709 1, PQ 16, HLG 18; the matrix of RGB samples is 0.
    std::uint8_t Primaries = 2; // 2: unspecified
    std::uint8_t Transfer = 2;
    std::uint8_t Matrix = 0;
    bool FullRange = true;

    std::uint16_t* Pixel(int x, int y)
    {
        return Rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3;
    }
    const std::uint16_t* Pixel(int x, int y) const
    {
        return Rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3;
    }
};

// A 16-bit RGB PNG of the picture, its colour description in a cICP chunk (PNG's coding-
// independent code points), deflated at `compression` (0-9). Throws std::runtime_error when the
// picture is empty or cannot be compressed.
std::vector<std::uint8_t> EncodeDeepPng(const DeepPicture& picture, int compression);

} // namespace velmora::imaging
