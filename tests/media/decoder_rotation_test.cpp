// SPDX-License-Identifier: GPL-3.0-or-later
// Videos whose stream says how to turn its pictures (phones store them sideways or upside down):
// the decoder hands out every picture upright, as the ffmpeg program shows it, and reports the
// upright size.

#include "media/FfmpegDecoder.h"
#include "support/FfmpegProgram.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace velmora::media {
namespace {

using imaging::Picture;
using imaging::PixelLayout;
using testsupport::ClipCodec;
using testsupport::ClipPattern;
using testsupport::MeanAbsoluteDifference;
using testsupport::ClipRecipe;
using testsupport::ScratchFolder;

// Neither side a multiple of the copy's tiles nor of the codec's blocks, and odd, so that an edge
// pixel off by one shows.
constexpr int kStoredWidth = 171;
constexpr int kStoredHeight = 97;
constexpr int kFrames = 4;

struct TurnCase {
    std::string Name;
    // Either the ffmpeg program tags the stream with "rotate" (clockwise degrees), the way tools
    // write it, or the clip is written with a display matrix of its own (ClipRecipe's turn, then
    // mirrored left and right).
    int RotateTag = 0;
    double MatrixTurn = 0.0;
    bool Mirror = false;
    bool Sideways = false; // the upright picture is the stored one on its side
};

void PrintTo(const TurnCase& turn, std::ostream* out)
{
    *out << turn.Name;
}

class DecoderTurns : public ::testing::TestWithParam<TurnCase> {
protected:
    void SetUp() override
    {
        ClipRecipe spec;
        spec.Width = kStoredWidth;
        spec.Height = kStoredHeight;
        spec.FrameCount = kFrames;
        spec.Pattern = ClipPattern::Scene;
        stored_ = folder_.File("stored.mp4");
        testsupport::WriteClip(stored_, spec);
        turned_ = folder_.File("turned.mp4");
        if (GetParam().RotateTag != 0) {
            testsupport::CopyWithRotateTag(stored_, turned_, GetParam().RotateTag);
        } else {
            spec.DisplayTurnDegrees = GetParam().MatrixTurn;
            spec.DisplayMirror = GetParam().Mirror;
            testsupport::WriteClip(turned_, spec);
        }
    }

    ScratchFolder folder_;
    std::filesystem::path stored_;
    std::filesystem::path turned_;
};

TEST_P(DecoderTurns, EveryPictureIsTheUprightOneTheFfmpegProgramShows)
{
    const int uprightWidth = GetParam().Sideways ? kStoredHeight : kStoredWidth;
    const int uprightHeight = GetParam().Sideways ? kStoredWidth : kStoredHeight;
    const std::vector<Picture> shown = testsupport::PicturesShownByFfmpeg(turned_, kFrames);
    const std::vector<Picture> asStored = testsupport::PicturesShownByFfmpeg(stored_, kFrames);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(shown.front().Width(), uprightWidth) << "the reference is not turned as expected";

    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(turned_.string())) << decoder.LastErrMsg();
    EXPECT_EQ(decoder.FirstVideoStreamInfo().Width, uprightWidth);
    EXPECT_EQ(decoder.FirstVideoStreamInfo().Height, uprightHeight);
    for (int frame = 0; frame < kFrames; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_TRUE(decoder.Decode());
        Picture bgr;
        Picture bgrx;
        ASSERT_TRUE(decoder.CopyToBitmap(bgr, PixelLayout::Bgr24));
        ASSERT_TRUE(decoder.CopyToBitmap(bgrx, PixelLayout::Bgrx32));
        ASSERT_EQ(bgr.Width(), uprightWidth);
        ASSERT_EQ(bgr.Height(), uprightHeight);
        ASSERT_EQ(bgrx.Width(), uprightWidth);
        ASSERT_EQ(bgrx.Height(), uprightHeight);
        const Picture& reference = shown[static_cast<std::size_t>(frame)];
        EXPECT_LT(MeanAbsoluteDifference(bgr, reference), 1.0);
        EXPECT_LT(MeanAbsoluteDifference(bgrx, reference), 1.0);
        if (!GetParam().Sideways) {
            // The turn is one that shows: the upright picture is not the stored one.
            EXPECT_GT(MeanAbsoluteDifference(bgr, asStored[static_cast<std::size_t>(frame)]), 10.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, DecoderTurns,
    ::testing::Values(TurnCase{.Name = "Tag90", .RotateTag = 90, .Sideways = true},
                      TurnCase{.Name = "Tag180", .RotateTag = 180},
                      TurnCase{.Name = "Tag270", .RotateTag = 270, .Sideways = true},
                      TurnCase{.Name = "Mirrored", .Mirror = true},
                      TurnCase{.Name = "TurnedAndMirrored90", .MatrixTurn = 90.0, .Mirror = true, .Sideways = true},
                      TurnCase{.Name = "TurnedAndMirrored180", .MatrixTurn = 180.0, .Mirror = true},
                      TurnCase{.Name = "TurnedAndMirrored270", .MatrixTurn = 270.0, .Mirror = true, .Sideways = true}),
    [](const ::testing::TestParamInfo<TurnCase>& turn) { return turn.param.Name; });

TEST(DecoderTurns, SeekingAndReopeningKeepTheTurnOfTheOpenFile)
{
    ScratchFolder folder;
    ClipRecipe spec;
    spec.FrameCount = 30;
    spec.Codec = ClipCodec::H264;
    spec.BFrames = true;
    spec.DisplayTurnDegrees = 90.0;
    const auto turned = folder.File("turned.mp4");
    testsupport::WriteClip(turned, spec);
    spec.DisplayTurnDegrees = 0.0;
    const auto plain = folder.File("plain.mp4");
    testsupport::WriteClip(plain, spec);

    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(turned.string())) << decoder.LastErrMsg();
    ASSERT_TRUE(decoder.Seek(testsupport::FrameTimeUs(spec, 20)));
    ASSERT_TRUE(decoder.Decode());
    Picture picture;
    ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
    EXPECT_EQ(picture.Width(), spec.Height);
    EXPECT_EQ(picture.Height(), spec.Width);

    // The next file has no turn: nothing of the earlier one stays.
    ASSERT_TRUE(decoder.LoadFile(plain.string())) << decoder.LastErrMsg();
    EXPECT_EQ(decoder.FirstVideoStreamInfo().Width, spec.Width);
    ASSERT_TRUE(decoder.Decode());
    ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
    EXPECT_EQ(picture.Width(), spec.Width);
    EXPECT_EQ(testsupport::FrameIndexOf(picture), 0);
}

} // namespace
} // namespace velmora::media
