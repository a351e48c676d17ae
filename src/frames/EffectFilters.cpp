// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/EffectFilters.h"

#include "frames/EffectKernelSupport.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace velmora::effects {
namespace {

using imaging::Picture;
using imaging::PixelLayout;

constexpr int ColourChannels = 3;

// The new value of one channel from its old value and the sum of its four diagonal samples, in
// 16-bit arithmetic so that the vectorised loops work on 16 lanes at a time.
struct BlurRule {
    static VELMORA_INLINE_INTO_KERNEL std::uint8_t Apply(std::uint16_t /*centre*/, std::uint16_t sampleSum)
    {
        return static_cast<std::uint8_t>(sampleSum >> 2);
    }
};

struct SharpenRule {
    // Truncation toward zero followed by clamping sends every negative quotient to 0, so only the
    // positive side needs a division.
    static VELMORA_INLINE_INTO_KERNEL std::uint8_t Apply(std::uint16_t centre, std::uint16_t sampleSum)
    {
        const auto weighted = static_cast<std::int16_t>(10 * centre - sampleSum);
        const auto positive = static_cast<std::uint16_t>(weighted < 0 ? 0 : weighted);
        // floor(p / 6) for p <= 2550 as an exact high-half multiply.
        const auto quotient = static_cast<std::uint16_t>((static_cast<std::uint32_t>(positive) * 10923U) >> 16);
        return static_cast<std::uint8_t>(quotient > 255 ? 255 : quotient);
    }
};

VELMORA_INLINE_INTO_KERNEL std::uint16_t SumOfFour(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return static_cast<std::uint16_t>(a + b + c + d);
}

// Copies the colour bytes of `count` 32-bit pixels from `computed` into `row`, keeping each
// pixel's fourth byte, as whole words so that the loop vectorises.
VELMORA_INLINE_INTO_KERNEL void MergeColourBytes(std::uint8_t* __restrict row, const std::uint8_t* __restrict computed,
                                                 int count)
{
    static_assert(std::endian::native == std::endian::little, "BGRX words are read as little-endian");
    for (int x = 0; x < count; ++x) {
        std::uint32_t kept;
        std::uint32_t fresh;
        std::memcpy(&kept, row + x * 4, 4);
        std::memcpy(&fresh, computed + x * 4, 4);
        kept = (kept & 0xFF000000U) | (fresh & 0x00FFFFFFU);
        std::memcpy(row + x * 4, &kept, 4);
    }
}

// One pixel of a diagonal pass: the rule applied to the pixel and the sum of its four diagonal
// samples, `offset` away on the row behind (`done`) and the row ahead (`ahead`), clamped to the row.
template <int Bpp, class Rule>
VELMORA_INLINE_INTO_KERNEL void DiagonalPixel(std::uint8_t* row, const std::uint8_t* done, const std::uint8_t* ahead,
                                              int x, int width, int offset)
{
    const int left = std::max(x - offset, 0) * Bpp;
    const int right = std::min(x + offset, width - 1) * Bpp;
    for (int c = 0; c < ColourChannels; ++c) {
        const std::uint16_t sum = SumOfFour(done[left + c], done[right + c], ahead[left + c], ahead[right + c]);
        row[x * Bpp + c] = Rule::Apply(row[x * Bpp + c], sum);
    }
}

// Pictures are stored top-down, while the visiting order runs from the bottom row upwards. For the
// row at top-down index y, the row `offset` behind in visiting order (already done, new values) is
// y + offset and the row `offset` ahead (not yet visited, old values) is y - offset, both clamped
// to the picture.
//
// General case: reads everything through the picture itself, pixel by pixel, so a sample that
// falls on the current row (clamped rows at the picture's edges) is read with its new value left
// of x and its old value at or right of x.
template <int Bpp, class Rule>
VELMORA_INLINE_INTO_KERNEL void DiagonalRowInPlace(Picture& picture, int y, int offset)
{
    const int width = picture.Width();
    const int height = picture.Height();
    std::uint8_t* row = picture.Row(y);
    const std::uint8_t* done = picture.Row(std::min(y + offset, height - 1));
    const std::uint8_t* ahead = picture.Row(std::max(y - offset, 0));
    for (int x = 0; x < width; ++x) {
        DiagonalPixel<Bpp, Rule>(row, done, ahead, x, width, offset);
    }
}

// Rows whose samples all lie on two other rows: the current row is read only at the centre, so
// the inner pixels are one flat sweep over the bytes. A 32-bit row is computed into `scratch`
// (every byte, the fourth one too) and its colour bytes are merged back.
template <int Bpp, class Rule>
VELMORA_INLINE_INTO_KERNEL void DiagonalRowFromOthers(std::uint8_t* __restrict row, const std::uint8_t* __restrict done,
                                                      const std::uint8_t* __restrict ahead,
                                                      std::uint8_t* __restrict scratch, int width, int offset)
{
    auto edgePixel = [&](int x) { DiagonalPixel<Bpp, Rule>(row, done, ahead, x, width, offset); };
    const int innerBegin = std::min(offset, width);
    const int innerEnd = std::max(width - offset, innerBegin);
    for (int x = 0; x < innerBegin; ++x) {
        edgePixel(x);
    }
    const int step = offset * Bpp;
    if constexpr (Bpp == 4 && std::is_same_v<Rule, BlurRule>) {
        // floor(sum / 4) per byte on whole words: the even and the odd bytes are summed in 16-bit
        // fields that cannot overflow (4 x 255 < 2^16).
        static_assert(std::endian::native == std::endian::little, "BGRX words are read as little-endian");
        auto word = [](const std::uint8_t* at) {
            std::uint32_t value;
            std::memcpy(&value, at, 4);
            return value;
        };
        for (int x = innerBegin; x < innerEnd; ++x) {
            const int i = x * 4;
            const std::uint32_t a = word(done + i - step);
            const std::uint32_t b = word(done + i + step);
            const std::uint32_t c = word(ahead + i - step);
            const std::uint32_t d = word(ahead + i + step);
            constexpr std::uint32_t Fields = 0x00FF00FFU;
            const std::uint32_t even = (a & Fields) + (b & Fields) + (c & Fields) + (d & Fields);
            const std::uint32_t odd = ((a >> 8) & Fields) + ((b >> 8) & Fields) + ((c >> 8) & Fields) + ((d >> 8) & Fields);
            const std::uint32_t blurred = ((even >> 2) & Fields) | (((odd >> 2) & 0xFFU) << 8);
            const std::uint32_t kept = word(row + i) & 0xFF000000U;
            const std::uint32_t result = kept | blurred;
            std::memcpy(row + i, &result, 4);
        }
        for (int x = innerEnd; x < width; ++x) {
            edgePixel(x);
        }
        return;
    }
    std::uint8_t* target = Bpp == 4 ? scratch : row;
    for (int i = innerBegin * Bpp; i < innerEnd * Bpp; ++i) {
        const std::uint16_t sum = SumOfFour(done[i - step], done[i + step], ahead[i - step], ahead[i + step]);
        target[i] = Rule::Apply(row[i], sum);
    }
    if constexpr (Bpp == 4) {
        MergeColourBytes(row + innerBegin * 4, scratch + innerBegin * 4, innerEnd - innerBegin);
    }
    for (int x = innerEnd; x < width; ++x) {
        edgePixel(x);
    }
}

template <int Bpp, class Rule>
VELMORA_INLINE_INTO_KERNEL void DiagonalRow(Picture& picture, int y, int offset, std::uint8_t* scratch)
{
    const int height = picture.Height();
    if (y + offset <= height - 1 && y - offset >= 0) {
        DiagonalRowFromOthers<Bpp, Rule>(picture.Row(y), picture.Row(y + offset), picture.Row(y - offset), scratch,
                                         picture.Width(), offset);
    } else {
        DiagonalRowInPlace<Bpp, Rule>(picture, y, offset);
    }
}

std::vector<std::uint8_t> RowScratch(const Picture& picture)
{
    return std::vector<std::uint8_t>(picture.Stride());
}

template <int Bpp, class Rule>
VELMORA_INLINE_INTO_KERNEL void DiagonalPass(Picture& picture, int offset)
{
    std::vector<std::uint8_t> scratch = RowScratch(picture);
    for (int y = picture.Height() - 1; y >= 0; --y) {
        DiagonalRow<Bpp, Rule>(picture, y, offset, scratch.data());
    }
}

// The three blur passes in one sweep over the picture, so that the rows stay in the cache. Pass d
// at row y reads row y + d with its pass-d value and row y - d with its value from pass d - 1.
// Running pass 2 two rows and pass 3 five rows behind pass 1 (counted in visiting order) keeps
// exactly those values in place: pass d - 1 has already reached row y - d, and pass d has not yet
// overwritten the row that pass d - 1 reads next. The result equals three separate passes.
template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void BlurThreePasses(Picture& picture)
{
    std::vector<std::uint8_t> scratch = RowScratch(picture);
    const int height = picture.Height();
    constexpr int SecondLag = 2;
    constexpr int ThirdLag = 2 + 3;
    for (int y = height - 1; y >= -ThirdLag; --y) {
        if (y >= 0) {
            DiagonalRow<Bpp, BlurRule>(picture, y, 1, scratch.data());
        }
        if (y + SecondLag >= 0 && y + SecondLag < height) {
            DiagonalRow<Bpp, BlurRule>(picture, y + SecondLag, 2, scratch.data());
        }
        if (y + ThirdLag >= 0 && y + ThirdLag < height) {
            DiagonalRow<Bpp, BlurRule>(picture, y + ThirdLag, 3, scratch.data());
        }
    }
}

template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void EmbossRows(Picture& picture)
{
    std::vector<std::uint8_t> scratch = RowScratch(picture);
    const int width = picture.Width();
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.Row(y);
        if constexpr (Bpp == 4) {
            // Into the scratch row, then only the colour bytes go back.
            std::uint8_t* __restrict target = scratch.data();
            const std::uint8_t* __restrict source = row;
            for (int i = 0; i < (width - 1) * Bpp; ++i) {
                target[i] = static_cast<std::uint8_t>((255U - source[i] + source[i + Bpp]) >> 1);
            }
            MergeColourBytes(row, scratch.data(), width - 1);
        } else {
            // In place, left to right: the right-hand neighbour is still unchanged when it is
            // read. Source and target are the same row, so no pointer here may claim to be the
            // only way to its bytes.
            for (int i = 0; i < (width - 1) * Bpp; ++i) {
                row[i] = static_cast<std::uint8_t>((255U - row[i] + row[i + Bpp]) >> 1);
            }
        }
        std::uint8_t* last = row + (width - 1) * Bpp;
        std::fill(last, last + ColourChannels, std::uint8_t{127});
    }
}

VELMORA_VECTOR_KERNEL void BlurPassFrame(Picture& picture, int offset) { DiagonalPass<4, BlurRule>(picture, offset); }
VELMORA_VECTOR_KERNEL void BlurPassWorking(Picture& picture, int offset) { DiagonalPass<3, BlurRule>(picture, offset); }
VELMORA_VECTOR_KERNEL void BlurFrame(Picture& picture) { BlurThreePasses<4>(picture); }
VELMORA_VECTOR_KERNEL void BlurWorking(Picture& picture) { BlurThreePasses<3>(picture); }
VELMORA_VECTOR_KERNEL void SharpenFrame(Picture& picture) { DiagonalPass<4, SharpenRule>(picture, 1); }
VELMORA_VECTOR_KERNEL void SharpenWorking(Picture& picture) { DiagonalPass<3, SharpenRule>(picture, 1); }
VELMORA_VECTOR_KERNEL void EmbossFrame(Picture& picture) { EmbossRows<4>(picture); }
VELMORA_VECTOR_KERNEL void EmbossWorking(Picture& picture) { EmbossRows<3>(picture); }

bool IsFrame(const Picture& picture)
{
    return picture.Layout() == PixelLayout::Bgrx32;
}

} // namespace

void Emboss(Picture& picture)
{
    if (picture.Empty()) {
        return;
    }
    IsFrame(picture) ? EmbossFrame(picture) : EmbossWorking(picture);
}

void BlurPass(Picture& picture, int offset)
{
    if (picture.Empty() || offset < 1) {
        return;
    }
    IsFrame(picture) ? BlurPassFrame(picture, offset) : BlurPassWorking(picture, offset);
}

void Blur(Picture& picture)
{
    if (picture.Empty()) {
        return;
    }
    IsFrame(picture) ? BlurFrame(picture) : BlurWorking(picture);
}

void Sharpen(Picture& picture)
{
    if (picture.Empty()) {
        return;
    }
    IsFrame(picture) ? SharpenFrame(picture) : SharpenWorking(picture);
}

} // namespace velmora::effects
