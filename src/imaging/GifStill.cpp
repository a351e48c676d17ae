// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/GifStill.h"

#include "imaging/EncoderSupport.h"
#include "imaging/GifStream.h"

namespace velmora::imaging {

std::vector<std::uint8_t> EncodeStillGif(const Picture& picture)
{
    CheckEncodable(picture, kGifMaxSide, "GIF");
    // Full dithering: a still picture from a video is mostly soft gradients, which a bare
    // 256-colour palette turns into bands.
    const IndexedPicture indexed = ReduceToDepth(picture, 8);
    GifStreamWriter stream;
    stream.Begin(indexed.width, indexed.height, indexed.palette);
    stream.PutImage(GifImageBlock{0, 0, indexed.width, indexed.height, indexed.indices, {}});
    return stream.End();
}

} // namespace velmora::imaging
