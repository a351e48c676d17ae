// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::imaging {

// The matrices that relate a video's Y'CbCr samples to RGB.
enum class YuvMatrix { Bt601, Bt709 };

// A 4:2:0 picture of 8-bit samples as video stores it: a luma plane of Width x Height and two
// chroma planes of half the width and height (rounded up), each with its own row stride. A view:
// the planes belong to whoever made it.
struct YuvPicture420 {
    int Width = 0;
    int Height = 0;
    const std::uint8_t* Luma = nullptr;
    std::ptrdiff_t LumaStride = 0;
    const std::uint8_t* Cb = nullptr;
    std::ptrdiff_t CbStride = 0;
    const std::uint8_t* Cr = nullptr;
    std::ptrdiff_t CrStride = 0;
    YuvMatrix Matrix = YuvMatrix::Bt601;
    bool FullRange = false; // samples span 0-255, not the 16-235 (chroma 16-240) of video
};

} // namespace velmora::imaging
