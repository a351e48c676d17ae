// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

#include <algorithm>

namespace velmora::imaging {
namespace {

// The layouts of a PCX scan line that the writer uses.
struct PcxForm {
    int BitsPerPlane;
    int Planes;
};

PcxForm FormFor(const SaveParameters& parameters)
{
    if (parameters.SamplesPerPixel != 1)
        return {8, 3};
    if (parameters.BitsPerSample == 1)
        return {1, 1};
    if (parameters.BitsPerSample == 4)
        return {1, 4};
    return {8, 1};
}

// Runs of up to 63 equal bytes as 0xC0 | count, value; a single byte below 0xC0 stands for
// itself. Runs stay inside one plane's part of the line.
void AppendRunLength(ByteWriter& w, const std::vector<std::uint8_t>& line)
{
    const int length = static_cast<int>(line.size());
    for (int x = 0; x < length;) {
        int run = 1;
        while (x + run < length && run < 63 && line[static_cast<std::size_t>(x + run)] == line[static_cast<std::size_t>(x)])
            ++run;
        const std::uint8_t value = line[static_cast<std::size_t>(x)];
        if (run > 1 || value >= 0xC0)
            w.U8(0xC0U | static_cast<unsigned>(run));
        w.U8(value);
        x += run;
    }
}

} // namespace

std::vector<std::uint8_t> PcxEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, 65535, "PCX");
    const PcxForm form = FormFor(parameters);
    const int width = picture.Width();
    const int height = picture.Height();
    IndexedPicture indexed;
    if (form.Planes != 3)
        indexed = ReduceToDepth(picture, form.Planes == 4 ? 4 : form.BitsPerPlane);
    const int lineBytes = form.BitsPerPlane == 8 ? width : (width + 7) / 8;
    const int bytesPerLine = lineBytes + (lineBytes & 1); // even, as the format asks

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.U8(10); // manufacturer
    w.U8(5);  // version 3.0 and later, with the 256-colour palette at the end
    w.U8(1);  // run-length encoding
    w.U8(static_cast<unsigned>(form.BitsPerPlane));
    w.U16(0);
    w.U16(0);
    w.U16(static_cast<unsigned>(width - 1));
    w.U16(static_cast<unsigned>(height - 1));
    w.U16(72);
    w.U16(72);
    if (form.BitsPerPlane == 1) {
        // The 16-colour palette of the header holds the colours of 1- and 4-plane pictures.
        for (int i = 0; i < 16; ++i) {
            const Rgb c = i < static_cast<int>(indexed.palette.size()) ? indexed.palette[static_cast<std::size_t>(i)] : Rgb{};
            w.U8(c.R);
            w.U8(c.G);
            w.U8(c.B);
        }
    } else {
        w.Zeros(48); // unused
    }
    w.U8(0);
    w.U8(static_cast<unsigned>(form.Planes));
    w.U16(static_cast<unsigned>(bytesPerLine));
    w.U16(1); // colour palette
    w.U16(0);
    w.U16(0);
    w.Zeros(54);

    std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine), 0);
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < form.Planes; ++plane) {
            std::fill(line.begin(), line.end(), std::uint8_t{0});
            if (form.Planes == 3) {
                // Red, green, blue planes from the BGR pixels.
                const std::uint8_t* p = picture.Row(y);
                for (int x = 0; x < width; ++x, p += picture.BytesPerPixel())
                    line[static_cast<std::size_t>(x)] = p[2 - plane];
            } else if (form.BitsPerPlane == 8) {
                std::copy_n(&indexed.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)], width, line.begin());
            } else {
                // Bit `plane` of each palette index, leftmost pixel in the high bit.
                for (int x = 0; x < width; ++x) {
                    const unsigned bit = (indexed.At(x, y) >> plane) & 1U;
                    line[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(bit << (7 - x % 8));
                }
            }
            AppendRunLength(w, line);
        }
    }
    if (form.BitsPerPlane == 8 && form.Planes == 1) {
        w.U8(0x0C);
        for (int i = 0; i < 256; ++i) {
            const Rgb c = i < static_cast<int>(indexed.palette.size()) ? indexed.palette[static_cast<std::size_t>(i)] : Rgb{};
            w.U8(c.R);
            w.U8(c.G);
            w.U8(c.B);
        }
    }
    return out;
}

std::vector<std::uint8_t> DcxEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    // The page table has room for 1023 pages and ends with a zero offset; the one page follows it.
    constexpr std::uint32_t kMagic = 987654321;
    constexpr std::size_t kTableEntries = 1024;
    constexpr std::uint32_t kFirstPage = 4 + 4 * kTableEntries;
    const std::vector<std::uint8_t> page = PcxEncoder().Encode(picture, parameters);
    std::vector<std::uint8_t> out;
    out.reserve(kFirstPage + page.size());
    ByteWriter w(out);
    w.U32(kMagic);
    w.U32(kFirstPage);
    w.Zeros(4 * (kTableEntries - 1));
    out.insert(out.end(), page.begin(), page.end());
    return out;
}

} // namespace velmora::imaging
