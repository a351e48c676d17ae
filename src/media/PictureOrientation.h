// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct AVStream;

namespace velmora::media {

// How a stored picture is turned and mirrored to stand the way it is meant to be shown. Phones
// store what the sensor saw, sideways or upside down, and record in the stream how to show it.
// Only quarter turns and mirrors are applied: they move pixels without resampling them.
//
// The upright picture's pixel (X, Y) is read from the stored picture at (x, y) = (Y, X) when
// SwapsAxes is set, else (X, Y); then x is counted from the right edge when FromRight is set and
// y from the bottom edge when FromBottom is set.
struct PictureOrientation {
    bool SwapsAxes = false;
    bool FromRight = false;
    bool FromBottom = false;

    bool IsStored() const { return !SwapsAxes && !FromRight && !FromBottom; }
    int UprightWidth(int storedWidth, int storedHeight) const { return SwapsAxes ? storedHeight : storedWidth; }
    int UprightHeight(int storedWidth, int storedHeight) const { return SwapsAxes ? storedWidth : storedHeight; }

    bool operator==(const PictureOrientation&) const = default;
};

// The orientation a display matrix asks for: the 3 x 3 matrix as streams carry it (row by row,
// 16.16 fixed point, mapping a stored pixel (x, y) to the shown (a x + c y + tx, b x + d y + ty)
// where a, b, c, d are entries 0, 1, 3, 4). Scaling is ignored, as the pictures keep their stored
// pixel aspect. A turn that is not within about a degree of a quarter turn, and a degenerate
// matrix, leave the picture as stored: such a picture cannot be turned without resampling it.
PictureOrientation OrientationOfDisplayMatrix(std::span<const std::int32_t, 9> matrix);

// The orientation a video stream's display matrix asks for; as stored when it has none.
PictureOrientation StreamDisplayOrientation(const AVStream& stream);

// Copies a stored picture of `storedWidth` x `storedHeight` pixels, rows `storedStride` bytes
// apart and pixels in the layout of `target`, into `target`, which already has the upright size.
void CopyUpright(const std::uint8_t* stored, std::size_t storedStride, int storedWidth, int storedHeight,
                 const PictureOrientation& orientation, imaging::Picture& target);

} // namespace velmora::media
