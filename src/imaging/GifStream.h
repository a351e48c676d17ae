// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Palette.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace velmora::imaging {

// One image block of a GIF stream: a rectangle of the screen with one colour index per pixel.
struct GifImageBlock {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::span<const std::uint8_t> Indices; // Width x Height, rows top-down
    // The block's own colour table; empty to use the global one. At most 256 colours; the table
    // is padded to a power of two when written.
    std::span<const Rgb> LocalColors;
};

// A GIF screen and its images are at most this many pixels in each direction.
inline constexpr int kGifMaxSide = 65535;

// Graphic control extension of one frame.
struct GifFrameControl {
    int DelayHundredths = 0;    // 0..65535
    int TransparentIndex = -1;  // -1: no transparent colour
};
// Every frame is written with disposal "do not dispose": the next frame draws over it, which the
// merge of unchanged pixels into transparency relies on.

// Where a stream's bytes go as they are made (a file being written); may throw.
using GifByteSink = std::function<void(std::span<const std::uint8_t> bytes)>;

// Writes a GIF89a stream through giflib, block by block, in stream order: Begin, then for every
// frame the optional loop extension, the control extension and the image, then End. Every call
// throws std::runtime_error with giflib's reason when the library reports a failure, and the
// sink's own failure when the sink fails.
class GifStreamWriter {
public:
    // Into memory: End returns the whole stream.
    GifStreamWriter();
    // To `sink`, in pieces of 64 KiB; End hands over the last and returns nothing.
    explicit GifStreamWriter(GifByteSink sink);
    ~GifStreamWriter();
    GifStreamWriter(const GifStreamWriter&) = delete;
    GifStreamWriter& operator=(const GifStreamWriter&) = delete;

    // Header and logical screen; an empty global table writes none.
    void Begin(int screenWidth, int screenHeight, std::span<const Rgb> globalColors);
    // "NETSCAPE2.0" application extension; loopCount 0 repeats for ever.
    void PutLoopExtension(int loopCount);
    void PutControl(const GifFrameControl& control);
    void PutImage(const GifImageBlock& image);
    // Trailer; returns the whole stream.
    std::vector<std::uint8_t> End();

    std::size_t BytesSoFar() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Bytes that one image block (descriptor, colour table and LZW data) takes in a stream; used to
// choose the smaller of two encodings of the same frame.
std::size_t EncodedImageSize(const GifImageBlock& image, std::span<const Rgb> globalColors);

} // namespace velmora::imaging
