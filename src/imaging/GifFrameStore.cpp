// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/GifFrameStore.h"

#include <libdeflate.h>

#include <new>
#include <stdexcept>
#include <utility>

namespace velmora::imaging {

namespace {

// Fast deflate: the frames are read back once or twice and then given up, so time matters more
// than the last percent of size.
constexpr int kCompressionLevel = 1;

struct DecompressorFreer {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

} // namespace

// Keeps one compressor for the life of the store, so that each Add reuses its working memory
// instead of allocating it afresh. A libdeflate compressor must not be used by two threads at
// once, so calls that reach Deflate have to come one after another.
class GifFrameStore::Deflater {
public:
    Deflater() : compressor_(libdeflate_alloc_compressor(kCompressionLevel))
    {
        if (!compressor_) {
            throw std::bad_alloc();
        }
    }

    std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes)
    {
        // The bound is the worst case for this many bytes, so a result of 0 cannot come from bytes
        // that compress badly and is treated as a broken assumption.
        std::vector<std::uint8_t> deflated(libdeflate_deflate_compress_bound(compressor_.get(), bytes.size()));
        const std::size_t size =
            libdeflate_deflate_compress(compressor_.get(), bytes.data(), bytes.size(), deflated.data(), deflated.size());
        if (size == 0) {
            throw std::logic_error("deflate found no room within its own bound");
        }
        deflated.resize(size);
        // The buffer was allocated at the worst-case size; without this a small result would go on
        // holding all of that memory while it waits.
        deflated.shrink_to_fit();
        return deflated;
    }

private:
    struct CompressorFreer {
        void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
    };
    std::unique_ptr<libdeflate_compressor, CompressorFreer> compressor_;
};

std::vector<std::uint8_t> DeflateBytes(std::span<const std::uint8_t> bytes)
{
    struct CompressorFreer {
        void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
    };
    // Made anew for each call, so calls on different threads share no compressor.
    const std::unique_ptr<libdeflate_compressor, CompressorFreer> compressor(libdeflate_alloc_compressor(kCompressionLevel));
    if (!compressor) {
        throw std::bad_alloc();
    }
    std::vector<std::uint8_t> deflated(libdeflate_deflate_compress_bound(compressor.get(), bytes.size()));
    const std::size_t size =
        libdeflate_deflate_compress(compressor.get(), bytes.data(), bytes.size(), deflated.data(), deflated.size());
    if (size == 0) {
        throw std::logic_error("deflate found no room within its own bound");
    }
    deflated.resize(size);
    deflated.shrink_to_fit();
    return deflated;
}

std::vector<std::uint8_t> InflateBytes(std::span<const std::uint8_t> deflated, std::size_t size)
{
    const std::unique_ptr<libdeflate_decompressor, DecompressorFreer> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) {
        throw std::bad_alloc();
    }
    std::vector<std::uint8_t> bytes(size);
    // With no place given for the actual length, libdeflate succeeds only when the output fills
    // the buffer exactly, so `size` must be the original length, neither less nor more.
    if (libdeflate_deflate_decompress(decompressor.get(), deflated.data(), deflated.size(), bytes.data(), bytes.size(),
                                      nullptr) != LIBDEFLATE_SUCCESS) {
        throw std::logic_error("bytes held deflated could not be inflated");
    }
    return bytes;
}

GifFrameStore::GifFrameStore(int width, int height)
    : width_(width), height_(height), deflater_(std::make_unique<Deflater>())
{
}

// Defined here because destroying the unique_ptr needs the complete Deflater, which the header
// only declares.
GifFrameStore::~GifFrameStore() = default;

void GifFrameStore::Add(const Picture& screen)
{
    if (screen.Width() != width_ || screen.Height() != height_ || screen.Layout() != PixelLayout::Bgr24) {
        throw std::invalid_argument("GIF frame does not match the screen");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    std::vector<std::uint8_t> differences(rowBytes * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = screen.Row(y);
        std::uint8_t* out = differences.data() + rowBytes * static_cast<std::size_t>(y);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The first pixel of a row is kept as it is, so each row can be restored by itself.
            // Differences wrap modulo 256: blue values 10, 12, 5 are stored as 10, 2, 249.
            out[i] = static_cast<std::uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0));
        }
    }
    frames_.push_back(deflater_->Deflate(differences));
}

Picture GifFrameStore::Frame(std::size_t index) const
{
    const std::vector<std::uint8_t>& deflated = frames_.at(index);
    // A decompressor per call leaves no state shared between readers, which is what lets several
    // threads read frames at once while none is being added or taken.
    const std::unique_ptr<libdeflate_decompressor, DecompressorFreer> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) {
        throw std::bad_alloc();
    }
    Picture screen(width_, height_, PixelLayout::Bgr24);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    std::vector<std::uint8_t> differences(rowBytes * static_cast<std::size_t>(height_));
    if (libdeflate_deflate_decompress(decompressor.get(), deflated.data(), deflated.size(), differences.data(),
                                      differences.size(), nullptr) != LIBDEFLATE_SUCCESS) {
        throw std::logic_error("a stored GIF frame could not be inflated");
    }
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* in = differences.data() + rowBytes * static_cast<std::size_t>(y);
        std::uint8_t* row = screen.Row(y);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // Must run from left to right, as it adds to the pixel just restored. The wrap undoes
            // itself: 249 + 12 = 261, which is 5 again.
            row[i] = static_cast<std::uint8_t>(in[i] + (i >= 3 ? row[i - 3] : 0));
        }
    }
    return screen;
}

Picture GifFrameStore::Take(std::size_t index)
{
    Picture screen = Frame(index);
    // Swapping with an empty vector releases the memory, which clear() would keep. The slot stays,
    // so later indices and Count do not shift, but reading this index again throws. It comes after
    // Frame, so a failed read loses nothing.
    std::vector<std::uint8_t>().swap(frames_.at(index));
    return screen;
}

std::size_t GifFrameStore::HeldBytes() const
{
    std::size_t bytes = 0;
    for (const auto& frame : frames_) {
        // Capacity is what is really allocated; a frame already taken adds nothing.
        bytes += frame.capacity();
    }
    return bytes;
}

} // namespace velmora::imaging
