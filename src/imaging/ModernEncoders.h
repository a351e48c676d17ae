// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/PictureEncoders.h"

namespace velmora::imaging {

// WebP through libwebp: lossless (exact RGB), or lossy at the quality of the parameters
// (WebpQuality 1..100). No ICC chunk: a WebP without one is sRGB by the format's definition.
// At most 16383 pixels in each direction.
class WebpEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// AVIF through libavif (AV1 in a still-image container): 8-bit 4:2:0 at AvifQuality 1..100 and
// AvifSpeed 0..10, tagged in its colour box as sRGB (BT.709 primaries, sRGB transfer, BT.601
// matrix, limited range as a video's samples).
class AvifEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
    // The same picture taken from a video's own 4:2:0 planes as they are: the colour box names
    // the planes' matrix and range (the primaries and curve are sRGB's, as above), so a reader
    // shows the colours the conversion to RGB would have given, without converting twice.
    std::vector<std::uint8_t> Encode(const YuvPicture420& picture, const SaveParameters& parameters) const;
};

// JPEG XL through libjxl: lossless (exact RGB) or lossy at the distance JxlDistance, with the
// effort JxlEffort; the code stream's own colour encoding says sRGB.
class JxlEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// The JPEG XL distance of a quality on the 1..100 scale of the other lossy formats: 90 gives
// 1.0 (visually lossless), 100 gives 0.1, lower qualities larger distances (up to 25 at 1).
double JxlDistanceForQuality(int quality);

// The quantiser of AV1 (0 finest .. 63 coarsest) for an AVIF quality 1..100.
int AvifQuantizerForQuality(int quality);

} // namespace velmora::imaging
