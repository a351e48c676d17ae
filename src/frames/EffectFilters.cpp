// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/EffectFilters.h"

#include <algorithm>
#include <cstdint>

namespace velmora::effects {
namespace {

using imaging::Picture;
using imaging::PixelLayout;

constexpr int ColourChannels = 3;

// The new value of one channel from its old value and the sum of its four diagonal samples.
struct BlurRule {
    static std::uint8_t Apply(int /*centre*/, int sampleSum) { return static_cast<std::uint8_t>(sampleSum >> 2); }
};

struct SharpenRule {
    // Truncation toward zero followed by clamping sends every negative quotient to 0, so only the
    // positive side needs a division.
    static std::uint8_t Apply(int centre, int sampleSum)
    {
        const int weighted = 10 * centre - sampleSum;
        return static_cast<std::uint8_t>(weighted <= 0 ? 0 : std::min(weighted / 6, 255));
    }
};

// Pictures are stored top-down, while the visiting order runs from the bottom row upwards. For the
// row at top-down index y, the row "d below in visiting order" (already done, new values) is y + d
// and the row "d further on" (not yet visited, old values) is y - d, both clamped to the picture.
//
// General case: reads everything through the picture itself, pixel by pixel, so a sample that
// falls on the current row (clamped rows at the picture's edges) is read with its new value left
// of x and its old value at or right of x.
template <int Bpp, class Rule>
void DiagonalRowInPlace(Picture& picture, int y, int offset)
{
    const int width = picture.Width();
    const int height = picture.Height();
    std::uint8_t* row = picture.Row(y);
    const std::uint8_t* done = picture.Row(std::min(y + offset, height - 1));
    const std::uint8_t* ahead = picture.Row(std::max(y - offset, 0));
    for (int x = 0; x < width; ++x) {
        const int left = std::max(x - offset, 0) * Bpp;
        const int right = std::min(x + offset, width - 1) * Bpp;
        for (int c = 0; c < ColourChannels; ++c) {
            const int sum = done[left + c] + done[right + c] + ahead[left + c] + ahead[right + c];
            row[x * Bpp + c] = Rule::Apply(row[x * Bpp + c], sum);
        }
    }
}

// Rows whose samples all lie on two other rows: the current row is read only at the centre, so
// the whole row can be computed in one sweep.
template <int Bpp, class Rule>
void DiagonalRowFromOthers(std::uint8_t* __restrict row, const std::uint8_t* __restrict done,
                           const std::uint8_t* __restrict ahead, int width, int offset)
{
    auto edgePixel = [&](int x) {
        const int left = std::max(x - offset, 0) * Bpp;
        const int right = std::min(x + offset, width - 1) * Bpp;
        for (int c = 0; c < ColourChannels; ++c) {
            const int sum = done[left + c] + done[right + c] + ahead[left + c] + ahead[right + c];
            row[x * Bpp + c] = Rule::Apply(row[x * Bpp + c], sum);
        }
    };
    const int innerBegin = std::min(offset, width);
    const int innerEnd = std::max(width - offset, innerBegin);
    for (int x = 0; x < innerBegin; ++x) {
        edgePixel(x);
    }
    const int step = offset * Bpp;
    if constexpr (Bpp == 3) {
        // Every byte is a colour byte: one flat loop over the inner bytes.
        for (int i = innerBegin * 3; i < innerEnd * 3; ++i) {
            const int sum = done[i - step] + done[i + step] + ahead[i - step] + ahead[i + step];
            row[i] = Rule::Apply(row[i], sum);
        }
    } else {
        for (int x = innerBegin; x < innerEnd; ++x) {
            const int i = x * Bpp;
            for (int c = 0; c < ColourChannels; ++c) {
                const int sum = done[i + c - step] + done[i + c + step] + ahead[i + c - step] + ahead[i + c + step];
                row[i + c] = Rule::Apply(row[i + c], sum);
            }
        }
    }
    for (int x = innerEnd; x < width; ++x) {
        edgePixel(x);
    }
}

template <int Bpp, class Rule>
void DiagonalPass(Picture& picture, int offset)
{
    const int height = picture.Height();
    for (int y = height - 1; y >= 0; --y) {
        const bool samplesOnOtherRows = y + offset <= height - 1 && y - offset >= 0;
        if (samplesOnOtherRows) {
            DiagonalRowFromOthers<Bpp, Rule>(picture.Row(y), picture.Row(y + offset), picture.Row(y - offset),
                                             picture.Width(), offset);
        } else {
            DiagonalRowInPlace<Bpp, Rule>(picture, y, offset);
        }
    }
}

template <class Rule>
void DiagonalPassForLayout(Picture& picture, int offset)
{
    if (picture.Empty()) {
        return;
    }
    if (picture.Layout() == PixelLayout::Bgrx32) {
        DiagonalPass<4, Rule>(picture, offset);
    } else {
        DiagonalPass<3, Rule>(picture, offset);
    }
}

template <int Bpp>
void EmbossRows(Picture& picture)
{
    const int width = picture.Width();
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.Row(y);
        // Left to right: the right-hand neighbour is still unchanged when it is read.
        if constexpr (Bpp == 3) {
            for (int i = 0; i < (width - 1) * 3; ++i) {
                row[i] = static_cast<std::uint8_t>((255 - row[i] + row[i + 3]) >> 1);
            }
        } else {
            for (int x = 0; x < width - 1; ++x) {
                std::uint8_t* pixel = row + x * Bpp;
                for (int c = 0; c < ColourChannels; ++c) {
                    pixel[c] = static_cast<std::uint8_t>((255 - pixel[c] + pixel[c + Bpp]) >> 1);
                }
            }
        }
        std::uint8_t* last = row + (width - 1) * Bpp;
        std::fill(last, last + ColourChannels, std::uint8_t{127});
    }
}

} // namespace

void Emboss(Picture& picture)
{
    if (picture.Empty()) {
        return;
    }
    if (picture.Layout() == PixelLayout::Bgrx32) {
        EmbossRows<4>(picture);
    } else {
        EmbossRows<3>(picture);
    }
}

void BlurPass(Picture& picture, int offset)
{
    DiagonalPassForLayout<BlurRule>(picture, offset);
}

void Blur(Picture& picture)
{
    for (int offset = 1; offset <= 3; ++offset) {
        BlurPass(picture, offset);
    }
}

void Sharpen(Picture& picture)
{
    DiagonalPassForLayout<SharpenRule>(picture, 1);
}

} // namespace velmora::effects
