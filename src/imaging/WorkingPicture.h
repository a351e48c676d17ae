// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "imaging/PictureOptions.h"

#include <utility>

namespace velmora::imaging {

// The decoder's current picture (either layout) as the 24-bit BGR working picture.
Picture TakePicture(const Picture& decoded);

// Resamples to exactly width x height with the chosen filter, with no own-size shortcut (the
// capture uses it directly). "Sawtooth": destination column i takes source column
// trunc(i x source width / width), rows likewise. Throws std::invalid_argument for sizes below 1.
Picture ResamplePicture(const Picture& picture, int width, int height, Interpolation filter);

// The requested size of the size options: the video's own size while "Original Size" is chosen,
// else the chosen width and height.
std::pair<int, int> RequestedSize(const SizeOptions& size, int videoWidth, int videoHeight);

// Resizes the working picture to the requested size; nothing at the video's own size.
void ResizeWorkingPicture(Picture& picture, const SizeOptions& size, int videoWidth, int videoHeight);

} // namespace velmora::imaging
