// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ownership and conversions for libimagequant objects, shared by the still-picture palettes and
// the animated GIF.

#include "imaging/Palette.h"
#include "imaging/Picture.h"

extern "C" {
#include <libimagequant.h>
}

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::imaging::liq {

struct AttrDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct ImageDeleter {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct ResultDeleter {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
struct HistogramDeleter {
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
};
using Attr = std::unique_ptr<liq_attr, AttrDeleter>;
using Image = std::unique_ptr<liq_image, ImageDeleter>;
using Result = std::unique_ptr<liq_result, ResultDeleter>;
using Histogram = std::unique_ptr<liq_histogram, HistogramDeleter>;

// A failure of the quantiser: std::bad_alloc when it ran out of memory, else std::runtime_error.
inline void ThrowIfOutOfMemory(liq_error error)
{
    if (error == LIQ_OUT_OF_MEMORY) {
        throw std::bad_alloc();
    }
    if (error != LIQ_OK) {
        throw std::runtime_error("colour quantisation failed (code " + std::to_string(static_cast<int>(error)) + ")");
    }
}

// The palette a result holds now (after a remapping, the one that remapping used).
inline std::vector<Rgb> PaletteOf(liq_result* result)
{
    const liq_palette* palette = liq_get_palette(result);
    std::vector<Rgb> colours;
    colours.reserve(palette->count);
    for (unsigned int i = 0; i < palette->count; ++i) {
        colours.push_back(Rgb{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    }
    return colours;
}

// RGBA rows for the quantiser from a picture of either layout. Pixels marked in `transparent`
// (empty, or one flag per pixel) become (0, 0, 0, 0).
inline std::vector<std::uint8_t> ToRgba(const Picture& picture, const std::vector<std::uint8_t>& transparent = {})
{
    const int width = picture.Width();
    const int bpp = picture.BytesPerPixel();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(picture.Height()) * 4U);
    std::uint8_t* q = rgba.data();
    std::size_t i = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, p += bpp, q += 4, ++i) {
            if (!transparent.empty() && transparent[i]) {
                continue;
            }
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = 255;
        }
    }
    return rgba;
}

} // namespace velmora::imaging::liq
