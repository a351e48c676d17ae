// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

#include <algorithm>
#include <cstring>

namespace velmora::imaging {
namespace {

// Run-length packets of one row (packets never cross rows): a run of 2..128 equal pixels is one
// header byte 0x80 | (n - 1) and one pixel; other pixels go in raw packets of up to 128.
void AppendRunLengthRow(std::vector<std::uint8_t>& out, const std::uint8_t* row, int width, int pixelBytes)
{
    auto same = [&](int a, int b) { return std::memcmp(row + a * pixelBytes, row + b * pixelBytes, static_cast<std::size_t>(pixelBytes)) == 0; };
    int x = 0;
    while (x < width) {
        int run = 1;
        // A run stops at 128 because the header has seven bits for the length less one; a longer
        // stretch goes on in the next packet.
        while (x + run < width && run < 128 && same(x, x + run))
            ++run;
        if (run >= 2) {
            // A run of 5 pixels gets the header 0x84.
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), row + x * pixelBytes, row + (x + 1) * pixelBytes);
            x += run;
            continue;
        }
        int raw = 1;
        // The raw packet ends before a pixel that equals its follower, so that the next turn can
        // start a run there: A B C C becomes a raw packet of 2 (header 1) and a run of 2 (header
        // 0x81).
        while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(x + raw, x + raw + 1)))
            ++raw;
        out.push_back(static_cast<std::uint8_t>(raw - 1));
        out.insert(out.end(), row + x * pixelBytes, row + (x + raw) * pixelBytes);
        x += raw;
    }
}

} // namespace

// Reduces the colours if the parameters ask for it, then writes header, colour map, rows and
// footer in file order.
std::vector<std::uint8_t> TgaEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, 65535, "TGA");
    const bool trueColor = parameters.SamplesPerPixel != 1;
    const bool blackWhite = !trueColor && parameters.BitsPerSample == 1;
    IndexedPicture indexed;
    // For true colour `indexed` stays empty and the rows come from the picture itself.
    if (!trueColor)
        indexed = ReduceToDepth(picture, blackWhite ? 1 : 8);

    const int width = picture.Width();
    const int height = picture.Height();
    const bool mapped = !trueColor && !blackWhite;
    // 1 is colour-mapped, 2 true colour and 3 grey; adding 8 marks run-length packets, so
    // compressed true colour is 10. Black and white goes out as grey and needs no map.
    const int type = (trueColor ? 2 : (blackWhite ? 3 : 1)) + (parameters.TgaCompressed ? 8 : 0);
    const int pixelBytes = trueColor ? 3 : 1;

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.U8(0);              // no image id
    w.U8(mapped ? 1 : 0); // colour map present
    w.U8(static_cast<unsigned>(type));
    w.U16(0); // first colour map entry
    w.U16(mapped ? static_cast<unsigned>(indexed.palette.size()) : 0U);
    w.U8(mapped ? 24 : 0);
    w.U16(0); // origin
    w.U16(0);
    w.U16(static_cast<unsigned>(width));
    w.U16(static_cast<unsigned>(height));
    w.U8(static_cast<unsigned>(pixelBytes * 8));
    w.U8(0x20); // rows stored top-down
    if (mapped)
        for (const Rgb& c : indexed.palette) {
            w.U8(c.B);
            w.U8(c.G);
            w.U8(c.R);
        }

    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(pixelBytes));
    for (int y = 0; y < height; ++y) {
        if (trueColor) {
            const std::uint8_t* p = picture.Row(y);
            // These rows already have the file's byte order. The buffer holds width * 3 bytes, so
            // the stride must be exactly that.
            if (picture.Layout() == PixelLayout::Bgr24) {
                std::copy_n(p, picture.Stride(), row.begin());
            } else {
                // Other layouts keep only the first three bytes of each pixel.
                for (int x = 0; x < width; ++x, p += picture.BytesPerPixel())
                    std::copy(p, p + 3, row.begin() + x * 3);
            }
        } else {
            const auto* index = &indexed.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
            for (int x = 0; x < width; ++x)
                row[static_cast<std::size_t>(x)] = blackWhite ? static_cast<std::uint8_t>(index[x] != 0 ? 255 : 0) : index[x];
        }
        // Packing row by row is what keeps packets from crossing rows.
        if (parameters.TgaCompressed)
            AppendRunLengthRow(out, row.data(), width, pixelBytes);
        else
            out.insert(out.end(), row.begin(), row.end());
    }
    // TGA 2.0 footer without extension or developer areas.
    w.U32(0);
    w.U32(0);
    // Readers recognise a 2.0 file by this text at its very end, so nothing may be appended after
    // it. The footer is 26 bytes: two zero offsets of 4 and these 18.
    const char signature[] = "TRUEVISION-XFILE.";
    out.insert(out.end(), signature, signature + sizeof signature); // with its terminating zero
    return out;
}

} // namespace velmora::imaging
