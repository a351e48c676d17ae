// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/GifStill.h"

#include "imaging/GifStream.h"
#include "imaging/Palette.h"

#include <stdexcept>

namespace velmora::imaging {

std::vector<std::uint8_t> EncodeStillGif(const Picture& picture)
{
    if (picture.Empty() || picture.Width() > 65535 || picture.Height() > 65535) {
        throw std::invalid_argument("a GIF picture is 1..65535 pixels in each direction");
    }
    // Full dithering: a still picture from a video is mostly soft gradients, which a bare
    // 256-colour palette turns into bands.
    const IndexedPicture indexed = QuantizeAdaptive(picture, 256, 1.0F);
    GifStreamWriter stream;
    stream.Begin(indexed.width, indexed.height, indexed.palette);
    stream.PutImage(GifImageBlock{0, 0, indexed.width, indexed.height, indexed.indices, {}});
    return stream.End();
}

} // namespace velmora::imaging
