// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a display matrix into quarter turns and mirrors, and the turned copy at sizes that do
// not fill its tiles. The decoder tests check the result against the ffmpeg program.

#include "media/PictureOrientation.h"

extern "C" {
#include <libavutil/display.h>
}

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::media {
namespace {

using imaging::Picture;
using imaging::PixelLayout;

// The matrix of a turn by `degrees` as FFmpeg writes it (90 turns the picture clockwise for
// showing, as a "rotate" tag of 90 does), then mirrored left and right when `mirror` is set.
std::array<std::int32_t, 9> Matrix(double degrees, bool mirror = false)
{
    std::array<std::int32_t, 9> matrix{};
    av_display_rotation_set(matrix.data(), degrees);
    av_display_matrix_flip(matrix.data(), mirror ? 1 : 0, 0);
    return matrix;
}

struct MatrixCase {
    std::string Name;
    std::array<std::int32_t, 9> Matrix;
    PictureOrientation Expected;
};

TEST(PictureOrientation, DisplayMatricesGiveQuarterTurnsAndMirrorsOnly)
{
    std::array<std::int32_t, 9> doubled = Matrix(90.0);
    for (const int entry : {0, 1, 3, 4}) {
        doubled[entry] *= 2;
    }
    const std::vector<MatrixCase> cases{
        {"none", Matrix(0.0), {}},
        // Clockwise: the upright top row is the stored left column read upwards.
        {"clockwise quarter turn", Matrix(90.0), {.SwapsAxes = true, .FromBottom = true}},
        {"half turn", Matrix(180.0), {.FromRight = true, .FromBottom = true}},
        {"counterclockwise quarter turn", Matrix(-90.0), {.SwapsAxes = true, .FromRight = true}},
        {"mirrored", Matrix(0.0, true), {.FromRight = true}},
        {"half turn mirrored", Matrix(180.0, true), {.FromBottom = true}},
        {"transposed", Matrix(90.0, true), {.SwapsAxes = true}},
        {"transposed across", Matrix(-90.0, true), {.SwapsAxes = true, .FromRight = true, .FromBottom = true}},
        {"within a degree of a quarter turn", Matrix(90.6), {.SwapsAxes = true, .FromBottom = true}},
        {"scaled", doubled, {.SwapsAxes = true, .FromBottom = true}},
        // Any other angle would need resampling: such pictures stay as stored.
        {"a slant", Matrix(45.0), {}},
        {"two degrees off", Matrix(92.0), {}},
        {"all zero", {}, {}},
    };
    for (const MatrixCase& c : cases) {
        const PictureOrientation orientation = OrientationOfDisplayMatrix(c.Matrix);
        EXPECT_EQ(orientation.SwapsAxes, c.Expected.SwapsAxes) << c.Name;
        EXPECT_EQ(orientation.FromRight, c.Expected.FromRight) << c.Name;
        EXPECT_EQ(orientation.FromBottom, c.Expected.FromBottom) << c.Name;
    }
}

// Every pixel of the stored picture tells where it is: its column and row.
std::vector<std::uint8_t> StoredPicture(int width, int height, int pixelBytes, std::size_t stride)
{
    std::vector<std::uint8_t> bytes(stride * static_cast<std::size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = bytes.data() + y * stride + static_cast<std::size_t>(x * pixelBytes);
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = static_cast<std::uint8_t>(x + y);
        }
    }
    return bytes;
}

TEST(PictureOrientation, EveryOrientationPutsEveryPixelWhereItBelongs)
{
    // 70 x 37 leaves part tiles on both edges; the stored rows carry padding.
    constexpr int kWidth = 70;
    constexpr int kHeight = 37;
    for (const PixelLayout layout : {PixelLayout::Bgr24, PixelLayout::Bgrx32}) {
        const int pixelBytes = imaging::BytesPerPixel(layout);
        const std::size_t stride = static_cast<std::size_t>((kWidth + 5) * pixelBytes);
        const std::vector<std::uint8_t> stored = StoredPicture(kWidth, kHeight, pixelBytes, stride);
        for (int form = 0; form < 8; ++form) {
            const PictureOrientation orientation{
                .SwapsAxes = (form & 1) != 0, .FromRight = (form & 2) != 0, .FromBottom = (form & 4) != 0};
            Picture upright(orientation.UprightWidth(kWidth, kHeight), orientation.UprightHeight(kWidth, kHeight),
                            layout);
            CopyUpright(stored.data(), stride, kWidth, kHeight, orientation, upright);
            int wrong = 0;
            for (int y = 0; y < upright.Height(); ++y) {
                for (int x = 0; x < upright.Width(); ++x) {
                    int storedX = orientation.SwapsAxes ? y : x;
                    int storedY = orientation.SwapsAxes ? x : y;
                    storedX = orientation.FromRight ? kWidth - 1 - storedX : storedX;
                    storedY = orientation.FromBottom ? kHeight - 1 - storedY : storedY;
                    const std::uint8_t* pixel = upright.Pixel(x, y);
                    const bool right = pixel[0] == storedX && pixel[1] == storedY &&
                                       pixel[2] == ((storedX + storedY) & 0xFF);
                    wrong += right ? 0 : 1;
                }
            }
            EXPECT_EQ(wrong, 0) << "form " << form << ", " << pixelBytes << " bytes a pixel";
        }
    }
}

} // namespace
} // namespace velmora::media
