// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora::imaging {

// The frames of a "Best Quality" GIF while they wait for the finish, each held deflated without
// loss (every byte as the difference from the same byte of the pixel to its left, which turns the
// smooth areas of a picture into long runs). A 720p frame of real video then takes a third to a
// tenth of its 2.7 MB, so a full strip no longer holds every frame as 24-bit pixels.
// Bytes deflated without loss, fast, and inflated again to their `size`; for what waits long in
// memory and is read once or twice.
std::vector<std::uint8_t> DeflateBytes(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> InflateBytes(std::span<const std::uint8_t> deflated, std::size_t size);

class GifFrameStore {
public:
    // Frames are screen-sized BGR24 pictures of width x height.
    GifFrameStore(int width, int height);
    ~GifFrameStore();
    GifFrameStore(const GifFrameStore&) = delete;
    GifFrameStore& operator=(const GifFrameStore&) = delete;

    // Throws std::invalid_argument for a picture that is not a screen, std::bad_alloc when memory
    // runs short.
    void Add(const Picture& screen);
    std::size_t Count() const { return frames_.size(); }
    // The frame as it was added. Frames may be read from several threads at once.
    Picture Frame(std::size_t index) const;
    // The frame as it was added; its bytes are given up.
    Picture Take(std::size_t index);
    // The bytes the frames take now.
    std::size_t HeldBytes() const;

private:
    class Deflater;
    int width_;
    int height_;
    std::unique_ptr<Deflater> deflater_;
    std::vector<std::vector<std::uint8_t>> frames_;
};

} // namespace velmora::imaging
