// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

#include <algorithm>

namespace velmora::imaging {

std::vector<std::uint8_t> PcxEncoder::Encode(const Picture& picture, const SaveParameters&) const
{
    CheckEncodable(picture, 65535, "PCX");
    const IndexedPicture indexed = ReduceToDepth(picture, 8);
    const int width = picture.Width();
    const int height = picture.Height();
    const int bytesPerLine = width + (width & 1); // even, as the format asks

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.U8(10); // manufacturer
    w.U8(5);  // version 3.0 and later, with the 256-colour palette at the end
    w.U8(1);  // run-length encoding
    w.U8(8);  // bits per pixel per plane
    w.U16(0);
    w.U16(0);
    w.U16(static_cast<unsigned>(width - 1));
    w.U16(static_cast<unsigned>(height - 1));
    w.U16(72);
    w.U16(72);
    w.Zeros(48); // the 16-colour header palette is unused
    w.U8(0);
    w.U8(1); // one plane
    w.U16(static_cast<unsigned>(bytesPerLine));
    w.U16(1); // colour palette
    w.U16(0);
    w.U16(0);
    w.Zeros(54);

    std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine), 0);
    for (int y = 0; y < height; ++y) {
        std::copy_n(&indexed.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)], width, line.begin());
        // Runs of up to 63 equal bytes as 0xC0 | count, value; a single byte below 0xC0 stands
        // for itself.
        for (int x = 0; x < bytesPerLine;) {
            int run = 1;
            while (x + run < bytesPerLine && run < 63 && line[static_cast<std::size_t>(x + run)] == line[static_cast<std::size_t>(x)])
                ++run;
            const std::uint8_t value = line[static_cast<std::size_t>(x)];
            if (run > 1 || value >= 0xC0)
                w.U8(0xC0U | static_cast<unsigned>(run));
            w.U8(value);
            x += run;
        }
    }
    w.U8(0x0C);
    for (int i = 0; i < 256; ++i) {
        const Rgb c = i < static_cast<int>(indexed.palette.size()) ? indexed.palette[static_cast<std::size_t>(i)] : Rgb{};
        w.U8(c.R);
        w.U8(c.G);
        w.U8(c.B);
    }
    return out;
}

} // namespace velmora::imaging
