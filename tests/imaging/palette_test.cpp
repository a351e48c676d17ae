// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/Palette.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <tuple>

namespace velmora::imaging {
namespace {

using testsupport::Gradient;
using testsupport::Uniform;

// Tests the fixed palettes, the mapping of pictures onto them, the reduction to black and white
// and the adaptive palette, using pictures made in memory. Noise is seeded, so it gives the same
// bytes on each run. Expected results come from rules rather than stored pictures: a full search
// for the nearest colour, the mean of a channel, or the mean error per byte. Indexed results pass
// through ExpandToBgr before MeanChannel or MeanAbsError can measure them.
Picture Noise(int w, int h, unsigned seed)
{
    Picture p(w, h, PixelLayout::Bgr24);
    std::mt19937 rng(seed);
    for (auto& b : p.Bytes())
        b = static_cast<std::uint8_t>(rng() & 0xFFU);
    return p;
}

// The channel is the byte offset within a pixel: 0 is blue, 1 green and 2 red. The picture must
// not be empty, as the sum is divided by the pixel count.
double MeanChannel(const Picture& p, int channel)
{
    double sum = 0;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            sum += p.Pixel(x, y)[channel];
    return sum / (p.Width() * p.Height());
}

// Walks the raw bytes of a and reads b at the same index, so both pictures need the same size and
// layout. The result is the mean difference per byte, not per pixel.
double MeanAbsError(const Picture& a, const Picture& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.Bytes().size(); ++i)
        sum += std::abs(int(a.Bytes()[i]) - int(b.Bytes()[i]));
    return sum / static_cast<double>(a.Bytes().size());
}

TEST(FixedPalettes, HoldTheNamedColours)
{
    const auto bw = MakeFixedPalette(FixedPalette::BlackWhite);
    EXPECT_EQ(bw, (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));

    const auto web = MakeFixedPalette(FixedPalette::Web216);
    ASSERT_EQ(web.size(), 216U);
    // Multiples of 51 from 0 to 255 give six levels per channel, and 6 * 6 * 6 = 216 colours.
    for (const Rgb& c : web)
        EXPECT_TRUE(c.R % 51 == 0 && c.G % 51 == 0 && c.B % 51 == 0);
    std::set<std::tuple<int, int, int>> distinct;
    for (const Rgb& c : web)
        distinct.insert({c.R, c.G, c.B});
    // Only 216 colours pass the check above, so 216 distinct ones mean that none is missing.
    EXPECT_EQ(distinct.size(), 216U);

    const auto grey = MakeFixedPalette(FixedPalette::Gray256);
    ASSERT_EQ(grey.size(), 256U);
    EXPECT_EQ(grey[200], (Rgb{200, 200, 200}));

    const auto win20 = MakeFixedPalette(FixedPalette::Windows20);
    ASSERT_EQ(win20.size(), 20U);
    // Fixed positions are checked as well as the count, because pictures store indices: a
    // reordered palette would change their colours.
    EXPECT_EQ(win20[8], (Rgb{192, 220, 192}));
    EXPECT_EQ(win20[19], (Rgb{255, 255, 255}));

    EXPECT_EQ(MakeFixedPalette(FixedPalette::WindowsGray4),
              (std::vector<Rgb>{{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}}));
    EXPECT_EQ(MakeFixedPalette(FixedPalette::Windows256).size(), 256U);
    EXPECT_EQ(MakeFixedPalette(FixedPalette::Colors16).size(), 16U);
}

// The pruned nearest-colour search must give exactly what a full scan of the palette gives.
TEST(MapToPalette, NearestEqualsFullScanForEveryFixedPalette)
{
    const Picture picture = Noise(97, 41, 7);
    for (FixedPalette which : {FixedPalette::BlackWhite, FixedPalette::Web216, FixedPalette::Gray256, FixedPalette::Windows20,
                               FixedPalette::WindowsGray4, FixedPalette::Windows256, FixedPalette::Colors16}) {
        const auto palette = MakeFixedPalette(which);
        const IndexedPicture mapped = MapToPalette(picture, palette, DitherMode::Nearest);
        ASSERT_EQ(mapped.width, 97);
        ASSERT_EQ(mapped.height, 41);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const std::uint8_t* p = picture.Pixel(x, y);
                int best = 0, bestD = std::numeric_limits<int>::max();
                for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
                    // Pixels are stored blue first, so p[2] is compared with R. The largest
                    // squared distance, 3 * 255 * 255 = 195075, fits an int easily.
                    const int dr = p[2] - palette[i].R, dg = p[1] - palette[i].G, db = p[0] - palette[i].B;
                    const int d = dr * dr + dg * dg + db * db;
                    // The strict comparison keeps the lowest index on a tie, and MapToPalette has
                    // to do the same. In WindowsGray4 the grey 64 is equally far from 0 and 128,
                    // and index 0 wins.
                    if (d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
                ASSERT_EQ(mapped.At(x, y), best) << "palette " << static_cast<int>(which) << " at " << x << "," << y;
            }
    }
}

// Error diffusion keeps the average colour of an area that the palette cannot show;
// nearest mapping cannot.
TEST(MapToPalette, DiffusionKeepsTheMeanColour)
{
    // None of the three values is a multiple of 51. Nearest mapping turns 100, 30, 220 into 102,
    // 51, 204.
    const Picture picture = Uniform(64, 64, {100, 30, 220});
    const auto palette = MakeFixedPalette(FixedPalette::Web216);
    const Picture nearest = ExpandToBgr(MapToPalette(picture, palette, DitherMode::Nearest));
    EXPECT_NEAR(MeanChannel(nearest, 2), 102, 0.01); // every pixel on the nearest cube colour
    for (DitherMode mode : {DitherMode::FloydSteinberg, DitherMode::Stucki}) {
        const Picture dithered = ExpandToBgr(MapToPalette(picture, palette, mode));
        // Each channel must average within one level of the source, where nearest mapping is off
        // by 2, 21 and 16.
        EXPECT_NEAR(MeanChannel(dithered, 2), 100, 1.0);
        EXPECT_NEAR(MeanChannel(dithered, 1), 30, 1.0);
        EXPECT_NEAR(MeanChannel(dithered, 0), 220, 1.0);
    }
}

TEST(ReduceToBlackWhite, PlainThresholdIsTheBlackWhiteEffectRule)
{
    struct Case {
        Rgb in;
        std::uint8_t index;
    };
    // The greys fix the threshold between 127 and 128. Pure green must turn white although its
    // plain average is 85, so the channels cannot be weighted equally.
    for (const Case& c : {Case{{127, 127, 127}, 0}, Case{{128, 128, 128}, 1}, Case{{255, 0, 0}, 0}, Case{{0, 255, 0}, 1},
                          Case{{0, 0, 255}, 0}, Case{{255, 255, 255}, 1}, Case{{0, 0, 0}, 0}}) {
        // The fourth byte of Bgrx32 must have no influence on the result.
        for (PixelLayout layout : {PixelLayout::Bgr24, PixelLayout::Bgrx32}) {
            const IndexedPicture bw = ReduceToBlackWhite(Uniform(5, 3, c.in, layout), DitherMode::Nearest);
            for (std::uint8_t i : bw.indices)
                ASSERT_EQ(i, c.index) << int(c.in.R) << "," << int(c.in.G) << "," << int(c.in.B);
            EXPECT_EQ(bw.palette, MakeFixedPalette(FixedPalette::BlackWhite));
        }
    }
}

TEST(ReduceToBlackWhite, DiffusionMakesDotsOfTheRightDensityAndKeepsPureColours)
{
    for (DitherMode mode : {DitherMode::FloydSteinberg, DitherMode::Stucki}) {
        const IndexedPicture quarter = ReduceToBlackWhite(Uniform(80, 80, {64, 64, 64}), mode);
        // Index 1 is white, so the sum of the indices is the number of white pixels. For grey 64
        // their share should be 64 / 255, about 0.25.
        double white = 0;
        for (std::uint8_t i : quarter.indices)
            white += i;
        EXPECT_NEAR(white / static_cast<double>(quarter.indices.size()), 0.25, 0.02);

        // Black and white are in the palette and leave no error to spread, so not one stray dot is
        // allowed.
        for (Rgb pure : {Rgb{0, 0, 0}, Rgb{255, 255, 255}}) {
            const IndexedPicture same = ReduceToBlackWhite(Uniform(30, 30, pure), mode);
            for (std::uint8_t i : same.indices)
                ASSERT_EQ(i, pure.R == 255 ? 1 : 0);
        }
    }
    // The two kernels spread the error differently.
    const Picture grey = Gradient(64, 64);
    EXPECT_NE(ReduceToBlackWhite(grey, DitherMode::FloydSteinberg).indices, ReduceToBlackWhite(grey, DitherMode::Stucki).indices);
}

TEST(QuantizeAdaptive, FewColoursStayExact)
{
    Picture picture(40, 30, PixelLayout::Bgr24);
    const Rgb colours[5] = {{1, 2, 3}, {250, 251, 252}, {128, 0, 77}, {0, 200, 0}, {17, 17, 17}};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Bands of eight columns that move on by one colour per row: at x = 17, y = 4 the
            // index is (2 + 4) % 5 = 1. The first row already holds all five colours.
            const Rgb& c = colours[(x / 8 + y) % 5];
            std::uint8_t* px = picture.Pixel(x, y);
            px[0] = c.B;
            px[1] = c.G;
            px[2] = c.R;
        }
    for (int max : {5, 16, 256}) {
        const IndexedPicture q = QuantizeAdaptive(picture, max, 1.0F);
        // The limit is an upper bound. With 16 or 256 allowed the palette still has only the five
        // colours in use, and with 5 it just fits.
        EXPECT_EQ(q.palette.size(), 5U);
        EXPECT_EQ(ExpandToBgr(q), picture);
    }
}

TEST(QuantizeAdaptive, ManyColoursGetAPaletteOfAtMostTheLimit)
{
    const Picture picture = Gradient(120, 90);
    // Larger than any possible byte error, so the first round passes its comparison.
    double previousError = 1e9;
    for (int max : {2, 16, 256}) {
        const IndexedPicture q = QuantizeAdaptive(picture, max, 1.0F);
        ASSERT_LE(q.palette.size(), static_cast<std::size_t>(max));
        ASSERT_GE(q.palette.size(), 2U);
        // An index at or beyond the palette's size would have no colour to expand to.
        for (std::uint8_t i : q.indices)
            ASSERT_LT(i, q.palette.size());
        // More colours, closer to the picture.
        const double error = MeanAbsError(ExpandToBgr(QuantizeAdaptive(picture, max, 0.0F)), picture);
        EXPECT_LT(error, previousError);
        previousError = error;
    }
    // After the loop this holds the error of the last round, the one with 256 colours.
    EXPECT_LT(previousError, 4.0);
}

// Large pictures learn their palette from a subsample; the whole picture is still mapped.
TEST(QuantizeAdaptive, LargePictureIsMappedWhole)
{
    const Picture picture = Gradient(720, 500);
    const IndexedPicture q = QuantizeAdaptive(picture, 256, 0.0F);
    // One index for each of the 360000 pixels, whatever part of them the palette was learned from.
    ASSERT_EQ(q.indices.size(), 720U * 500U);
    ASSERT_LE(q.palette.size(), 256U);
    for (std::uint8_t i : q.indices)
        ASSERT_LT(i, q.palette.size());
    EXPECT_LT(MeanAbsError(ExpandToBgr(q), picture), 4.0);
}

TEST(PaletteErrors, BadArgumentsAreRefused)
{
    // A valid picture, so in the next four calls only the other argument can be the cause of the
    // exception.
    const Picture picture = Uniform(4, 4, {1, 2, 3});
    EXPECT_THROW(MapToPalette(picture, {}, DitherMode::Nearest), std::invalid_argument);
    // Indices are single bytes, so 256 entries are the most a palette can have; 257 is the first
    // size refused.
    EXPECT_THROW(MapToPalette(picture, std::vector<Rgb>(257), DitherMode::Nearest), std::invalid_argument);
    EXPECT_THROW(QuantizeAdaptive(picture, 1, 0.0F), std::invalid_argument);
    EXPECT_THROW(QuantizeAdaptive(picture, 257, 0.0F), std::invalid_argument);
    EXPECT_THROW(ReduceToBlackWhite(Picture(), DitherMode::Nearest), std::invalid_argument);
}

} // namespace
} // namespace velmora::imaging
