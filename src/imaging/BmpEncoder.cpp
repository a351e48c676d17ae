// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

namespace velmora::imaging {
// Writes a picture as an uncompressed BMP in memory. Encode settles the bit depth and palette
// through BitmapPixelsOf first, because the offsets and sizes in the header depend on them, then
// writes the 14- and 40-byte headers and the palette. PutBitmapRows appends the pixel rows to the
// same vector, each padded to rowBytes, so that the data matches the sizes already written.
std::vector<std::uint8_t> BmpEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, 32767, "BMP");
    const BitmapPixels pixels = BitmapPixelsOf(picture, parameters.SamplesPerPixel, parameters.BitsPerSample);
    const bool trueColor = pixels.TrueColor;
    const int bits = pixels.Bits;
    const IndexedPicture& indexed = pixels.Indexed;

    const int width = picture.Width();
    const int height = picture.Height();
    const std::size_t rowBytes = PaddedRowBytes(width, bits);
    const std::size_t paletteBytes = indexed.palette.size() * 4U;
    // The pixels follow both headers and the palette: 256 colours take 1024 bytes and give 14 + 40
    // + 1024 = 1078, an empty palette gives 54.
    const std::size_t pixelOffset = 14U + 40U + paletteBytes;
    const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(height);

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + imageBytes);
    ByteWriter w(out);
    w.U8('B');
    w.U8('M');
    w.U32(static_cast<std::uint32_t>(pixelOffset + imageBytes));
    w.U32(0);
    w.U32(static_cast<std::uint32_t>(pixelOffset));
    w.U32(40);
    w.U32(static_cast<std::uint32_t>(width));
    w.U32(static_cast<std::uint32_t>(height)); // positive: rows bottom-up
    w.U16(1);
    w.U16(static_cast<unsigned>(bits));
    w.U32(0); // uncompressed
    w.U32(static_cast<std::uint32_t>(imageBytes));
    w.U32(2835); // 72 dpi
    w.U32(2835);
    w.U32(static_cast<std::uint32_t>(indexed.palette.size()));
    w.U32(0);
    PutBgrxPalette(w, indexed.palette);

    PutBitmapRows(out, picture, indexed, bits, trueColor, rowBytes);
    return out;
}

void PutBitmapRows(std::vector<std::uint8_t>& out, const Picture& picture, const IndexedPicture& indexed, int bits,
                   bool trueColor, std::size_t rowBytes)
{
    ByteWriter w(out);
    const int width = picture.Width();
    // The last row goes first, as the positive height in the header announces.
    for (int y = picture.Height() - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        if (trueColor) {
            const std::uint8_t* p = picture.Row(y);
            if (picture.Layout() == PixelLayout::Bgr24) {
                out.insert(out.end(), p, p + picture.Stride());
            } else {
                // Copies the first three bytes of each pixel and drops the rest.
                for (int x = 0; x < width; ++x, p += picture.BytesPerPixel())
                    out.insert(out.end(), p, p + 3);
            }
        } else {
            const std::uint8_t* index = &indexed.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
            const int perByte = 8 / bits;
            for (int x = 0; x < width; x += perByte) {
                unsigned byte = 0;
                for (int k = 0; k < perByte; ++k) {
                    const unsigned value = x + k < width ? index[x + k] : 0U;
                    // At 4 bits, the indices 3 and 10 become 3 << 4 | 10 = 0x3A.
                    byte |= value << (8 - bits * (k + 1)); // leftmost pixel in the high bits
                }
                w.U8(byte);
            }
        }
        // The subtraction is unsigned, so a row must not have written more than rowBytes.
        w.Zeros(rowBytes - (out.size() - rowStart));
    }
}

} // namespace velmora::imaging
