// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/EffectFilters.h"
#include "frames/PictureEffect.h"

#include "EffectPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace velmora {
namespace {

using imaging::Picture;
using imaging::PixelLayout;
using testsupport::Filled;
using testsupport::GreyLevels;
using testsupport::GreyRows;
using testsupport::PaddingKept;
using testsupport::Rgb;
using Levels = std::vector<std::vector<int>>;

constexpr PixelLayout BothLayouts[] = {PixelLayout::Bgrx32, PixelLayout::Bgr24};

TEST(Emboss, ReliefAgainstTheRightNeighbourAndGreyLastColumn)
{
    // Left to right with the neighbour still unchanged: (255 - 10 + 200) / 2 = 222,
    // (255 - 200 + 50) / 2 = 52, last 127; (255 - 0 + 255) / 2 = 255, (255 - 255 + 0) / 2 = 0.
    for (PixelLayout layout : BothLayouts) {
        Picture picture = GreyRows(layout, {{10, 200, 50}, {0, 255, 0}});
        ApplyPictureEffect(PictureEffect::Emboss, picture);
        EXPECT_EQ(GreyLevels(picture), (Levels{{222, 52, 127}, {255, 0, 127}})) << testsupport::LayoutName(layout);
        EXPECT_TRUE(PaddingKept(picture));
    }
}

TEST(Emboss, OnePixelWideAndUniformPicturesTurnGrey127)
{
    for (PixelLayout layout : BothLayouts) {
        for (Picture picture : {GreyRows(layout, {{0}, {90}, {255}}), Filled(layout, 41, 3, Rgb{30, 140, 250})}) {
            ApplyPictureEffect(PictureEffect::Emboss, picture);
            for (const auto& row : GreyLevels(picture)) {
                EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](int level) { return level == 127; }))
                    << testsupport::LayoutName(layout);
            }
            EXPECT_TRUE(PaddingKept(picture));
        }
    }
}

TEST(BlurAndSharpen, LeaveUniformPicturesUnchanged)
{
    for (PixelLayout layout : BothLayouts) {
        for (PictureEffect effect : {PictureEffect::Blur, PictureEffect::Sharpen}) {
            for (auto [width, height] : {std::pair{41, 9}, std::pair{1, 1}, std::pair{2, 5}}) {
                Picture picture = Filled(layout, width, height, Rgb{30, 140, 250});
                const Picture before = picture;
                ApplyPictureEffect(effect, picture);
                EXPECT_EQ(picture, before) << EffectCaption(effect) << ' ' << width << 'x' << height;
            }
        }
    }
}

// The 3 x 3 grey picture below, listed top row first as stored; the visiting order starts at the
// bottom row. In storage rows counted from the bottom (r = 0 is the bottom row) the old levels are
//   r0: 250  20  60     r1: 130 170 210     r2: 10  50  90
const Levels HandPicture{{10, 50, 90}, {130, 170, 210}, {250, 20, 60}};

TEST(Sharpen, VisitsRowsFromTheBottomReadingNewValuesBehind)
{
    // new = clamp(trunc((10 c - sum of the four diagonal samples) / 6)); coordinates clamped.
    // r0 x0: samples (0,0)=250 centre-old, (1,0)=20 old, (0,1)=130, (1,1)=170: 570; 2500-570=1930 -> 321 -> 255
    // r0 x1: (0,0)=255 new, (2,0)=60 old, (0,1)=130, (2,1)=210: 655; 200-655<0 -> 0
    // r0 x2: (1,0)=0 new, (2,0)=60 centre-old, (1,1)=170, (2,1)=210: 440; 600-440=160 -> 26
    // r1 x0: (0,0)=255, (1,0)=0, (0,2)=10, (1,2)=50: 315; 1300-315=985 -> 164
    // r1 x1: (0,0)=255, (2,0)=26, (0,2)=10, (2,2)=90: 381; 1700-381=1319 -> 219
    // r1 x2: (1,0)=0, (2,0)=26, (1,2)=50, (2,2)=90: 166; 2100-166=1934 -> 322 -> 255
    // r2 x0: (0,1)=164, (1,1)=219, (0,2)=10 centre-old, (1,2)=50 old: 443; 100-443<0 -> 0
    // r2 x1: (0,1)=164, (2,1)=255, (0,2)=0 new, (2,2)=90 old: 509; 500-509=-9 -> trunc -1 -> 0
    // r2 x2: (1,1)=219, (2,1)=255, (1,2)=0 new, (2,2)=90 centre-old: 564; 900-564=336 -> 56
    for (PixelLayout layout : BothLayouts) {
        Picture picture = GreyRows(layout, HandPicture);
        ApplyPictureEffect(PictureEffect::Sharpen, picture);
        EXPECT_EQ(GreyLevels(picture), (Levels{{0, 0, 56}, {164, 219, 255}, {255, 0, 26}}))
            << testsupport::LayoutName(layout);
        EXPECT_TRUE(PaddingKept(picture));
    }
}

TEST(Blur, ThreePassesVisitRowsFromTheBottomReadingNewValuesBehind)
{
    // Pass d = 1, new = floor(sum of the four diagonal samples / 4):
    // r0 x0: 250 (centre, old) + 20 (old) + 130 + 170 = 570 -> 142
    // r0 x1: 142 (new) + 60 (old) + 130 + 210 = 542 -> 135
    // r0 x2: 135 (new) + 60 (centre, old) + 170 + 210 = 575 -> 143
    // r1 x0: 142 + 135 + 10 + 50 = 337 -> 84;  x1: 142 + 143 + 10 + 90 = 385 -> 96;
    //    x2: 135 + 143 + 50 + 90 = 418 -> 104
    // r2 x0: 84 + 96 + 10 (centre, old) + 50 (old) = 240 -> 60
    //    x1: 84 + 104 + 60 (new) + 90 (old) = 338 -> 84
    //    x2: 96 + 104 + 84 (new) + 90 (centre, old) = 374 -> 93
    // Passes d = 2 and d = 3 on three columns and rows: every sample is a corner (0,0), (2,0),
    // (0,2), (2,2), read as it stands at that moment.
    // d = 2: r0: (142+143+60+93)/4 = 109, (109+143+60+93)/4 = 101, (109+143+60+93)/4 = 101;
    //        r1: (109+101+60+93)/4 = 90 three times; r2: (109+101+60+93)/4 = 90, then 98, 98
    // d = 3: r0: (109+101+90+98)/4 = 99, then (99+101+90+98)/4 = 97 twice;
    //        r1: (99+97+90+98)/4 = 96 three times; r2: 96, then (99+97+96+98)/4 = 97 twice
    for (PixelLayout layout : BothLayouts) {
        Picture firstPass = GreyRows(layout, HandPicture);
        effects::BlurPass(firstPass, 1);
        EXPECT_EQ(GreyLevels(firstPass), (Levels{{60, 84, 93}, {84, 96, 104}, {142, 135, 143}}))
            << testsupport::LayoutName(layout);

        Picture blurred = GreyRows(layout, HandPicture);
        ApplyPictureEffect(PictureEffect::Blur, blurred);
        EXPECT_EQ(GreyLevels(blurred), (Levels{{96, 97, 97}, {96, 96, 96}, {99, 97, 97}}))
            << testsupport::LayoutName(layout);
        EXPECT_TRUE(PaddingKept(blurred));
    }
}

// A plain transcription of the diagonal filters: storage rows counted from the bottom, visited
// upwards, every sample read from the picture as it stands, one channel at a time. It checks the
// fast paths on pictures too large to work out by hand.
using Rule = std::function<int(int centre, int sum)>;

void ReferenceDiagonalPass(Picture& picture, int offset, const Rule& rule)
{
    const int width = picture.Width();
    const int height = picture.Height();
    auto sample = [&](int x, int r, int c) -> std::uint8_t& {
        x = std::clamp(x, 0, width - 1);
        r = std::clamp(r, 0, height - 1);
        return picture.Pixel(x, height - 1 - r)[c];
    };
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int sum = sample(x - offset, r - offset, c) + sample(x + offset, r - offset, c) +
                                sample(x - offset, r + offset, c) + sample(x + offset, r + offset, c);
                sample(x, r, c) = static_cast<std::uint8_t>(rule(sample(x, r, c), sum));
            }
        }
    }
}

Picture RandomPicture(PixelLayout layout, int width, int height, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> level(0, 255);
    Picture picture(width, height, layout);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            testsupport::SetPixel(picture, x, y, Rgb{level(generator), level(generator), level(generator)});
        }
    }
    return picture;
}

TEST(BlurAndSharpen, MatchTheirFormulasInVisitingOrderOnAnyShape)
{
    const Rule blur = [](int, int sum) { return sum / 4; };
    const Rule sharpen = [](int centre, int sum) { return std::clamp((10 * centre - sum) / 6, 0, 255); };
    const std::pair<int, int> shapes[] = {{41, 13}, {64, 7}, {1, 9}, {9, 1}, {2, 2}, {5, 6}, {7, 3}};
    unsigned seed = 1;
    for (PixelLayout layout : BothLayouts) {
        for (auto [width, height] : shapes) {
            const Picture source = RandomPicture(layout, width, height, seed++);

            Picture expected = source;
            for (int offset = 1; offset <= 3; ++offset) {
                ReferenceDiagonalPass(expected, offset, blur);
            }
            Picture actual = source;
            ApplyPictureEffect(PictureEffect::Blur, actual);
            EXPECT_EQ(actual, expected) << "Blur " << testsupport::LayoutName(layout) << ' ' << width << 'x' << height;

            expected = source;
            ReferenceDiagonalPass(expected, 1, sharpen);
            actual = source;
            ApplyPictureEffect(PictureEffect::Sharpen, actual);
            EXPECT_EQ(actual, expected) << "Sharpen " << testsupport::LayoutName(layout) << ' ' << width << 'x' << height;
        }
    }
}

} // namespace
} // namespace velmora
