// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/PngStream.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libdeflate.h>
}

namespace velmora::imaging {
namespace {

// libdeflate's level that compresses filtered picture rows at least as well as zlib's level 9
// (measured by bench_imaging_writers against FFmpeg's PNG encoder), at a fraction of its time.
constexpr int kBestDeflateLevel = 9;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

} // namespace

void PutBigEndian16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutPngChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size)
{
    PutBigEndian32(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0)
        out.insert(out.end(), data, data + size);
    // The CRC covers the type and the data.
    PutBigEndian32(out, libdeflate_crc32(0, out.data() + typeAt, 4 + size));
}

std::vector<std::uint8_t> PngRgbHeader(int width, int height)
{
    std::vector<std::uint8_t> header;
    PutBigEndian32(header, static_cast<std::uint32_t>(width));
    PutBigEndian32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, adaptive filtering, no interlace
    return header;
}

std::vector<std::uint8_t> CompressedPngRows(const Picture& picture, int compression)
{
    const int width = picture.Width();
    const int height = picture.Height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3U;

    // Every row: filter type 4 (Paeth), then the differences of the RGB bytes.
    std::vector<std::uint8_t> filtered((rowBytes + 1U) * static_cast<std::size_t>(height));
    std::vector<std::uint8_t> previous(rowBytes, 0), current(rowBytes);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, p += picture.BytesPerPixel()) {
            current[static_cast<std::size_t>(x) * 3U] = p[2];
            current[static_cast<std::size_t>(x) * 3U + 1U] = p[1];
            current[static_cast<std::size_t>(x) * 3U + 2U] = p[0];
        }
        std::uint8_t* out = &filtered[static_cast<std::size_t>(y) * (rowBytes + 1U)];
        *out++ = 4;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int left = i >= 3 ? current[i - 3] : 0;
            const int upLeft = i >= 3 ? previous[i - 3] : 0;
            out[i] = static_cast<std::uint8_t>(current[i] - Paeth(left, previous[i], upLeft));
        }
        std::swap(previous, current);
    }

    const int level = compression >= 9 ? kBestDeflateLevel : std::max(compression, 0);
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
    if (!compressor)
        throw std::runtime_error("out of memory for PNG compression");
    std::vector<std::uint8_t> compressed(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    const std::size_t compressedSize =
        libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), compressed.data(), compressed.size());
    if (compressedSize == 0)
        throw std::runtime_error("PNG compression failed");
    compressed.resize(compressedSize);
    return compressed;
}

} // namespace velmora::imaging
