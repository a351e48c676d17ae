// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures held apart from the decoder: they stay as decoded while the decoder moves on, and a JPEG
// made straight from their 4:2:0 planes looks like one made through RGB, whatever the stream says
// of its colours, at sizes that fill no whole block.

#include "imaging/PictureEncoders.h"
#include "imaging/SaveParameters.h"
#include "media/FfmpegDecoder.h"
#include "support/ReadBack.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace velmora::media {
namespace {

using imaging::Picture;
using testsupport::ClipCodec;
using testsupport::ClipPattern;
using testsupport::ClipRecipe;

TEST(HeldPicture, StaysAsDecodedWhileTheDecoderMovesOn)
{
    testsupport::ScratchFolder folder;
    ClipRecipe spec;
    spec.FrameCount = 6;
    spec.BFrames = true;
    const auto clip = folder.File("held.mp4");
    testsupport::WriteClip(clip, spec);
    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(clip.string()));
    EXPECT_EQ(decoder.HoldPicture(), nullptr) << "no picture before the first decode";
    ASSERT_TRUE(decoder.Decode());
    const std::shared_ptr<IHeldPicture> first = decoder.HoldPicture();
    ASSERT_NE(first, nullptr);
    Picture expected;
    ASSERT_TRUE(decoder.CopyToBitmap(expected, imaging::PixelLayout::Bgr24));
    while (decoder.Decode()) {
    }
    Picture held;
    ASSERT_TRUE(first->CopyTo(held));
    EXPECT_EQ(held, expected);
    EXPECT_EQ(testsupport::FrameIndexOf(held), 0);
}

// The first picture of a clip made from the recipe, held past the end of its decoder: its frame
// keeps the buffers it needs.
std::shared_ptr<IHeldPicture> FirstPictureOf(const std::filesystem::path& clip, const ClipRecipe& spec)
{
    testsupport::WriteClip(clip, spec);
    FfmpegDecoder decoder;
    if (!decoder.LoadFile(clip.string()) || !decoder.Decode()) {
        return nullptr;
    }
    return decoder.HoldPicture();
}

std::filesystem::path WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

TEST(HeldPicture, AJpegFromThePlanesLooksLikeOneThroughRgb)
{
    struct Case {
        const char* Name;
        ClipCodec Codec;
        int Width;
        int Height;
        bool TagBt709;
        bool FullRange;
    };
    // Odd sizes fill no whole block at the right and bottom edges.
    const Case cases[] = {
        {"untagged", ClipCodec::H264, 160, 120, false, false},
        {"bt709", ClipCodec::H264, 160, 120, true, false},
        {"full-range", ClipCodec::H264, 160, 120, false, true},
        {"bt709-full-range", ClipCodec::H264, 96, 64, true, true},
        {"odd-size", ClipCodec::Mpeg4, 101, 37, false, false},
        {"tiny", ClipCodec::Mpeg4, 3, 1, false, false},
    };
    testsupport::ScratchFolder folder;
    imaging::SaveParameters parameters;
    parameters.JpegQuality = 95;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClipRecipe spec;
        spec.Codec = c.Codec;
        spec.Width = c.Width;
        spec.Height = c.Height;
        spec.FrameCount = 2;
        spec.Pattern = ClipPattern::Scene;
        spec.TagBt709 = c.TagBt709;
        spec.FullRange = c.FullRange;
        const auto held = FirstPictureOf(folder.File(std::string(c.Name) + ".mp4"), spec);
        ASSERT_NE(held, nullptr);
        const auto planes = held->Yuv420();
        ASSERT_TRUE(planes.has_value());
        EXPECT_EQ(planes->Matrix, c.TagBt709 ? imaging::YuvMatrix::Bt709 : imaging::YuvMatrix::Bt601);
        EXPECT_EQ(planes->FullRange, c.FullRange);
        Picture rgb;
        ASSERT_TRUE(held->CopyTo(rgb));

        const imaging::JpegEncoder encoder;
        const auto throughRgb =
            testsupport::ReadWithPillow(WriteBytes(folder.File(std::string(c.Name) + "-rgb.jpg"), encoder.Encode(rgb, parameters)));
        const auto fromPlanes =
            testsupport::ReadWithPillow(WriteBytes(folder.File(std::string(c.Name) + "-yuv.jpg"), encoder.Encode(*planes, parameters)));
        ASSERT_EQ(fromPlanes.Width, c.Width);
        ASSERT_EQ(fromPlanes.Height, c.Height);
        EXPECT_EQ(fromPlanes.Exif, throughRgb.Exif);
        if (c.Width * c.Height < 64) {
            continue; // a few pixels show the edges filled out, and say nothing of accuracy
        }
        // Both against the decoder's RGB picture: reading the planes with a wrong matrix or range
        // more than doubles the mean error; the planes keep the colour as stored, so their largest error is
        // even smaller than RGB's, whose colour is spread out and gathered again.
        const auto source = testsupport::ToRgba(rgb);
        const testsupport::Difference planesError = testsupport::CompareRgb(fromPlanes.Rgba, source);
        const testsupport::Difference rgbError = testsupport::CompareRgb(throughRgb.Rgba, source);
        EXPECT_LE(planesError.Mean, rgbError.Mean + 0.5);
        EXPECT_LE(planesError.Max, rgbError.Max);
    }
}

TEST(HeldPicture, NoPlanesWhereTheyWouldBeWrong)
{
    // A turned picture's planes stand sideways: only CopyTo turns it upright.
    testsupport::ScratchFolder folder;
    ClipRecipe spec;
    spec.FrameCount = 1;
    spec.DisplayTurnDegrees = 90;
    const auto held = FirstPictureOf(folder.File("turned.mp4"), spec);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->Yuv420().has_value());
}

} // namespace
} // namespace velmora::media
