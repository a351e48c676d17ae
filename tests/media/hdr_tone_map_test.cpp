// SPDX-License-Identifier: GPL-3.0-or-later
// Videos of a high dynamic range, made from an ordinary one: their pictures tone mapped look like
// the ordinary clip's (mean CIEDE2000 below 5), taken as they are they look far off, and the
// ordinary clip's pictures are the same whatever the setting. The stream's colour description
// and light metadata are read.

#include "media/FfmpegDecoder.h"
#include "media/HdrToSdr.h"
#include "support/HdrClips.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace velmora::media {
namespace {

using imaging::Picture;
using imaging::PixelLayout;
using imaging::ToneMapping;

// The clips are encoded once for the suite and shared, so a test must leave the files as they are.
// PictureOf opens a fresh decoder for each picture, which keeps one tone mapping setting from
// reaching the next, and the tests compare the results by mean colour difference or for exact
// equality. The paths in clips_ lie inside folder_ and serve only until the suite is torn down.
// The curve itself is tested at the end on plain numbers, without a video.
class HdrToneMap : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<testsupport::ScratchFolder>();
        clips_ = testsupport::WriteHdrClips(folder_->Path());
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // The picture of frame `index` of a clip, through the decoder's copy or its held picture.
    static Picture PictureOf(const std::filesystem::path& clip, int index, ToneMapping mode, bool held = false,
                             imaging::ToneCurve curve = imaging::ToneCurve::Mobius)
    {
        FfmpegDecoder decoder;
        // Set before the file is loaded, so that the setting holds from the first frame on.
        decoder.SetToneMapping({mode, curve});
        EXPECT_TRUE(decoder.LoadFile(clip.string()));
        // The index counts from 0, so frame 12 takes 13 calls of Decode, and the last one leaves
        // its picture current.
        for (int frame = 0; frame <= index; ++frame) {
            // Checks in here are EXPECT, since GoogleTest's ASSERT macros return without a value
            // and cannot stand in a function that returns a Picture.
            EXPECT_TRUE(decoder.Decode());
        }
        Picture picture;
        if (held) {
            EXPECT_TRUE(decoder.HoldPicture()->CopyTo(picture));
        } else {
            EXPECT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
        }
        return picture;
    }

    static inline std::unique_ptr<testsupport::ScratchFolder> folder_;
    static inline testsupport::HdrClips clips_;
};

TEST_F(HdrToneMap, MeasureMatchesPublishedDifferences)
{
    // White against itself, and black against white (CIEDE2000 of L* 0 and 100 is 100).
    Picture white(2, 1, PixelLayout::Bgr24);
    Picture black(2, 1, PixelLayout::Bgr24);
    // Only white is filled; black stays as constructed and relies on a new Picture holding zeros.
    std::fill(white.Bytes().begin(), white.Bytes().end(), 255);
    EXPECT_NEAR(testsupport::MeanDeltaE2000(white, white), 0.0, 1e-9);
    EXPECT_NEAR(testsupport::MeanDeltaE2000(white, black), 100.0, 0.01);
}

TEST_F(HdrToneMap, MappedPicturesLookLikeTheOrdinaryClipAndUnmappedOnesDoNot)
{
    for (const int index : {0, 12, 24}) {
        // The ordinary clip's frame of the same index is the reference, so the clips must show the
        // same content frame by frame.
        const Picture sdr = PictureOf(clips_.Sdr, index, ToneMapping::Auto);
        for (const auto& clip : {clips_.Pq, clips_.Hlg}) {
            SCOPED_TRACE(clip.filename().string() + " frame " + std::to_string(index));
            const double mobius = testsupport::MeanDeltaE2000(sdr, PictureOf(clip, index, ToneMapping::Auto));
            const double bt2390 = testsupport::MeanDeltaE2000(
                sdr, PictureOf(clip, index, ToneMapping::Auto, false, imaging::ToneCurve::Bt2390));
            const double unmapped = testsupport::MeanDeltaE2000(sdr, PictureOf(clip, index, ToneMapping::Off));
            std::printf("%s frame %d: mean CIEDE2000 Mobius %.2f, BT.2390 %.2f, not mapped %.2f\n",
                        clip.filename().c_str(), index, mobius, bt2390, unmapped);
            // The bounds leave a gap: a mapped picture stays below 5 or 8 and an unmapped one lies
            // above 15, so a mapping that silently does nothing cannot pass.
            EXPECT_LT(mobius, 5.0);
            // BT.2390 lowers everything above a third of white: further off, still far closer than
            // the samples taken as they are.
            EXPECT_LT(bt2390, 8.0);
            EXPECT_GT(unmapped, 15.0);
            // Both bounds above would also hold if the curve setting were ignored and Mobius
            // always used; the pictures must differ to show that the choice takes effect.
            EXPECT_NE(PictureOf(clip, index, ToneMapping::Auto),
                      PictureOf(clip, index, ToneMapping::Auto, false, imaging::ToneCurve::Bt2390));
        }
    }
}

TEST_F(HdrToneMap, HeldPicturesAndBothLayoutsShowTheSameColours)
{
    for (const auto& clip : {clips_.Pq, clips_.Hlg}) {
        SCOPED_TRACE(clip.filename().string());
        const Picture copied = PictureOf(clip, 5, ToneMapping::Auto);
        // Exact equality, without a tolerance: the held picture has to go through the same
        // conversion as the direct copy.
        EXPECT_EQ(PictureOf(clip, 5, ToneMapping::Auto, true), copied);
        FfmpegDecoder decoder;
        ASSERT_TRUE(decoder.LoadFile(clip.string()));
        ASSERT_TRUE(decoder.Decode());
        EXPECT_EQ(decoder.HoldPicture()->Yuv420(), std::nullopt) << "light to map never goes the planes' way";
        Picture wide;
        ASSERT_TRUE(decoder.CopyToBitmap(wide, PixelLayout::Bgrx32));
        Picture narrow;
        // No Decode lies between the two copies, so both come from the same frame and may differ
        // in layout only.
        ASSERT_TRUE(decoder.CopyToBitmap(narrow, PixelLayout::Bgr24));
        for (int y = 0; y < wide.Height(); y += 7) {
            for (int x = 0; x < wide.Width(); x += 5) {
                // Three bytes are compared because the fourth of a Bgrx32 pixel is padding that
                // Bgr24 lacks. The steps of 7 rows and 5 columns check a sample of the pixels.
                ASSERT_EQ(0, std::memcmp(wide.Pixel(x, y), narrow.Pixel(x, y), 3)) << x << "," << y;
            }
        }
    }
}

TEST_F(HdrToneMap, OrdinaryVideoIsTheSameWhateverTheSetting)
{
    // Equal to the last byte: with Auto, an ordinary stream must skip the mapping altogether, not
    // merely come out close.
    EXPECT_EQ(PictureOf(clips_.Sdr, 3, ToneMapping::Auto), PictureOf(clips_.Sdr, 3, ToneMapping::Off));
}

TEST_F(HdrToneMap, StreamsTellTheirColoursAndLight)
{
    // One decoder loads all three files in turn, so each LoadFile must also replace the colour
    // description of the stream before it.
    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(clips_.Pq.string()));
    ASSERT_TRUE(decoder.Decode());
    const VideoColour pq = decoder.FirstVideoStreamInfo().Colour;
    EXPECT_EQ(pq.Transfer, "smpte2084");
    EXPECT_EQ(pq.Primaries, "bt2020");
    EXPECT_EQ(pq.Matrix, "bt2020nc");
    EXPECT_EQ(pq.Range, "tv");
    EXPECT_EQ(pq.BitsPerSample, 10);
    EXPECT_TRUE(pq.HighDynamicRange());
    ASSERT_TRUE(pq.MasteringMaxNits.has_value());
    EXPECT_DOUBLE_EQ(*pq.MasteringMaxNits, 1000.0);
    // A missing value becomes -1 and fails the comparison instead of being dereferenced while
    // empty.
    EXPECT_DOUBLE_EQ(pq.MasteringMinNits.value_or(-1), 0.005);
    // An empty optional never equals a number, so this also checks that the value is present.
    EXPECT_EQ(pq.MaxContentLightNits, 1000);
    EXPECT_EQ(pq.MaxFrameAverageLightNits, 400);

    ASSERT_TRUE(decoder.LoadFile(clips_.Hlg.string()));
    const VideoColour hlg = decoder.FirstVideoStreamInfo().Colour;
    EXPECT_EQ(hlg.Transfer, "arib-std-b67");
    EXPECT_TRUE(hlg.HighDynamicRange());
    // The Pq clip loaded just before had 1000 here, so a value left over from it would show up.
    EXPECT_FALSE(hlg.MaxContentLightNits.has_value());

    ASSERT_TRUE(decoder.LoadFile(clips_.Sdr.string()));
    const VideoColour sdr = decoder.FirstVideoStreamInfo().Colour;
    EXPECT_EQ(sdr.Transfer, "bt709");
    EXPECT_EQ(sdr.BitsPerSample, 8);
    EXPECT_FALSE(sdr.HighDynamicRange());
}

} // namespace
} // namespace velmora::media

namespace velmora::media {
namespace {

// RolledOff takes and returns light in parts of white. With a peak of 1000 nits the brightest
// input is 10.0, which puts white at 100 nits.
TEST(HdrCurve, KeepsLowLightLowersHighlightsAndMakesThePeakWhite)
{
    struct Case {
        imaging::ToneCurve Curve;
        double KeptUpTo; // light, in parts of white, that stays as it is
    };
    // Each curve has its own limit below which light passes unchanged, so the limit is tested
    // together with the curve.
    for (const Case& c : {Case{imaging::ToneCurve::Mobius, 0.3}, Case{imaging::ToneCurve::Bt2390, 0.25}}) {
        for (const HdrTransfer transfer : {HdrTransfer::Pq, HdrTransfer::Hlg}) {
            const HdrToSdr map(transfer, 1000.0, c.Curve);
            SCOPED_TRACE(static_cast<int>(c.Curve));
            EXPECT_NEAR(map.RolledOff(0.1), 0.1, 1e-9);
            EXPECT_NEAR(map.RolledOff(c.KeptUpTo), c.KeptUpTo, 1e-9);
            const double white = map.RolledOff(1.0);
            EXPECT_LT(white, 1.0);
            // White has to give way to leave room for the highlights from 1.0 to 10.0, yet keep
            // more than 0.6 so that ordinary content does not turn dark.
            EXPECT_GT(white, 0.6);
            EXPECT_LT(map.RolledOff(2.0), map.RolledOff(4.0)) << "brighter light stays brighter";
            // The peak lands on 1.0, so the whole range fits into the output without clipping.
            EXPECT_NEAR(map.RolledOff(10.0), 1.0, 1e-6);
        }
    }
    // A stream that never goes past white needs no roll-off.
    EXPECT_DOUBLE_EQ(HdrToSdr(HdrTransfer::Pq, 100.0, imaging::ToneCurve::Bt2390).RolledOff(0.9), 0.9);
    // A peak of 100 nits is white itself. The input 0.9 lies well above the 0.3 that Mobius keeps
    // in any case, so an unchanged result shows that the curve is not applied at all.
    EXPECT_DOUBLE_EQ(HdrToSdr(HdrTransfer::Pq, 100.0, imaging::ToneCurve::Mobius).RolledOff(0.9), 0.9);
}

} // namespace
} // namespace velmora::media
