// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/Bilinear.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::imaging {
namespace {

constexpr std::uint32_t kEvenBytes = 0x00FF00FFu;

// Blends two BGRX pixels with an 8-bit weight, two bytes at a time in one 32-bit word. Each
// 16-bit lane holds at most 255 * 256, so the lanes never carry into each other.
inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t keep = 256u - w;
    const std::uint32_t even = (((a & kEvenBytes) * keep + (b & kEvenBytes) * w) >> 8) & kEvenBytes;
    const std::uint32_t odd = (((a >> 8) & kEvenBytes) * keep + ((b >> 8) & kEvenBytes) * w) & ~kEvenBytes;
    return even | odd;
}

inline std::uint32_t Load(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }

// 16.16 step through `sourceSize - 1` source pixels in `targetSize` target pixels.
inline std::uint64_t Step(int sourceSize, int targetSize)
{
    return (static_cast<std::uint64_t>(sourceSize - 1) << 16) / static_cast<std::uint64_t>(targetSize);
}

struct Sample {
    int Index = 0;          // first of the two source pixels
    int Next = 0;           // second one (the same at the last source pixel)
    std::uint32_t Weight = 0; // 0..255, weight of the second one
};

std::vector<Sample> SampleTable(int sourceSize, int targetSize)
{
    std::vector<Sample> table(static_cast<std::size_t>(targetSize));
    const std::uint64_t step = Step(sourceSize, targetSize);
    for (int i = 0; i < targetSize; ++i) {
        const std::uint64_t position = static_cast<std::uint64_t>(i) * step;
        Sample& s = table[static_cast<std::size_t>(i)];
        s.Index = static_cast<int>(position >> 16);
        s.Next = std::min(s.Index + 1, sourceSize - 1);
        s.Weight = static_cast<std::uint32_t>((position >> 8) & 0xFFu);
    }
    return table;
}

void RequireBgrx(const Picture& picture, const char* what)
{
    if (picture.Layout() != PixelLayout::Bgrx32) {
        throw std::invalid_argument(std::string("bilinear scaling needs a 32-bit picture: ") + what);
    }
}

} // namespace

void BilinearScaleInto(const Picture& source, Picture& target, const PixelRect& into)
{
    RequireBgrx(source, "source");
    RequireBgrx(target, "target");
    if (source.Empty() || into.Width() <= 0 || into.Height() <= 0) {
        return;
    }
    const std::vector<Sample> columns = SampleTable(source.Width(), into.Width());
    const std::vector<Sample> rows = SampleTable(source.Height(), into.Height());

    // Only the part of the area that lies inside the target is written.
    const int firstX = std::max(into.Left, 0);
    const int endX = std::min(into.Right, target.Width());
    const int firstY = std::max(into.Top, 0);
    const int endY = std::min(into.Bottom, target.Height());
    if (firstX >= endX || firstY >= endY) {
        return;
    }

    for (int y = firstY; y < endY; ++y) {
        const Sample& row = rows[static_cast<std::size_t>(y - into.Top)];
        const std::uint8_t* upper = source.Row(row.Index);
        const std::uint8_t* lower = source.Row(row.Next);
        std::uint8_t* out = target.Pixel(firstX, y);
        const Sample* column = columns.data() + (firstX - into.Left);
        for (int x = firstX; x < endX; ++x, ++column, out += 4) {
            const std::size_t left = static_cast<std::size_t>(column->Index) * 4u;
            const std::size_t right = static_cast<std::size_t>(column->Next) * 4u;
            const std::uint32_t top = Blend(Load(upper + left), Load(upper + right), column->Weight);
            const std::uint32_t bottom = Blend(Load(lower + left), Load(lower + right), column->Weight);
            Store(out, Blend(top, bottom, row.Weight));
        }
    }
}

Picture BilinearScaled(const Picture& source, int width, int height)
{
    Picture target(std::max(width, 0), std::max(height, 0), PixelLayout::Bgrx32);
    BilinearScaleInto(source, target, PixelRect{0, 0, target.Width(), target.Height()});
    return target;
}

} // namespace velmora::imaging
