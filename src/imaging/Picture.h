// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/MemoryHeadroom.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::imaging {

// Byte order of one pixel in memory. Bgrx32 is the preview's 32-bit frame (the fourth byte is
// unused), Bgr24 the 24-bit working picture that the run and the capture write.
enum class PixelLayout { Bgrx32, Bgr24 };

constexpr int BytesPerPixel(PixelLayout layout) { return layout == PixelLayout::Bgrx32 ? 4 : 3; }

// A top-down picture buffer with tightly packed rows (stride = width x bytes per pixel).
class Picture {
public:
    Picture() = default;
    // Throws std::bad_alloc when the buffer cannot be had with room to spare (RequireHeadroomFor).
    Picture(int width, int height, PixelLayout layout)
        : width_(width), height_(height), layout_(layout), bytes_(CheckedBuffer(width, height, layout))
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelLayout Layout() const { return layout_; }
    int BytesPerPixel() const { return imaging::BytesPerPixel(layout_); }
    std::size_t Stride() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(BytesPerPixel()); }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }

    std::uint8_t* Row(int y) { return bytes_.data() + static_cast<std::size_t>(y) * Stride(); }
    const std::uint8_t* Row(int y) const { return bytes_.data() + static_cast<std::size_t>(y) * Stride(); }
    std::uint8_t* Pixel(int x, int y) { return Row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(BytesPerPixel()); }
    const std::uint8_t* Pixel(int x, int y) const { return Row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(BytesPerPixel()); }

    std::span<std::uint8_t> Bytes() { return bytes_; }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    bool operator==(const Picture&) const = default;

private:
    static std::vector<std::uint8_t> CheckedBuffer(int width, int height, PixelLayout layout)
    {
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                  static_cast<std::size_t>(imaging::BytesPerPixel(layout));
        RequireHeadroomFor(bytes);
        return std::vector<std::uint8_t>(bytes);
    }

    int width_ = 0;
    int height_ = 0;
    PixelLayout layout_ = PixelLayout::Bgr24;
    std::vector<std::uint8_t> bytes_;
};

} // namespace velmora::imaging
