// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/PictureEffect.h"

#include "frames/EffectFilters.h"
#include "frames/EffectNoise.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora {
namespace {

using imaging::Picture;
using imaging::PixelLayout;

// Captions in the order of the enumeration; these are the texts shown on the Effect button.
constexpr std::array<std::string_view, PictureEffectCount> Captions{
    "None", "Black/White", "GrayScale", "Emboss", "Invert", "Blur",
    "Sharpen", "Noise", "Brighten", "Red", "Green", "Blue"};

struct Bgr {
    std::uint8_t b;
    std::uint8_t g;
    std::uint8_t r;
};

// Calls fn(Bgr) -> Bgr for every pixel. 32-bit pixels are handled as whole words so that the loop
// vectorises and the fourth byte keeps its value.
template <int Bpp, class PixelFn>
void MapPixels(Picture& picture, PixelFn fn)
{
    std::uint8_t* bytes = picture.Bytes().data();
    const std::size_t count = static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height());
    if constexpr (Bpp == 4) {
        static_assert(std::endian::native == std::endian::little, "BGRX words are read as little-endian");
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t word;
            std::memcpy(&word, bytes + i * 4, 4);
            const Bgr in{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                         static_cast<std::uint8_t>(word >> 16)};
            const Bgr out = fn(in);
            word = (word & 0xFF000000u) | std::uint32_t{out.b} | (std::uint32_t{out.g} << 8) | (std::uint32_t{out.r} << 16);
            std::memcpy(bytes + i * 4, &word, 4);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t* pixel = bytes + i * 3;
            const Bgr out = fn(Bgr{pixel[0], pixel[1], pixel[2]});
            pixel[0] = out.b;
            pixel[1] = out.g;
            pixel[2] = out.r;
        }
    }
}

// The same function on each colour channel.
template <int Bpp, class ChannelFn>
void MapChannels(Picture& picture, ChannelFn fn)
{
    MapPixels<Bpp>(picture, [fn](Bgr p) { return Bgr{fn(p.b), fn(p.g), fn(p.r)}; });
}

std::uint8_t Byte(int value)
{
    return static_cast<std::uint8_t>(value);
}

template <int Bpp>
void BlackWhite(Picture& picture)
{
    // Threshold on 77 R + 150 G + 29 B (0 .. 65280): white above 32512, so grey v is white from 128.
    MapPixels<Bpp>(picture, [](Bgr p) {
        const int weighted = 77 * p.r + 150 * p.g + 29 * p.b;
        const std::uint8_t level = weighted > 32512 ? 255 : 0;
        return Bgr{level, level, level};
    });
}

template <int Bpp>
void GrayThirds(Picture& picture)
{
    // Each channel maps linearly onto 0 .. 85 in 16.16 fixed point (step floor(86 x 65536 / 255)),
    // the three are added, and the grey ramp shows n as n - 1 except at its two ends.
    MapPixels<Bpp>(picture, [](Bgr p) {
        auto third = [](int v) { return (v * 22102) >> 16; };
        const int n = third(p.b) + third(p.g) + third(p.r);
        const std::uint8_t level = Byte(n - static_cast<int>(n != 0 && n != 255));
        return Bgr{level, level, level};
    });
}

template <int Bpp>
void GrayWeighted(Picture& picture)
{
    MapPixels<Bpp>(picture, [](Bgr p) {
        const std::uint8_t level = Byte((21 * p.r + 71 * p.g + 8 * p.b) / 100);
        return Bgr{level, level, level};
    });
}

template <int Bpp>
void Invert(Picture& picture)
{
    MapChannels<Bpp>(picture, [](std::uint8_t c) { return Byte(255 - c); });
}

template <int Bpp>
void Brighten(Picture& picture)
{
    // Screen blend with itself: round(c (510 - c) / 255) = 255 - round((255 - c)^2 / 255). The
    // quotient is never a half, so rounding up from .5 is exact: round(q / 255) = floor((q + 127) / 255).
    MapChannels<Bpp>(picture, [](std::uint8_t c) {
        const int darkness = 255 - c;
        return Byte(255 - (darkness * darkness + 127) / 255);
    });
}

template <int Bpp>
void KeepChannel(Picture& picture, PictureEffect effect)
{
    switch (effect) {
    case PictureEffect::Red:
        MapPixels<Bpp>(picture, [](Bgr p) { return Bgr{0, 0, p.r}; });
        break;
    case PictureEffect::Green:
        MapPixels<Bpp>(picture, [](Bgr p) { return Bgr{0, p.g, 0}; });
        break;
    default:
        MapPixels<Bpp>(picture, [](Bgr p) { return Bgr{p.b, 0, 0}; });
        break;
    }
}

template <int Bpp>
void Noise(Picture& picture)
{
    // One offset per pixel, the same on R, G and B, each result clamped. Offsets are drawn a row at
    // a time so the adding loop stays free of the generator.
    const int width = picture.Width();
    std::vector<std::int8_t> offsets(static_cast<std::size_t>(width));
    for (int y = 0; y < picture.Height(); ++y) {
        effects::DrawNoiseOffsets(offsets);
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = row + x * Bpp;
            const int offset = offsets[static_cast<std::size_t>(x)];
            for (int c = 0; c < 3; ++c) {
                pixel[c] = Byte(std::clamp(pixel[c] + offset, 0, 255));
            }
        }
    }
}

template <int Bpp>
void ApplyForLayout(PictureEffect effect, Picture& picture, EffectVariant variant)
{
    switch (effect) {
    case PictureEffect::None:
        break;
    case PictureEffect::BlackWhite:
        BlackWhite<Bpp>(picture);
        break;
    case PictureEffect::GrayScale:
        if (variant == EffectVariant::Frame) {
            GrayThirds<Bpp>(picture);
        } else {
            GrayWeighted<Bpp>(picture);
        }
        break;
    case PictureEffect::Emboss:
        effects::Emboss(picture);
        break;
    case PictureEffect::Invert:
        Invert<Bpp>(picture);
        break;
    case PictureEffect::Blur:
        effects::Blur(picture);
        break;
    case PictureEffect::Sharpen:
        effects::Sharpen(picture);
        break;
    case PictureEffect::Noise:
        Noise<Bpp>(picture);
        break;
    case PictureEffect::Brighten:
        Brighten<Bpp>(picture);
        break;
    case PictureEffect::Red:
    case PictureEffect::Green:
    case PictureEffect::Blue:
        KeepChannel<Bpp>(picture, effect);
        break;
    }
}

} // namespace

std::optional<PictureEffect> EffectFromCaption(std::string_view caption)
{
    const auto found = std::find(Captions.begin(), Captions.end(), caption);
    if (found == Captions.end()) {
        return std::nullopt;
    }
    return static_cast<PictureEffect>(found - Captions.begin());
}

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
    const EffectVariant variant = EffectVariantOf(picture.Layout());
    if (picture.Layout() == PixelLayout::Bgrx32) {
        ApplyForLayout<4>(effect, picture, variant);
    } else {
        ApplyForLayout<3>(effect, picture, variant);
    }
}

void ApplyPictureEffect(std::string_view caption, Picture& picture)
{
    if (const auto effect = EffectFromCaption(caption)) {
        ApplyPictureEffect(*effect, picture);
    }
}

} // namespace velmora
