// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <cstdint>
#include <vector>

namespace velmora::imaging {

// A still GIF: a GIF89a stream with one frame and an adaptive palette of up to 256 colours
// (8 bits per pixel). Throws std::invalid_argument for an empty picture or one larger than
// 65535 pixels in either direction, std::runtime_error when encoding fails.
std::vector<std::uint8_t> EncodeStillGif(const Picture& picture);

} // namespace velmora::imaging
