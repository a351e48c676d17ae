// SPDX-License-Identifier: GPL-3.0-or-later
// The fit rule, the fixed-point bilinear scaler and drawing into the display-sized picture.

#include "frames/PictureEffect.h"
#include "imaging/Bilinear.h"
#include "media/FfmpegDecoder.h"
#include "player_test_host.h"
#include "video/Preview.h"
#include "video/PreviewFit.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace velmora {
namespace {

using imaging::Picture;
using imaging::PixelLayout;
using imaging::PixelRect;

struct FitCase {
    int Width;
    int Height;
    PixelRect Display;
    PixelRect Expected;
};

TEST(PreviewFit, FitsCentredWithEqualBars)
{
    const std::array<FitCase, 5> cases{{
        // a = 3.2 >= b = 2.7: full width, c = round(31.25) = 31
        {1920, 1080, {0, 0, 600, 400}, {0, 31, 600, 369}},
        // a = 0.667 < b = 1: full height, c = 100
        {400, 400, {0, 0, 600, 400}, {100, 0, 500, 400}},
        // scaled up alike; the rectangle keeps the display's offset
        {16, 9, {10, 20, 110, 120}, {10, 42, 110, 98}},
        // same proportion: no bars
        {1920, 1080, {0, 0, 960, 540}, {0, 0, 960, 540}},
        // the design display: c = round((903 - 1920 / 2.42152) / 2) = round(55.06) = 55
        {1920, 1080, {0, 0, 903, 446}, {55, 0, 848, 446}},
    }};
    for (const FitCase& c : cases) {
        EXPECT_EQ(FitRect(c.Width, c.Height, c.Display), c.Expected) << c.Width << "x" << c.Height;
    }
}

TEST(PreviewFit, EmptyPictureOrDisplayGivesEmptyRectangle)
{
    EXPECT_EQ(FitRect(0, 100, {0, 0, 600, 400}).Width(), 0);
    EXPECT_EQ(FitRect(100, 100, {0, 0, 0, 400}).Width(), 0);
}

Picture Bgrx(int width, int height, std::initializer_list<std::array<std::uint8_t, 4>> pixels)
{
    Picture picture(width, height, PixelLayout::Bgrx32);
    std::size_t i = 0;
    for (const auto& p : pixels) {
        std::copy(p.begin(), p.end(), picture.Bytes().begin() + static_cast<std::ptrdiff_t>(i * 4));
        ++i;
    }
    return picture;
}

TEST(Bilinear, ScalesTwoByTwoToThreeByThreeInFixedPoint)
{
    // Steps are (2 - 1) * 65536 / 3 = 21845, so the 8-bit weights along each axis are 0, 85, 170.
    // Blue varies; green and red are constant and must come out unchanged (no carry between bytes).
    const Picture source = Bgrx(2, 2, {{0, 50, 255, 0}, {255, 50, 255, 0}, {100, 50, 255, 0}, {200, 50, 255, 0}});
    const Picture scaled = imaging::BilinearScaled(source, 3, 3);

    // Worked by hand: the upper source row blends 0..255 -> 0, 84, 169 and the lower one 100..200
    // -> 100, 133, 166 (each truncated); the output rows blend those two with weights 0, 85, 170,
    // e.g. the centre (84 * 171 + 133 * 85) >> 8 = 25669 >> 8 = 100.
    const std::array<std::array<int, 3>, 3> expectedBlue{{{0, 84, 169}, {33, 100, 168}, {66, 116, 167}}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t* p = scaled.Pixel(x, y);
            EXPECT_EQ(p[0], expectedBlue[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                << "at " << x << "," << y;
            EXPECT_EQ(p[1], 50);
            EXPECT_EQ(p[2], 255);
            EXPECT_EQ(p[3], 0);
        }
    }
}

TEST(Bilinear, SinglePixelSourceFillsTargetAndOnlyTheAreaIsWritten)
{
    const Picture source = Bgrx(1, 1, {{10, 20, 30, 0}});
    Picture target(5, 4, PixelLayout::Bgrx32);
    imaging::BilinearScaleInto(source, target, PixelRect{1, 1, 4, 3});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(target.Pixel(x, y)[0], inside ? 10 : 0) << x << "," << y;
            EXPECT_EQ(target.Pixel(x, y)[2], inside ? 30 : 0) << x << "," << y;
        }
    }
}

TEST(Bilinear, RefusesTwentyFourBitPictures)
{
    const Picture source(4, 4, PixelLayout::Bgr24);
    EXPECT_THROW(imaging::BilinearScaled(source, 2, 2), std::invalid_argument);
}

// A white start-up picture drawn through the preview, with an inverting effect hook.
class FitDrawTest : public ::testing::Test {
protected:
    FitDrawTest() : preview_(decoder_, state_, host_)
    {
        Picture white(400, 400, PixelLayout::Bgrx32);
        std::fill(white.Bytes().begin(), white.Bytes().end(), std::uint8_t{255});
        preview_.SetStartupPicture(white);
        host_.Area = {600, 400};
    }

    media::FfmpegDecoder decoder_; // holds no file: no video is loaded
    VideoState state_;
    testsupport::PlayerTestHost host_;
    Preview preview_;
};

TEST_F(FitDrawTest, DrawsPictureBetweenBlackBars)
{
    ASSERT_TRUE(preview_.ShowCurrentFrame());
    const Picture& shown = host_.Shown;
    ASSERT_EQ(shown.Width(), 600);
    ASSERT_EQ(shown.Height(), 400);
    EXPECT_EQ(shown.Pixel(99, 200)[0], 0);
    EXPECT_EQ(shown.Pixel(100, 200)[0], 255);
    EXPECT_EQ(shown.Pixel(499, 399)[1], 255);
    EXPECT_EQ(shown.Pixel(500, 0)[2], 0);
}

TEST_F(FitDrawTest, EffectCoversTheBarsAndIsNeverAppliedTwice)
{
    // The window binds the hook to the effect named by the Effect button.
    preview_.SetEffectHook([](Picture& picture) { ApplyPictureEffect("Invert", picture); });
    for (int redraw = 0; redraw < 2; ++redraw) {
        ASSERT_TRUE(preview_.ShowCurrentFrame());
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(host_.Shown.Pixel(0, 0)[channel], 255) << "bar, redraw " << redraw;
            EXPECT_EQ(host_.Shown.Pixel(599, 399)[channel], 255) << "bar, redraw " << redraw;
            EXPECT_EQ(host_.Shown.Pixel(300, 200)[channel], 0) << "picture, redraw " << redraw;
        }
    }
}

TEST_F(FitDrawTest, EmptyDisplayDrawsNothing)
{
    host_.Area = {0, 0};
    EXPECT_TRUE(preview_.ShowCurrentFrame());
    EXPECT_EQ(host_.PresentCount, 0);
}

} // namespace
} // namespace velmora
