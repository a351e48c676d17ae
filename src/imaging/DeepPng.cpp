// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/DeepPicture.h"
#include "imaging/PngStream.h"

#include <libdeflate.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace velmora::imaging {

namespace {

// Turns a picture of 16-bit RGB samples into a complete PNG in memory. The rows are filtered into
// one buffer, that buffer is compressed as a single zlib stream, and the stream is cut into data
// chunks between the header chunks and the end chunk. A picture of the wrong shape or a failed
// compression throws, so no partial PNG is returned.
struct DeflaterFreer {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// The rows as PNG stores them: each row's filter byte, then its samples big-endian, each row
// filtered by its difference to the row above ("Up"), which smooth video pictures compress well.
std::vector<std::uint8_t> FilteredRows(const DeepPicture& picture)
{
    // Three samples of two bytes make 6 bytes a pixel: a row 4 pixels wide takes 24 bytes, and 25
    // with its filter byte.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width) * 6;
    std::vector<std::uint8_t> rows((rowBytes + 1) * static_cast<std::size_t>(picture.Height));
    // The first row has no row above it; PNG counts that one as zeros, so the first row's bytes
    // are stored unchanged.
    std::vector<std::uint8_t> above(rowBytes, 0);
    std::vector<std::uint8_t> current(rowBytes);
    std::uint8_t* out = rows.data();
    for (int y = 0; y < picture.Height; ++y) {
        const std::uint16_t* samples = picture.Pixel(0, y);
        for (std::size_t index = 0; index < rowBytes / 2; ++index) {
            current[2 * index] = static_cast<std::uint8_t>(samples[index] >> 8);
            current[2 * index + 1] = static_cast<std::uint8_t>(samples[index] & 0xFF);
        }
        *out++ = 2; // Up
        // The subtraction wraps at 256, as PNG filters do: 3 below 5 is stored as 254, and a
        // reader's 254 + 5 gives 3 again.
        for (std::size_t index = 0; index < rowBytes; ++index) {
            *out++ = static_cast<std::uint8_t>(current[index] - above[index]);
        }
        // The next row needs this row's unfiltered bytes; the buffer swapped into `current` is
        // overwritten in full.
        std::swap(above, current);
    }
    return rows;
}

} // namespace

std::vector<std::uint8_t> EncodeDeepPng(const DeepPicture& picture, int compression)
{
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Rgb.size() != static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 3) {
        throw std::runtime_error("no 16-bit picture to write as PNG");
    }
    const std::vector<std::uint8_t> filtered = FilteredRows(picture);
    std::unique_ptr<libdeflate_compressor, DeflaterFreer> compressor(
        libdeflate_alloc_compressor(std::clamp(compression, 0, 9)));
    if (!compressor) {
        throw std::runtime_error("out of memory for PNG compression");
    }
    std::vector<std::uint8_t> compressed(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    const std::size_t compressedSize =
        libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), compressed.data(), compressed.size());
    if (compressedSize == 0) {
        throw std::runtime_error("PNG compression failed");
    }
    compressed.resize(compressedSize);

    std::vector<std::uint8_t> png(std::begin(kPngSignature), std::end(kPngSignature));
    std::vector<std::uint8_t> header;
    PutBigEndian32(header, static_cast<std::uint32_t>(picture.Width));
    PutBigEndian32(header, static_cast<std::uint32_t>(picture.Height));
    header.insert(header.end(), {16, 2, 0, 0, 0}); // 16 bits, RGB, deflate, no filter choice, no interlace
    PutPngChunk(png, "IHDR", header.data(), header.size());
    // PNG wants this colour chunk ahead of the first IDAT.
    const std::uint8_t codePoints[4] = {picture.Primaries, picture.Transfer, picture.Matrix,
                                        static_cast<std::uint8_t>(picture.FullRange ? 1 : 0)};
    PutPngChunk(png, "cICP", codePoints, sizeof codePoints);
    // The chunks carry consecutive pieces of one zlib stream, and the last takes what remains.
    for (std::size_t at = 0; at < compressed.size(); at += kPngDataChunk) {
        PutPngChunk(png, "IDAT", compressed.data() + at, std::min(kPngDataChunk, compressed.size() - at));
    }
    PutPngChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace velmora::imaging
