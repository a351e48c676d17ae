// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <algorithm>
#include <cstddef>
#include <thread>

namespace velmora::imaging {

// How many threads an encoder that can share its work (AV1, JPEG XL) uses for a picture: one
// for a small picture, whose tiles are too few to share and for which starting threads costs
// more than it saves; up to eight for a large one, leaving the rest of the machine to the
// decoding and the other pictures of a run.
inline std::size_t EncoderThreadsFor(const Picture& picture)
{
    constexpr long long kSharedFromPixels = 256LL * 256LL;
    if (static_cast<long long>(picture.Width()) * picture.Height() < kSharedFromPixels)
        return 1;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

} // namespace velmora::imaging
