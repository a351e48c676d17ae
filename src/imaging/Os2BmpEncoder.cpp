// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

namespace velmora::imaging {

std::vector<std::uint8_t> Os2BmpEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    // The core header keeps the sides in 16 bits; readers that take them as signed stop at 32767.
    CheckEncodable(picture, 32767, "OS/2 bitmap");
    const BitmapPixels pixels = BitmapPixelsOf(picture, parameters.SamplesPerPixel, parameters.BitsPerSample);
    const bool trueColor = pixels.TrueColor;
    const int bits = pixels.Bits;
    const IndexedPicture& indexed = pixels.Indexed;

    const int width = picture.Width();
    const int height = picture.Height();
    // Version 1.x has no count of used colours: the table always holds 2^bits entries.
    const std::size_t tableEntries = trueColor ? 0U : (std::size_t{1} << bits);
    const std::size_t rowBytes = PaddedRowBytes(width, bits);
    const std::size_t pixelOffset = 14U + 12U + tableEntries * 3U;
    const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(height);

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + imageBytes);
    ByteWriter w(out);
    w.U8('B');
    w.U8('M');
    w.U32(static_cast<std::uint32_t>(pixelOffset + imageBytes));
    w.U32(0);
    w.U32(static_cast<std::uint32_t>(pixelOffset));
    w.U32(12);
    w.U16(static_cast<unsigned>(width));
    w.U16(static_cast<unsigned>(height)); // rows bottom-up
    w.U16(1);
    w.U16(static_cast<unsigned>(bits));
    for (std::size_t i = 0; i < tableEntries; ++i) {
        const Rgb c = i < indexed.palette.size() ? indexed.palette[i] : Rgb{};
        w.U8(c.B);
        w.U8(c.G);
        w.U8(c.R);
    }

    PutBitmapRows(out, picture, indexed, bits, trueColor, rowBytes);
    return out;
}

} // namespace velmora::imaging
