// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

#include <string>

namespace velmora::imaging {
namespace {

// Writes a picture as a binary portable anymap: a short text header, then the raw samples, top row
// first. The kind is settled before anything is written, and a fixed kind wins over the save
// parameters; with ByParameters, 3 samples give a pixmap, 1 sample of 1 bit a bitmap and 1 sample
// of 8 bits a graymap. Each kind then appends its own header and rows to the same output vector.
PortableAnymap KindFor(PortableAnymap kind, const SaveParameters& parameters)
{
    if (kind != PortableAnymap::ByParameters)
        return kind;
    if (parameters.SamplesPerPixel != 1)
        return PortableAnymap::Pixmap;
    return parameters.BitsPerSample == 1 ? PortableAnymap::Bitmap : PortableAnymap::Graymap;
}

// A pixmap of 640x480 starts "P6\n640 480\n255\n". A bitmap has no maximum line, and a reader
// would take one for pixels.
void PutHeader(std::vector<std::uint8_t>& out, const char* magic, int width, int height, bool withMaximum)
{
    std::string header = std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    if (withMaximum)
        header += "255\n";
    out.insert(out.end(), header.begin(), header.end());
}

} // namespace

std::vector<std::uint8_t> PortableAnymapEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    // The format sets no limit of its own; this one keeps every size a 32-bit reader can take.
    CheckEncodable(picture, 65535, "portable anymap");
    const int width = picture.Width();
    const int height = picture.Height();
    std::vector<std::uint8_t> out;
    switch (KindFor(kind_, parameters)) {
    case PortableAnymap::Pixmap: {
        PutHeader(out, "P6", width, height, true);
        const std::size_t header = out.size();
        out.resize(header + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3U);
        // Taken after the resize, which may move the buffer.
        std::uint8_t* to = out.data() + header;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* p = picture.Row(y);
            for (int x = 0; x < width; ++x, p += picture.BytesPerPixel(), to += 3) {
                to[0] = p[2];
                to[1] = p[1];
                to[2] = p[0];
            }
        }
        break;
    }
    case PortableAnymap::Graymap: {
        PutHeader(out, "P5", width, height, true);
        const std::size_t header = out.size();
        out.resize(header + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        std::uint8_t* to = out.data() + header;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* p = picture.Row(y);
            // The weights add up to 100, so white stays 255 and each result fits a byte; the
            // division truncates: pure green gives 71 * 255 / 100 = 181.
            for (int x = 0; x < width; ++x, p += picture.BytesPerPixel())
                *to++ = static_cast<std::uint8_t>((21 * p[2] + 71 * p[1] + 8 * p[0]) / 100);
        }
        break;
    }
    case PortableAnymap::Bitmap:
    // KindFor never returns ByParameters; its label only completes the switch.
    case PortableAnymap::ByParameters: {
        PutHeader(out, "P4", width, height, false);
        const IndexedPicture bw = ReduceToBlackWhite(picture, DitherMode::Nearest);
        const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7U) / 8U;
        for (int y = 0; y < height; ++y) {
            // Starts as all white, padding bits included. The leftmost pixel is the highest bit: a
            // black pixel at x = 10 sets 0x20 in byte 1.
            std::vector<std::uint8_t> row(rowBytes, 0);
            for (int x = 0; x < width; ++x) {
                // In a bitmap 1 is black; the palette's index 0 is black.
                if (bw.At(x, y) == 0)
                    row[static_cast<std::size_t>(x) / 8U] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
            }
            out.insert(out.end(), row.begin(), row.end());
        }
        break;
    }
    }
    return out;
}

} // namespace velmora::imaging
