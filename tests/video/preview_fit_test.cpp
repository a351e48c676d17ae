// SPDX-License-Identifier: GPL-3.0-or-later
// The fit rule, the fixed-point bilinear scaler and drawing into the display-sized picture.

#include "frames/PictureEffect.h"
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
    preview_.SetEffectHook([](Picture& picture) { ApplyPictureEffect(PictureEffect::Invert, picture); });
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
