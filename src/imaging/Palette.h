// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora::imaging {

struct Rgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    bool operator==(const Rgb&) const = default;
};

// A palette picture: one palette index per pixel, rows top-down and tightly packed.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<Rgb> palette;

    std::uint8_t At(int x, int y) const { return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    Rgb ColorAt(int x, int y) const { return palette[At(x, y)]; }
};

// The named fixed palettes.
enum class FixedPalette {
    BlackWhite,   // black, white
    Web216,       // 6 x 6 x 6 levels 0, 51, ..., 255 (red slowest)
    Gray256,      // grey 0 .. 255
    Windows20,    // the 20 static colours of the Windows system palette
    WindowsGray4, // black, dark grey, light grey, white
    Windows256,   // the 20 system colours around the 216-colour cube and 20 extra greys
    Colors16,     // the 16 colours of the classic VGA palette
};

// How a picture is mapped onto a palette.
enum class DitherMode { Nearest, FloydSteinberg, Stucki };

std::vector<Rgb> MakeFixedPalette(FixedPalette palette);

// Maps a picture (either pixel layout) onto the given palette (1..256 entries). With Nearest every
// pixel takes the palette entry at the smallest squared RGB distance (lowest index on a tie);
// the error-diffusion modes spread each pixel's error to its unvisited neighbours.
// Throws std::invalid_argument for an empty or oversized palette.
IndexedPicture MapToPalette(const Picture& picture, const std::vector<Rgb>& palette, DitherMode mode);

class NearestColorIndex;

// MapToPalette for many pictures onto one palette: the nearest-colour index is built once.
class PaletteMapper {
public:
    // Throws std::invalid_argument for an empty or oversized palette.
    explicit PaletteMapper(std::vector<Rgb> palette);
    ~PaletteMapper();
    PaletteMapper(PaletteMapper&&) noexcept;
    PaletteMapper& operator=(PaletteMapper&&) noexcept;

    IndexedPicture Map(const Picture& picture, DitherMode mode) const;
    const std::vector<Rgb>& Colors() const;

private:
    std::unique_ptr<const NearestColorIndex> nearest_;
};

// Black and white by luminance: s = 77 R + 150 G + 29 B; white when s > 32512, the rule of the
// "Black/White" effect. With Floyd-Steinberg or Stucki the luminance error is diffused, so grey
// areas turn into dot patterns of the right density. Palette: [black, white].
IndexedPicture ReduceToBlackWhite(const Picture& picture, DitherMode mode);

// An adaptive palette of at most maxColors (2..256) built from the picture's own colours with
// libimagequant, then the picture remapped with the given dithering level (0 = none, 1 = full).
// A picture with no more distinct colours than maxColors keeps its exact colours.
// Throws std::runtime_error when the quantiser fails.
IndexedPicture QuantizeAdaptive(const Picture& picture, int maxColors, float ditheringLevel);

// Back to a 24-bit BGR picture (for tests and for writers that need true colour again).
Picture ExpandToBgr(const IndexedPicture& indexed);

} // namespace velmora::imaging
