// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/PictureEffect.h"

#include "frames/EffectFilters.h"
#include "frames/EffectKernelSupport.h"
#include "frames/EffectNoise.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace velmora {
namespace {

using imaging::Picture;
using imaging::PixelLayout;

// Captions in the order of the enumeration; these are the texts shown on the Effect button.
constexpr std::array<std::string_view, PictureEffectCount> Captions{
    "None", "Black/White", "GrayScale", "Emboss", "Invert", "Blur",
    "Sharpen", "Noise", "Brighten", "Red", "Green", "Blue"};

// Channel values of one pixel, widened so that the arithmetic needs no casts; each stays 0 .. 255.
struct Bgr {
    std::uint32_t b;
    std::uint32_t g;
    std::uint32_t r;
};

std::size_t PixelCount(const Picture& picture)
{
    return static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height());
}

// Calls fn(pixel index, Bgr) -> Bgr for every pixel; rows are packed, so the picture is one run of
// pixels. 32-bit pixels are handled as whole words so that the loop vectorises and the fourth byte
// keeps its value.
template <int Bpp, class PixelFn>
VELMORA_INLINE_INTO_KERNEL void MapPixels(std::uint8_t* bytes, std::size_t count, PixelFn fn)
{
    if constexpr (Bpp == 4) {
        static_assert(std::endian::native == std::endian::little, "BGRX words are read as little-endian");
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t word;
            std::memcpy(&word, bytes + i * 4, 4);
            const Bgr out = fn(i, Bgr{word & 0xFFU, (word >> 8) & 0xFFU, (word >> 16) & 0xFFU});
            word = (word & 0xFF000000U) | out.b | (out.g << 8) | (out.r << 16);
            std::memcpy(bytes + i * 4, &word, 4);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t* pixel = bytes + i * 3;
            const Bgr out = fn(i, Bgr{pixel[0], pixel[1], pixel[2]});
            pixel[0] = static_cast<std::uint8_t>(out.b);
            pixel[1] = static_cast<std::uint8_t>(out.g);
            pixel[2] = static_cast<std::uint8_t>(out.r);
        }
    }
}

// Runs fn over a flat run of bytes in blocks of Period bytes, taking fn's result where the mask
// byte is 0xFF and keeping the old byte where it is 0. The mask repeats with the pixel size, so
// the inner loop has a fixed length and vectorises even though a 24-bit pixel is not a power of
// two in size. `size` is a whole number of pixels, which the masks' periods are multiples of.
template <std::size_t Period, class ByteFn>
VELMORA_INLINE_INTO_KERNEL void MapMaskedBytes(std::uint8_t* __restrict bytes, std::size_t size,
                                               const std::array<std::uint8_t, Period>& mask, ByteFn fn)
{
    std::size_t start = 0;
    for (; start + Period <= size; start += Period) {
        for (std::size_t j = 0; j < Period; ++j) {
            const std::uint8_t old = bytes[start + j];
            const auto fresh = static_cast<std::uint8_t>(fn(old));
            bytes[start + j] = static_cast<std::uint8_t>((fresh & mask[j]) | (old & ~mask[j]));
        }
    }
    for (std::size_t j = 0; start + j < size; ++j) {
        const std::uint8_t old = bytes[start + j];
        const auto fresh = static_cast<std::uint8_t>(fn(old));
        bytes[start + j] = static_cast<std::uint8_t>((fresh & mask[j]) | (old & ~mask[j]));
    }
}

// A mask of Period bytes that selects channel bytes of Bpp-byte pixels: 0xFF where keep(channel).
template <std::size_t Period, int Bpp, class KeepFn>
constexpr std::array<std::uint8_t, Period> ChannelMask(KeepFn keep)
{
    static_assert(Period % Bpp == 0, "a mask covers whole pixels");
    std::array<std::uint8_t, Period> mask{};
    for (std::size_t j = 0; j < Period; ++j) {
        mask[j] = keep(static_cast<int>(j % Bpp)) ? 0xFF : 0x00;
    }
    return mask;
}

// 64 bytes are sixteen 32-bit pixels; 96 bytes are thirty-two 24-bit pixels, a whole number of
// vector registers either way.
constexpr std::size_t FrameMaskPeriod = 64;
constexpr std::size_t WorkingMaskPeriod = 96;

// The same function on every colour byte. In a 24-bit picture every byte is a colour byte, so the
// picture is one flat run of bytes; in a 32-bit picture the fourth byte of each pixel keeps its
// value.
template <int Bpp, class ChannelFn>
VELMORA_INLINE_INTO_KERNEL void MapChannels(std::uint8_t* bytes, std::size_t count, ChannelFn fn)
{
    if constexpr (Bpp == 4) {
        static constexpr auto colourBytes = ChannelMask<FrameMaskPeriod, 4>([](int channel) { return channel < 3; });
        MapMaskedBytes(bytes, count * 4, colourBytes, fn);
    } else {
        // Every byte is a colour byte; the fixed-length blocks vectorise better than one long loop.
        static constexpr auto allBytes = ChannelMask<WorkingMaskPeriod, 3>([](int) { return true; });
        MapMaskedBytes(bytes, count * 3, allBytes, fn);
    }
}

// The width in which the grey and threshold effects compute: every intermediate fits in 16 bits,
// and 16-bit lanes are what make the 24-bit loops fast; the 32-bit loops, which take each pixel
// as one word, are fastest in 32-bit lanes.
template <int Bpp>
using Lane = std::conditional_t<Bpp == 3, std::uint16_t, std::uint32_t>;

template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void BlackWhite(std::uint8_t* bytes, std::size_t count)
{
    // Threshold on 77 R + 150 G + 29 B (0 .. 65280): white above 32512, so grey v is white from 128.
    MapPixels<Bpp>(bytes, count, [](std::size_t, Bgr p) {
        const auto weighted = static_cast<Lane<Bpp>>(77 * p.r + 150 * p.g + 29 * p.b);
        const std::uint32_t level = weighted > 32512 ? 255 : 0;
        return Bgr{level, level, level};
    });
}

template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void GrayThirds(std::uint8_t* bytes, std::size_t count)
{
    // Each channel maps linearly onto 0 .. 85 in 16.16 fixed point (step floor(86 x 65536 / 255)),
    // the three are added into n, and the grey ramp shows n as n - 1 except at its two ends.
    MapPixels<Bpp>(bytes, count, [](std::size_t, Bgr p) {
        auto third = [](std::uint32_t c) {
            return static_cast<Lane<Bpp>>((static_cast<Lane<Bpp>>(c) * 22102U) >> 16);
        };
        const auto n = static_cast<Lane<Bpp>>(third(p.b) + third(p.g) + third(p.r));
        const std::uint32_t level = n - ((n - 1U) < 254U ? 1U : 0U);
        return Bgr{level, level, level};
    });
}

template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void GrayWeighted(std::uint8_t* bytes, std::size_t count)
{
    // floor(s / 100) for s = 21 R + 71 G + 8 B <= 25500, as an exact high-half multiply and shift.
    MapPixels<Bpp>(bytes, count, [](std::size_t, Bgr p) {
        const auto sum = static_cast<Lane<Bpp>>(21 * p.r + 71 * p.g + 8 * p.b);
        const std::uint32_t level = static_cast<Lane<Bpp>>((sum * 5243U) >> 16) >> 3;
        return Bgr{level, level, level};
    });
}

template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void Invert(std::uint8_t* bytes, std::size_t count)
{
    MapChannels<Bpp>(bytes, count, [](std::uint32_t c) { return 255 - c; });
}

template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void Brighten(std::uint8_t* bytes, std::size_t count)
{
    // Screen blend with itself: round(c (510 - c) / 255) = 255 - round((255 - c)^2 / 255). The
    // quotient is never a half, so round(q / 255) = floor((q + 127) / 255). For t = q + 127 <= 65152,
    // floor(t / 255) = (t + 1 + floor(t / 256)) / 256 exactly, and every step fits in 16 bits, so
    // the loop works on twice as many lanes as with a 32-bit multiply.
    MapChannels<Bpp>(bytes, count, [](std::uint32_t c) {
        const auto darkness = static_cast<std::uint16_t>(255 - c);
        const auto rounded = static_cast<std::uint16_t>(darkness * darkness + 127);
        const auto quotient = static_cast<std::uint16_t>((rounded + 1 + (rounded >> 8)) >> 8);
        return 255U - quotient;
    });
}

// Clears every colour byte except the kept channel's (0 = B, 1 = G, 2 = R).
template <int Bpp, int Kept>
VELMORA_INLINE_INTO_KERNEL void KeepOneChannel(std::uint8_t* bytes, std::size_t count)
{
    if constexpr (Bpp == 4) {
        MapPixels<4>(bytes, count, [](std::size_t, Bgr p) {
            return Bgr{Kept == 0 ? p.b : 0, Kept == 1 ? p.g : 0, Kept == 2 ? p.r : 0};
        });
    } else {
        static constexpr auto cleared =
            ChannelMask<WorkingMaskPeriod, 3>([](int channel) { return channel != Kept; });
        MapMaskedBytes(bytes, count * 3, cleared, [](std::uint8_t) { return 0; });
    }
}

template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void KeepChannel(std::uint8_t* bytes, std::size_t count, PictureEffect effect)
{
    switch (effect) {
    case PictureEffect::Red:
        KeepOneChannel<Bpp, 2>(bytes, count);
        break;
    case PictureEffect::Green:
        KeepOneChannel<Bpp, 1>(bytes, count);
        break;
    default:
        KeepOneChannel<Bpp, 0>(bytes, count);
        break;
    }
}

template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void Noise(Picture& picture)
{
    // One offset per pixel, the same on R, G and B, each result clamped; the fourth byte of a
    // 32-bit pixel keeps its value. The offsets of a row are drawn first, two pixels per mix (pixel
    // p and pixel p + half the row, so that both halves are stored as contiguous runs), each as a
    // word that holds it in its three low bytes. A 32-bit row uses these words as they are; a
    // 24-bit row packs every four of them into three words. Adding the offsets is then one flat
    // sweep over the row's bytes, and every loop is plain arithmetic that vectorises.
    static_assert(std::endian::native == std::endian::little, "offset words are read as little-endian bytes");
    const std::size_t width = static_cast<std::size_t>(picture.Width());
    const std::size_t pairs = (width + 1) / 2;
    // Whole pairs, and for a 24-bit row whole groups of four pixels.
    const std::size_t quads = (width + 3) / 4;
    std::vector<std::uint32_t> pixelWords(quads * 4);
    std::vector<std::uint32_t> packedWords(Bpp == 3 ? quads * 3 : 0);
    std::uint32_t* __restrict words = pixelWords.data();
    std::uint32_t* __restrict packed = packedWords.data();
    const std::size_t rowBytes = width * Bpp;
    const auto* byteOffsets = reinterpret_cast<const std::int8_t*>(Bpp == 4 ? words : packed);
    for (int y = 0; y < picture.Height(); ++y) {
        const effects::NoiseRow noise = effects::NoiseRow::Next();
        // The mix of pair p serves pixels p and p + pairs.
        for (std::size_t p = 0; p < pairs; ++p) {
            const effects::NoiseRow::Pair pair = noise.OffsetsAt(static_cast<std::uint32_t>(p));
            words[p] = static_cast<std::uint32_t>(pair.first & 0xFF) * 0x00010101U;
            words[p + pairs] = static_cast<std::uint32_t>(pair.second & 0xFF) * 0x00010101U;
        }
        if constexpr (Bpp == 3) {
            for (std::size_t q = 0; q < quads; ++q) {
                const std::uint32_t* four = words + q * 4;
                packed[q * 3] = four[0] | (four[1] << 24);
                packed[q * 3 + 1] = (four[1] >> 8) | (four[2] << 16);
                packed[q * 3 + 2] = (four[2] >> 16) | (four[3] << 8);
            }
        }
        std::uint8_t* __restrict row = picture.Row(y);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int shifted = row[i] + byteOffsets[i];
            row[i] = static_cast<std::uint8_t>(shifted < 0 ? 0 : (shifted > 255 ? 255 : shifted));
        }
    }
}

template <int Bpp>
VELMORA_INLINE_INTO_KERNEL void ApplyPointwise(PictureEffect effect, Picture& picture)
{
    std::uint8_t* bytes = picture.Bytes().data();
    const std::size_t count = PixelCount(picture);
    switch (effect) {
    case PictureEffect::BlackWhite:
        BlackWhite<Bpp>(bytes, count);
        break;
    case PictureEffect::GrayScale:
        // The preview's and encoder's 32-bit frames use the equal-thirds grey, the 24-bit working
        // picture the 21/71/8 weights (see ApplyPictureEffect in the header).
        if constexpr (Bpp == 4) {
            GrayThirds<Bpp>(bytes, count);
        } else {
            GrayWeighted<Bpp>(bytes, count);
        }
        break;
    case PictureEffect::Invert:
        Invert<Bpp>(bytes, count);
        break;
    case PictureEffect::Noise:
        Noise<Bpp>(picture);
        break;
    case PictureEffect::Brighten:
        Brighten<Bpp>(bytes, count);
        break;
    case PictureEffect::Red:
    case PictureEffect::Green:
    case PictureEffect::Blue:
        KeepChannel<Bpp>(bytes, count, effect);
        break;
    default:
        break;
    }
}

VELMORA_VECTOR_KERNEL void ApplyPointwiseFrame(PictureEffect effect, Picture& picture)
{
    ApplyPointwise<4>(effect, picture);
}

VELMORA_VECTOR_KERNEL void ApplyPointwiseWorking(PictureEffect effect, Picture& picture)
{
    ApplyPointwise<3>(effect, picture);
}

} // namespace

std::string_view EffectCaption(PictureEffect effect)
{
    const auto index = static_cast<std::size_t>(effect);
    return index < Captions.size() ? Captions[index] : std::string_view{};
}

void ApplyPictureEffect(PictureEffect effect, Picture& picture)
{
    if (picture.Empty()) {
        return;
    }
    switch (effect) {
    case PictureEffect::None:
        return;
    case PictureEffect::Emboss:
        effects::Emboss(picture);
        return;
    case PictureEffect::Blur:
        effects::Blur(picture);
        return;
    case PictureEffect::Sharpen:
        effects::Sharpen(picture);
        return;
    default:
        break;
    }
    if (picture.Layout() == PixelLayout::Bgrx32) {
        ApplyPointwiseFrame(effect, picture);
    } else {
        ApplyPointwiseWorking(effect, picture);
    }
}

} // namespace velmora
