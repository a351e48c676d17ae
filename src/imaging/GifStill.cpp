// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/GifStill.h"

#include "imaging/EncoderSupport.h"
#include "imaging/GifStream.h"
#include "imaging/PictureEncoders.h"

namespace velmora::imaging {
namespace {

std::vector<std::uint8_t> EncodeOneFrameGif(const Picture& picture, int bits)
{
    CheckEncodable(picture, kGifMaxSide, "GIF");
    // Full dithering: a still picture from a video is mostly soft gradients, which a bare
    // 256-colour palette turns into bands.
    const IndexedPicture indexed = ReduceToDepth(picture, bits);
    GifStreamWriter stream;
    stream.Begin(indexed.width, indexed.height, indexed.palette);
    stream.PutImage(GifImageBlock{0, 0, indexed.width, indexed.height, indexed.indices, {}});
    return stream.End();
}

} // namespace

std::vector<std::uint8_t> EncodeStillGif(const Picture& picture)
{
    return EncodeOneFrameGif(picture, 8);
}

std::vector<std::uint8_t> GifEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    const bool palette = parameters.SamplesPerPixel == 1;
    const int bits = palette && (parameters.BitsPerSample == 1 || parameters.BitsPerSample == 4) ? parameters.BitsPerSample : 8;
    return EncodeOneFrameGif(picture, bits);
}

} // namespace velmora::imaging
