// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

// The effects whose result depends on neighbouring pixels. All work in place on a 24-bit BGR or
// 32-bit BGRX picture (the fourth byte is left alone) and never change the picture's size.
namespace velmora::effects {

// Each channel becomes floor(((255 - c) + right neighbour's c) / 2); the last pixel of a row
// becomes 127.
void Emboss(imaging::Picture& picture);

// One in-place averaging pass over the four diagonal samples at the given offset. Rows are visited
// from the bottom row of the picture upwards and left to right, and samples already visited in
// the pass are read with their new values, so the result depends on that order.
void BlurPass(imaging::Picture& picture, int offset);

// Three blur passes with offsets 1, 2 and 3.
void Blur(imaging::Picture& picture);

// clamped(trunc((10 c - four diagonal neighbours) / 6)), in place, in the order of a blur pass.
void Sharpen(imaging::Picture& picture);

} // namespace velmora::effects
