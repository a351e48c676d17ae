// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Palette.h"
#include "imaging/Picture.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::imaging {

// Reduction of a picture to a palette of the given depth: 1 bit is black and white by the
// luminance threshold, 4 and 8 bits are adaptive palettes of 16 and 256 colours with full
// dithering (a picture with few colours keeps them exactly).
inline IndexedPicture ReduceToDepth(const Picture& picture, int bits)
{
    switch (bits) {
    case 1:
        return ReduceToBlackWhite(picture, DitherMode::Nearest);
    case 4:
        return QuantizeAdaptive(picture, 16, 1.0F);
    case 8:
        return QuantizeAdaptive(picture, 256, 1.0F);
    default:
        throw std::invalid_argument("no palette reduction to " + std::to_string(bits) + " bits");
    }
}

// Little-endian fields of the bitmap-based formats.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void U8(unsigned v) { out_.push_back(static_cast<std::uint8_t>(v & 0xFFU)); }
    void U16(unsigned v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::uint32_t v)
    {
        U16(v & 0xFFFFU);
        U16(v >> 16);
    }
    void Zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

private:
    std::vector<std::uint8_t>& out_;
};

// The colour table of a device-independent bitmap (BMP, and the images inside an icon): blue,
// green, red and a reserved zero byte per colour.
inline void PutBgrxPalette(ByteWriter& w, const std::vector<Rgb>& palette)
{
    for (const Rgb& c : palette) {
        w.U8(c.B);
        w.U8(c.G);
        w.U8(c.R);
        w.U8(0);
    }
}

// Bytes of one row of a device-independent bitmap (BMP, and the images inside an icon): rows are
// padded to whole 32-bit words.
inline std::size_t PaddedRowBytes(int width, int bits)
{
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31U) / 32U) * 4U;
}

inline void CheckEncodable(const Picture& picture, int maxSide, const char* format)
{
    if (picture.Empty())
        throw std::invalid_argument(std::string("cannot write an empty picture as ") + format);
    if (picture.Width() > maxSide || picture.Height() > maxSide)
        throw std::invalid_argument(std::string(format) + " holds at most " + std::to_string(maxSide) + " pixels in each direction");
}

// The pixels of a device-independent bitmap (Windows and OS/2 bitmaps) as the save parameters ask:
// 24-bit colour, or indices into a palette of 1, 4 or 8 bits.
struct BitmapPixels {
    bool TrueColor = true;
    int Bits = 24;
    IndexedPicture Indexed; // empty for true colour
};
inline BitmapPixels BitmapPixelsOf(const Picture& picture, int samplesPerPixel, int bitsPerSample)
{
    BitmapPixels pixels;
    pixels.TrueColor = samplesPerPixel != 1;
    pixels.Bits = pixels.TrueColor ? 24 : bitsPerSample;
    if (!pixels.TrueColor) {
        pixels.Indexed = ReduceToDepth(picture, pixels.Bits);
    }
    return pixels;
}

// The pixel rows of a device-independent bitmap (Windows and OS/2 bitmaps), bottom row first,
// each padded to `rowBytes`: 24-bit colour as blue, green, red, or `bits`-bit indices into the
// indexed picture's palette, the leftmost pixel in the high bits.
void PutBitmapRows(std::vector<std::uint8_t>& out, const Picture& picture, const IndexedPicture& indexed, int bits,
                   bool trueColor, std::size_t rowBytes);

} // namespace velmora::imaging
