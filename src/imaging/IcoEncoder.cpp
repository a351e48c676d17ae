// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"
#include "imaging/WorkingPicture.h"

#include <algorithm>

namespace velmora::imaging {
// Writes an icon file with a single image, scaled to the first requested size and stored with 4, 8
// or 32 bits per pixel. The scaled picture first yields a transparency map; for 4 and 8 bits it is
// then reduced to a palette in which transparent pixels become black. All sizes are worked out
// before the first byte is written, because the directory entry and the bitmap header state them
// ahead of the data. The colour rows follow, then the one-bit mask rows, both bottom-up and both
// driven by the same transparency map.
std::vector<std::uint8_t> IcoEncoder::Encode(const Picture& source, const SaveParameters& parameters) const
{
    CheckEncodable(source, 65535, "ICO");
    // Only the first entry of each list is used; at() throws std::out_of_range when a list is
    // empty.
    const auto [width, height] = parameters.IcoSizes.at(0);
    const int bits = parameters.IcoBitCount.at(0);
    if (width < 1 || width > 256 || height < 1 || height > 256)
        throw std::invalid_argument("an icon image is 1 to 256 pixels in each direction");
    if (bits != 4 && bits != 8 && bits != 32)
        throw std::invalid_argument("an icon image has 4, 8 or 32 bits per pixel");

    // Scaling comes before the colour match, so pixels that it blends at an edge no longer equal
    // the transparent colour and stay opaque.
    const Picture picture = ResamplePicture(source, width, height, Interpolation::Sharpen);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

    // Transparency by exact colour match only: a pixel one step off the colour stays opaque.
    std::vector<std::uint8_t> transparent(count, 0);
    bool anyTransparent = false;
    if (parameters.IcoTransparent) {
        const auto key = parameters.IcoTransparentRgb;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = picture.Pixel(x, y);
                // The pixel bytes are in the order blue, green, red and are joined to 0xRRGGBB:
                // 0x10, 0x20, 0x30 becomes 0x302010.
                const std::uint32_t rgb = (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
                if (rgb == key) {
                    transparent[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = 1;
                    anyTransparent = true;
                }
            }
    }

    IndexedPicture indexed;
    if (bits != 32) {
        const int colors = 1 << bits;
        // A transparent pixel is drawn as black under its mask bit, so black must be in the
        // palette; one entry is kept free for it.
        indexed = QuantizeAdaptive(picture, anyTransparent ? colors - 1 : colors, 1.0F);
        if (anyTransparent) {
            // An existing black is used again. Otherwise it is appended, which still fits because
            // the reduction was held to one colour less, 15 of 16 or 255 of 256.
            auto black = std::find(indexed.palette.begin(), indexed.palette.end(), Rgb{0, 0, 0});
            if (black == indexed.palette.end())
                black = indexed.palette.insert(indexed.palette.end(), Rgb{0, 0, 0});
            const auto blackIndex = static_cast<std::uint8_t>(black - indexed.palette.begin());
            for (std::size_t i = 0; i < count; ++i)
                if (transparent[i] != 0)
                    indexed.indices[i] = blackIndex;
        }
        indexed.palette.resize(static_cast<std::size_t>(colors)); // icons carry a full palette
    }

    const std::size_t colorRow = PaddedRowBytes(width, bits);
    const std::size_t maskRow = PaddedRowBytes(width, 1);
    // Bitmap header, palette and both sets of rows, which are padded to four bytes. For 16 x 16 at
    // 4 bits: 40 + 16 * 4 + (8 + 4) * 16 = 296.
    const std::size_t imageBytes = 40U + indexed.palette.size() * 4U + (colorRow + maskRow) * static_cast<std::size_t>(height);

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.U16(0);
    w.U16(1); // icon
    w.U16(1); // one image
    // The size fields are single bytes, in which 0 stands for 256.
    w.U8(static_cast<unsigned>(width == 256 ? 0 : width));
    w.U8(static_cast<unsigned>(height == 256 ? 0 : height));
    w.U8(bits == 4 ? 16U : 0U);
    w.U8(0);
    w.U16(1);
    w.U16(static_cast<unsigned>(bits));
    w.U32(static_cast<std::uint32_t>(imageBytes));
    // The image data starts right after the 6-byte header and this one 16-byte directory entry.
    w.U32(6 + 16);

    w.U32(40);
    w.U32(static_cast<std::uint32_t>(width));
    w.U32(static_cast<std::uint32_t>(height * 2)); // colour rows and mask rows
    w.U16(1);
    w.U16(static_cast<unsigned>(bits));
    w.U32(0);
    w.U32(static_cast<std::uint32_t>((colorRow + maskRow) * static_cast<std::size_t>(height)));
    w.U32(0);
    w.U32(0);
    // A colour count of 0 means the full table for the bit depth, which is why the palette was
    // filled up to 16 or 256 entries.
    w.U32(0);
    w.U32(0);
    PutBgrxPalette(w, indexed.palette);

    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        const std::size_t rowIndex = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = rowIndex + static_cast<std::size_t>(x);
            if (bits == 32) {
                const std::uint8_t* p = picture.Pixel(x, y);
                const bool clear = transparent[i] != 0;
                // A transparent pixel has zero colour and zero alpha in addition to its mask bit;
                // every other pixel gets full alpha.
                w.U8(clear ? 0U : p[0]);
                w.U8(clear ? 0U : p[1]);
                w.U8(clear ? 0U : p[2]);
                w.U8(clear ? 0U : 255U);
            } else if (bits == 8) {
                w.U8(indexed.indices[i]);
            } else if ((x & 1) == 0) {
                // Two pixels share a byte, the left one in the high half: indices 3 and 10 give
                // 0x3A. Odd x writes nothing, and the last pixel of an odd width is paired with 0.
                const unsigned right = x + 1 < width ? indexed.indices[i + 1] : 0U;
                w.U8((static_cast<unsigned>(indexed.indices[i]) << 4) | right);
            }
        }
        w.Zeros(colorRow - (out.size() - start));
    }
    // The mask is written for 32 bits too. A set bit means transparent and the leftmost pixel has
    // the highest bit: at width 10, pixel 9 is 0x40 in the second byte. Bits beyond the width stay
    // 0.
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        const std::size_t rowIndex = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; x += 8) {
            unsigned byte = 0;
            for (int k = 0; k < 8 && x + k < width; ++k)
                if (transparent[rowIndex + static_cast<std::size_t>(x + k)] != 0)
                    byte |= 0x80U >> k;
            w.U8(byte);
        }
        w.Zeros(maskRow - (out.size() - start));
    }
    return out;
}

} // namespace velmora::imaging
