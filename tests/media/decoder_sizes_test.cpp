// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding at every small size and at common sizes that are not multiples of 16: the colour
// converter stores whole SIMD blocks, and at such widths it once wrote past the end of the picture.
//
// This file also builds into a test without the sanitizers (see tests/CMakeLists.txt): the
// converter is not instrumented, so its stores past a buffer land unseen in AddressSanitizer's red
// zones, while glibc's heap checks catch them.

#include "media/FfmpegDecoder.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::media {
namespace {

using imaging::Picture;
using imaging::PixelLayout;
using testsupport::ClipCodec;
using testsupport::ClipRecipe;

constexpr int kFrames = 3;

struct Size {
    int Width;
    int Height;
};

// Decodes every frame of the clip in both layouts and checks size, agreement between the layouts
// and, where the picture is large enough to carry it, the frame's own index.
void ExpectDecodesWhole(const std::filesystem::path& clip, const Size& size)
{
    const std::string where = clip.filename().string();
    FfmpegDecoder decoder(1);
    ASSERT_TRUE(decoder.LoadFile(clip.string())) << where << ": " << decoder.LastErrMsg();
    for (int frame = 0; frame < kFrames; ++frame) {
        ASSERT_TRUE(decoder.Decode()) << where << " frame " << frame;
        Picture bgrx;
        Picture bgr;
        ASSERT_TRUE(decoder.CopyToBitmap(bgrx, PixelLayout::Bgrx32)) << where;
        ASSERT_TRUE(decoder.CopyToBitmap(bgr, PixelLayout::Bgr24)) << where;
        ASSERT_EQ(bgr.Width(), size.Width) << where;
        ASSERT_EQ(bgr.Height(), size.Height) << where;
        ASSERT_EQ(bgrx.Width(), size.Width) << where;
        ASSERT_EQ(bgrx.Height(), size.Height) << where;
        for (int y = 0; y < size.Height; ++y) {
            for (int x = 0; x < size.Width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(bgr.Pixel(x, y)[c], bgrx.Pixel(x, y)[c]) << where << " at " << x << "," << y;
                }
            }
        }
        if (size.Width >= 16 && size.Height >= 16) {
            EXPECT_EQ(testsupport::FrameIndexOf(bgr), frame) << where;
        }
    }
}

void SweepSizes(const std::vector<Size>& sizes, ClipCodec codec)
{
    testsupport::ScratchFolder folder;
    for (const Size& size : sizes) {
        ClipRecipe spec;
        spec.Width = size.Width;
        spec.Height = size.Height;
        spec.FrameCount = kFrames;
        spec.Codec = codec;
        const auto clip = folder.File(std::to_string(size.Width) + "x" + std::to_string(size.Height) + ".mp4");
        testsupport::WriteClip(clip, spec);
        ExpectDecodesWhole(clip, size);
        std::filesystem::remove(clip);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

TEST(DecoderSizes, EveryWidthUpTo64AndHeightUpTo16)
{
    std::vector<Size> sizes;
    for (int height = 1; height <= 16; ++height) {
        for (int width = 1; width <= 64; ++width) {
            sizes.push_back({width, height});
        }
    }
    SweepSizes(sizes, ClipCodec::Mpeg4);
}

TEST(DecoderSizes, CommonSizesThatAreNotMultiplesOf16)
{
    // H.264 in 4:2:0 takes even sizes only.
    SweepSizes({{426, 240}, {424, 240}, {428, 240}, {426, 238}, {426, 242}, {568, 320}, {300, 168}, {200, 112},
                {24, 24}, {26, 26}, {30, 30}, {34, 34}, {38, 38}, {40, 40}, {2, 2}, {854, 480}},
               ClipCodec::H264);
    SweepSizes({{427, 240}, {25, 25}, {33, 33}, {39, 39}, {641, 361}}, ClipCodec::Mpeg4);
}

} // namespace
} // namespace velmora::media
