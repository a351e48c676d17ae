// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/WorkingPicture.h"

#include <cstdint>

namespace velmora::imaging {

// Brings a decoded picture to three bytes a pixel and, as a separate step, to the size asked for,
// replacing the caller's picture only when that size differs from the video's.
Picture TakePicture(const Picture& decoded)
{
    if (decoded.Layout() == PixelLayout::Bgr24)
        return decoded;
    Picture out(decoded.Width(), decoded.Height(), PixelLayout::Bgr24);
    for (int y = 0; y < decoded.Height(); ++y) {
        const std::uint8_t* from = decoded.Row(y);
        std::uint8_t* to = out.Row(y);
        // A source pixel is four bytes here and its fourth is dropped, hence the unequal steps.
        for (int x = 0; x < decoded.Width(); ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return out;
}

std::pair<int, int> RequestedSize(const SizeOptions& size, int videoWidth, int videoHeight)
{
    if (size.OriginalSize)
        return {videoWidth, videoHeight};
    return {size.Width, size.Height};
}

void ResizeWorkingPicture(Picture& picture, const SizeOptions& size, int videoWidth, int videoHeight)
{
    const auto [width, height] = RequestedSize(size, videoWidth, videoHeight);
    // The test compares with the video's size, not the picture's own, so the picture must come in
    // at the video's size.
    if (width == videoWidth && height == videoHeight)
        return;
    picture = ResamplePicture(picture, width, height, size.Filter);
}

} // namespace velmora::imaging
