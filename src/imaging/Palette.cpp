// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/Palette.h"

#include "imaging/LiqSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace velmora::imaging {
namespace {

// Turns true-colour pictures into indexed ones of at most 256 colours, and back. A palette is
// either built from a fixed recipe or learnt from the picture by QuantizeAdaptive, which keeps the
// exact colours when they are few enough and otherwise asks libimagequant. PaletteMapper owns a
// NearestColorIndex, built once per palette, and Map looks up each pixel in it, with ErrorRows
// carrying the rounding error onwards when a diffusion mode is chosen. Pixels are read in the byte
// order B, G, R, while palettes and error values run R, G, B.
constexpr Rgb kWindowsLow[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},
                                 {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
// Kept apart from the low ten because Windows256 puts them at opposite ends: the low ones at 0 to
// 9, these at 246 to 255.
constexpr Rgb kWindowsHigh[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                  {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};

// Blue runs fastest, so level (r, g, b) lands r * 36 + g * 6 + b entries after the cube's start.
// The step 51 is 255 / 5, which makes the sixth level exactly 255.
void AppendWebCube(std::vector<Rgb>& out)
{
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                out.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51), static_cast<std::uint8_t>(b * 51)});
}

// The square root is left out because only the order of distances matters; for byte values the
// largest result, 3 * 255 * 255 = 195075, fits an int easily.
int SquaredDistance(int r, int g, int b, const Rgb& c)
{
    const int dr = r - c.R, dg = g - c.G, db = b - c.B;
    return dr * dr + dg * dg + db * db;
}

} // namespace

// Exact nearest-colour search. The colour cube is cut into 16^3 cells; for each cell only the
// palette entries that can be nearest to some point of the cell are kept, so a lookup scans a
// handful of entries instead of the whole palette, and the answer equals a full scan.
class NearestColorIndex {
public:
    // Needs 1 to 256 colours, which PaletteMapper checks first: candidates are stored as bytes,
    // and an empty palette would leave Find with empty lists.
    explicit NearestColorIndex(std::vector<Rgb> palette) : palette_(std::move(palette))
    {
        std::vector<int> nearDistance(palette_.size());
        for (int cell = 0; cell < kCells * kCells * kCells; ++cell) {
            // Splits the cell number into its red, green and blue parts and takes the lowest value
            // of each: cell 291 = 1 * 256 + 2 * 16 + 3 starts at (16, 32, 48).
            const int lo[3] = {(cell / (kCells * kCells)) * kCellSize, ((cell / kCells) % kCells) * kCellSize, (cell % kCells) * kCellSize};
            // Distance along one channel from v to the farthest or nearest value of the cell. For
            // the range 16 to 31 and v = 40 that is 24 and 9; the nearest distance is 0 when v
            // lies inside.
            auto axis = [](int v, int low, bool farthest) {
                const int high = low + kCellSize - 1;
                if (farthest)
                    return std::max(std::abs(v - low), std::abs(v - high));
                return v < low ? low - v : (v > high ? v - high : 0);
            };
            // The smallest of the entries' farthest distances. Wherever a point lies in the cell,
            // some entry is at most this far away, so an entry whose nearest distance is greater
            // can never win.
            int bestFar = std::numeric_limits<int>::max();
            for (std::size_t i = 0; i < palette_.size(); ++i) {
                const Rgb& c = palette_[i];
                const int fr = axis(c.R, lo[0], true), fg = axis(c.G, lo[1], true), fb = axis(c.B, lo[2], true);
                bestFar = std::min(bestFar, fr * fr + fg * fg + fb * fb);
                const int nr = axis(c.R, lo[0], false), ng = axis(c.G, lo[1], false), nb = axis(c.B, lo[2], false);
                nearDistance[i] = nr * nr + ng * ng + nb * nb;
            }
            auto& list = candidates_[static_cast<std::size_t>(cell)];
            // The test admits equality so that ties survive for Find to settle. The entry that set
            // bestFar passes it too, so no cell's list stays empty.
            for (std::size_t i = 0; i < palette_.size(); ++i)
                if (nearDistance[i] <= bestFar)
                    list.push_back(static_cast<std::uint8_t>(i));
        }
    }

    // Each channel must be within 0 to 255, or the cell number falls outside the table; Map clamps
    // its error-laden values for this reason.
    std::uint8_t Find(int r, int g, int b) const
    {
        // The same numbering as in the constructor: (200, 100, 50) lies in cell (12 * 16 + 6) * 16
        // + 3 = 3171.
        const auto& list = candidates_[static_cast<std::size_t>(((r / kCellSize) * kCells + g / kCellSize) * kCells + b / kCellSize)];
        std::uint8_t best = list.front();
        int bestDistance = std::numeric_limits<int>::max();
        for (std::uint8_t i : list) {
            const int d = SquaredDistance(r, g, b, palette_[i]);
            // Among equally near colours, duplicates included, the lowest palette index is the
            // answer, which keeps results repeatable.
            if (d < bestDistance || (d == bestDistance && i < best)) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

    const std::vector<Rgb>& Palette() const { return palette_; }

private:
    static constexpr int kCells = 16;
    static constexpr int kCellSize = 256 / kCells;
    std::vector<Rgb> palette_;
    // Palette indices in ascending order for each cell; filled by the constructor and only read
    // afterwards.
    std::array<std::vector<std::uint8_t>, kCells * kCells * kCells> candidates_;
};

namespace {

// One error-diffusion kernel: taps to the right on the current row and on the rows below.
struct DiffusionTap {
    // Columns from the current pixel, negative to the left; the margin of ErrorRows allows -2 to
    // 2.
    int dx;
    // Rows down from the current one, 0 to 2, matching the three rows of ErrorRows.
    int dy;
    // Share of the error, in parts of the kernel's divisor.
    int weight;
};

// In both kernels below the weights add up to the divisor (7 + 3 + 5 + 1 = 16), so away from the
// picture's edges the whole error is passed on. A change to one weight must keep that sum, or the
// picture drifts lighter or darker.
struct DiffusionKernel {
    std::vector<DiffusionTap> taps;
    int divisor = 1;
};

// A mode other than these two gets no taps, so no error is spread.
DiffusionKernel KernelFor(DitherMode mode)
{
    if (mode == DitherMode::FloydSteinberg)
        return {{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}, 16};
    if (mode == DitherMode::Stucki)
        return {{{1, 0, 8}, {2, 0, 4},
                 {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2},
                 {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4}, {1, 2, 2}, {2, 2, 1}},
                42};
    return {};
}

// Error rows for diffusion: `channels` values per pixel, three rows (current and two below),
// with a margin of two pixels on both sides so the kernel taps never leave the buffer.
class ErrorRows {
public:
    ErrorRows(int width, int channels) : channels_(channels)
    {
        for (auto& row : rows_)
            row.assign(static_cast<std::size_t>(width + 4) * static_cast<std::size_t>(channels), 0.0F);
    }
    // Valid for dy 0 to 2 and x from -2 to width + 1; the added 2 skips the left margin.
    float* At(int dy, int x) { return rows_[static_cast<std::size_t>(dy)].data() + static_cast<std::size_t>(x + 2) * static_cast<std::size_t>(channels_); }
    // Call once after each finished row. The used row turns into the lowest one and must be
    // cleared, or its old errors would be added again two rows further down.
    void Advance()
    {
        std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
        std::fill(rows_[2].begin(), rows_[2].end(), 0.0F);
    }

private:
    int channels_;
    std::array<std::vector<float>, 3> rows_;
};

// Rounds before clamping, so -3.2 gives 0 and 260.7 gives 255.
std::uint8_t ClampByte(float v)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

void CheckPicture(const Picture& picture)
{
    if (picture.Empty())
        throw std::invalid_argument("cannot reduce the colours of an empty picture");
}

// Sizes the indices but leaves them for the caller to fill. The palette may be empty when it is
// known only later, as in QuantizeAdaptive.
IndexedPicture MakeIndexed(const Picture& picture, std::vector<Rgb> palette)
{
    IndexedPicture out;
    out.width = picture.Width();
    out.height = picture.Height();
    out.indices.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    out.palette = std::move(palette);
    return out;
}

// The picture's distinct colours when there are at most `limit` of them, else nothing: such a
// picture needs no quantiser and keeps its colours exactly.
std::optional<std::vector<Rgb>> DistinctColors(const Picture& picture, int limit)
{
    // One bit for each of the 2^24 colours, 2 MiB in all, whatever the picture's size.
    std::vector<std::uint64_t> seen((1U << 24) / 64U, 0);
    std::vector<Rgb> colors;
    const int bpp = picture.BytesPerPixel();
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, p += bpp) {
            const std::uint32_t key = (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
            // The upper 18 bits of the key choose the word and the lower 6 the bit within it.
            std::uint64_t& word = seen[key >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (key & 63U);
            if ((word & bit) != 0)
                continue;
            word |= bit;
            // Tested before the new colour is added, so a picture with exactly `limit` colours
            // still succeeds and the next new one ends the scan early.
            if (static_cast<int>(colors.size()) == limit)
                return std::nullopt;
            // The palette order is the order of first appearance, from the top left.
            colors.push_back({p[2], p[1], p[0]});
        }
    }
    return colors;
}


// Pictures up to this size build their palette from every pixel.
constexpr std::int64_t kFullHistogramPixels = 640 * 480;
// Above that size: the quantiser's speed setting that skips its slow palette refinement.
constexpr int kLargePictureSpeed = 8;

} // namespace

std::vector<Rgb> MakeFixedPalette(FixedPalette palette)
{
    std::vector<Rgb> out;
    switch (palette) {
    case FixedPalette::BlackWhite:
        out = {{0, 0, 0}, {255, 255, 255}};
        break;
    case FixedPalette::Web216:
        AppendWebCube(out);
        break;
    case FixedPalette::Gray256:
        for (int v = 0; v < 256; ++v)
            out.push_back({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)});
        break;
    case FixedPalette::Windows20:
        out.assign(std::begin(kWindowsLow), std::end(kWindowsLow));
        out.insert(out.end(), std::begin(kWindowsHigh), std::end(kWindowsHigh));
        break;
    case FixedPalette::WindowsGray4:
        out = {{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}};
        break;
    case FixedPalette::Windows256:
        out.assign(std::begin(kWindowsLow), std::end(kWindowsLow));
        AppendWebCube(out);
        // Twenty greys from 8 to 236 in steps of 12 fill the gap: 10 + 216 + 20 + 10 = 256
        // entries.
        for (int k = 0; k < 20; ++k) {
            const auto v = static_cast<std::uint8_t>(8 + 12 * k);
            out.push_back({v, v, v});
        }
        out.insert(out.end(), std::begin(kWindowsHigh), std::end(kWindowsHigh));
        break;
    case FixedPalette::Colors16:
        out = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
               {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        break;
    }
    return out;
}

PaletteMapper::PaletteMapper(std::vector<Rgb> palette)
{
    // Checked before the index is built, since NearestColorIndex relies on both bounds.
    if (palette.empty() || palette.size() > 256)
        throw std::invalid_argument("a palette holds 1 to 256 colours, not " + std::to_string(palette.size()));
    nearest_ = std::make_unique<const NearestColorIndex>(std::move(palette));
}

// Defaulted here because destroying nearest_ needs the complete NearestColorIndex, which is
// defined in this file.
PaletteMapper::~PaletteMapper() = default;
// A mapper that was moved from has no index: Colors and Map must not be called on it until another
// is assigned to it.
PaletteMapper::PaletteMapper(PaletteMapper&&) noexcept = default;
PaletteMapper& PaletteMapper::operator=(PaletteMapper&&) noexcept = default;

const std::vector<Rgb>& PaletteMapper::Colors() const { return nearest_->Palette(); }

// Builds the whole index for this one call; for several pictures with one palette, keep a
// PaletteMapper and call its Map.
IndexedPicture MapToPalette(const Picture& picture, const std::vector<Rgb>& palette, DitherMode mode)
{
    return PaletteMapper(palette).Map(picture, mode);
}

IndexedPicture PaletteMapper::Map(const Picture& picture, DitherMode mode) const
{
    CheckPicture(picture);
    IndexedPicture out = MakeIndexed(picture, nearest_->Palette());
    const NearestColorIndex& nearest = *nearest_;
    const int width = picture.Width();
    const int bpp = picture.BytesPerPixel();
    auto* index = out.indices.data();

    if (mode == DitherMode::Nearest) {
        for (int y = 0; y < picture.Height(); ++y) {
            const std::uint8_t* p = picture.Row(y);
            for (int x = 0; x < width; ++x, p += bpp)
                *index++ = nearest.Find(p[2], p[1], p[0]);
        }
        return out;
    }

    const DiffusionKernel kernel = KernelFor(mode);
    ErrorRows errors(width, 3);
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, p += bpp) {
            const float* e = errors.At(0, x);
            // The pixel plus the error its neighbours left here; this may lie below 0 or above
            // 255.
            const float want[3] = {p[2] + e[0], p[1] + e[1], p[0] + e[2]};
            // Only the lookup sees clamped values. The error below is taken from the unclamped
            // ones, so what clamping cuts off is still passed on.
            const std::uint8_t i = nearest.Find(ClampByte(want[0]), ClampByte(want[1]), ClampByte(want[2]));
            *index++ = i;
            const Rgb& got = out.palette[i];
            // With a black and white palette and Floyd-Steinberg, a first grey pixel of 100
            // becomes black and leaves error 100. Its right neighbour gets 100 * 7 / 16 = 43.75,
            // so another 100 there counts as 143.75 and becomes white.
            const float error[3] = {want[0] - got.R, want[1] - got.G, want[2] - got.B};
            for (const DiffusionTap& tap : kernel.taps) {
                // Shares that would fall beside the picture are dropped, not handed to the other
                // taps.
                if (x + tap.dx < 0 || x + tap.dx >= width)
                    continue;
                float* target = errors.At(tap.dy, x + tap.dx);
                for (int c = 0; c < 3; ++c)
                    target[c] += error[c] * static_cast<float>(tap.weight) / static_cast<float>(kernel.divisor);
            }
        }
        errors.Advance();
    }
    return out;
}

IndexedPicture ReduceToBlackWhite(const Picture& picture, DitherMode mode)
{
    CheckPicture(picture);
    IndexedPicture out = MakeIndexed(picture, MakeFixedPalette(FixedPalette::BlackWhite));
    const int width = picture.Width();
    const int bpp = picture.BytesPerPixel();
    auto* index = out.indices.data();
    const DiffusionKernel kernel = KernelFor(mode);
    ErrorRows errors(width, 1);
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, p += bpp) {
            // The weights add up to 256, so s is the luminance times 256 and stays in whole
            // numbers.
            const int s = 77 * p[2] + 150 * p[1] + 29 * p[0];
            // The threshold 32512 is 127 * 256: grey 127 is still black, grey 128 is white.
            if (mode == DitherMode::Nearest) {
                *index++ = s > 32512 ? 1 : 0;
                continue;
            }
            // Luminance on the 0..255 scale; without accumulated error the decision equals the
            // plain threshold above.
            const float want = static_cast<float>(s) / 256.0F + *errors.At(0, x);
            const bool white = want > 127.0F;
            *index++ = white ? 1 : 0;
            // Measured against the value actually shown, 0 or 255, so a white pixel usually leaves
            // a negative error that darkens its neighbours.
            const float error = want - (white ? 255.0F : 0.0F);
            for (const DiffusionTap& tap : kernel.taps)
                if (x + tap.dx >= 0 && x + tap.dx < width)
                    *errors.At(tap.dy, x + tap.dx) += error * static_cast<float>(tap.weight) / static_cast<float>(kernel.divisor);
        }
        errors.Advance();
    }
    return out;
}

IndexedPicture QuantizeAdaptive(const Picture& picture, int maxColors, float ditheringLevel)
{
    CheckPicture(picture);
    if (maxColors < 2 || maxColors > 256)
        throw std::invalid_argument("an adaptive palette holds 2 to 256 colours, not " + std::to_string(maxColors));

    // Each colour of the picture is in this palette, so the nearest match is exact and the
    // dithering level plays no part. The palette may hold fewer than maxColors entries.
    if (auto exact = DistinctColors(picture, maxColors))
        return MapToPalette(picture, *exact, DitherMode::Nearest);

    const int width = picture.Width();
    const int height = picture.Height();
    liq::Attr attr(liq_attr_create());
    if (!attr)
        throw std::bad_alloc(); // it fails for want of memory alone
    if (liq_set_max_colors(attr.get(), maxColors) != LIQ_OK)
        throw std::runtime_error("the colour quantiser refused the palette size");

    // A large picture's palette is learnt from every other pixel of every other row, at the
    // quantiser's faster setting: a fraction of the work for a palette that differs only in
    // colours of single-pixel details. The whole picture is then mapped onto it by the exact
    // nearest colour, with Floyd-Steinberg diffusion when dithering is asked for, which is
    // several times faster than the quantiser's own remapping at this size.
    liq_result* rawResult = nullptr;
    // Widened to 64 bits before multiplying so that large sides cannot overflow. A picture of
    // exactly 640 x 480 still takes the full path below.
    if (static_cast<std::int64_t>(width) * height > kFullHistogramPixels) {
        if (liq_set_speed(attr.get(), kLargePictureSpeed) != LIQ_OK)
            throw std::runtime_error("the colour quantiser refused its speed");
        // Rounding up includes the last column of an odd width: 5 gives 3 samples, at columns 0, 2
        // and 4, and 2 * x never passes the edge.
        const int smallWidth = (width + 1) / 2;
        const int smallHeight = (height + 1) / 2;
        // libimagequant reads these pixels in place, so the buffer must outlive `sample`;
        // declaring it first ensures that.
        std::vector<std::uint8_t> small(static_cast<std::size_t>(smallWidth) * static_cast<std::size_t>(smallHeight) * 4U);
        std::uint8_t* q = small.data();
        for (int y = 0; y < smallHeight; ++y)
            for (int x = 0; x < smallWidth; ++x, q += 4) {
                const std::uint8_t* p = picture.Pixel(2 * x, 2 * y);
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                q[3] = 255;
            }
        liq::Histogram histogram(liq_histogram_create(attr.get()));
        liq::Image sample(liq_image_create_rgba(attr.get(), small.data(), smallWidth, smallHeight, 0));
        if (!histogram || !sample)
            throw std::bad_alloc(); // they fail for want of memory alone
        liq::ThrowIfOutOfMemory(liq_histogram_add_image(histogram.get(), attr.get(), sample.get()));
        liq::ThrowIfOutOfMemory(liq_histogram_quantize(histogram.get(), attr.get(), &rawResult));
        if (rawResult == nullptr)
            throw std::runtime_error("colour quantisation failed");
        const liq::Result result(rawResult);
        // Dithering is only on or off on this path: a level above 0 gives full Floyd-Steinberg
        // diffusion, whatever its size.
        return PaletteMapper(liq::PaletteOf(result.get()))
            .Map(picture, ditheringLevel > 0.0F ? DitherMode::FloydSteinberg : DitherMode::Nearest);
    }

    // Must outlive `image`, which refers to these pixels without copying them.
    const std::vector<std::uint8_t> rgba = liq::ToRgba(picture);
    liq::Image image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!image)
        throw std::runtime_error("the colour quantiser refused the picture");
    liq::ThrowIfOutOfMemory(liq_image_quantize(image.get(), attr.get(), &rawResult));
    if (rawResult == nullptr)
        throw std::runtime_error("colour quantisation failed");
    // Takes ownership at once, so the result is freed even if a later step throws.
    const liq::Result result(rawResult);
    // The library accepts only levels from 0 to 1.
    liq_set_dithering_level(result.get(), std::clamp(ditheringLevel, 0.0F, 1.0F));

    IndexedPicture out = MakeIndexed(picture, {});
    liq::ThrowIfOutOfMemory(liq_write_remapped_image(result.get(), image.get(), out.indices.data(), out.indices.size()));
    // Read after the remapping, because libimagequant may still refine the palette while it
    // remaps.
    out.palette = liq::PaletteOf(result.get());
    return out;
}

// Each index must be below the palette's size, as the lookup does not check it. Indices have no
// row padding, so one pointer runs through all rows, while the output pointer is fetched anew for
// each row.
Picture ExpandToBgr(const IndexedPicture& indexed)
{
    Picture out(indexed.width, indexed.height, PixelLayout::Bgr24);
    const std::uint8_t* index = indexed.indices.data();
    for (int y = 0; y < indexed.height; ++y) {
        std::uint8_t* p = out.Row(y);
        for (int x = 0; x < indexed.width; ++x, p += 3) {
            const Rgb& c = indexed.palette[*index++];
            p[0] = c.B;
            p[1] = c.G;
            p[2] = c.R;
        }
    }
    return out;
}

} // namespace velmora::imaging
