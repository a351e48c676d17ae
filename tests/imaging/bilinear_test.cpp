// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's fixed-point bilinear scaler on pictures small enough to work by hand.
#include "imaging/Bilinear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>

namespace velmora::imaging {
namespace {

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
    const Picture scaled = BilinearScaled(source, 3, 3);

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
    BilinearScaleInto(source, target, PixelRect{1, 1, 4, 3});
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
    EXPECT_THROW(BilinearScaled(source, 2, 2), std::invalid_argument);
}

} // namespace
} // namespace velmora::imaging
