// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

namespace velmora::imaging {

// A rectangle inside a picture: left and top inclusive, right and bottom exclusive.
struct PixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const PixelRect&) const = default;
};

// Fixed-point bilinear scaling of 32-bit BGRX pictures, the preview's scaler.
//
// Target pixel (x, y) samples the source at x * sx and y * sy, where the steps are the 16.16
// fixed-point values ((source width - 1) << 16) / target width and likewise for the height, so the
// last source row and column are approached but never passed. The fraction is cut to 8 bits w and
// each of the four bytes is blended as (a * (256 - w) + b * w) >> 8, first along the two source
// rows, then between them.
//
// Scales the whole source into the area `into` of target (clipped to target). Both pictures must
// be Bgrx32; anything else throws std::invalid_argument.
void BilinearScaleInto(const Picture& source, Picture& target, const PixelRect& into);

// The whole source scaled into a new picture of the given size.
Picture BilinearScaled(const Picture& source, int width, int height);

} // namespace velmora::imaging
