// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding toward a time leaves out pictures nobody refers to, and knows where a seek would land;
// neither may change a picture that is returned.
#include "media/FfmpegDecoder.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::media {
namespace {

using imaging::Picture;
using imaging::PixelLayout;
using testsupport::ClipCodec;
using testsupport::ClipRecipe;
using testsupport::FrameTimeUs;
using testsupport::ScratchFolder;

struct ShortcutClip {
    std::string Name; // its extension picks the container
    ClipCodec Codec;
    bool HasPicturesNobodyRefersTo; // B-frames that are not references
};

void PrintTo(const ShortcutClip& clip, std::ostream* out) { *out << clip.Name; }

ClipRecipe Recipe(const ShortcutClip& clip)
{
    ClipRecipe spec;
    spec.FrameCount = 120;
    spec.GopSize = 40;
    spec.Codec = clip.Codec;
    spec.BFrames = clip.Codec != ClipCodec::Vp9;
    spec.BFrameCount = clip.Codec == ClipCodec::Mpeg4 ? 2 : 3;
    spec.OpenGop = clip.Codec == ClipCodec::H264 || clip.Codec == ClipCodec::Hevc;
    spec.Pattern = testsupport::ClipPattern::Scene;
    return spec;
}

std::string Bytes(const Picture& picture)
{
    return std::string(reinterpret_cast<const char*>(picture.Row(0)),
                       static_cast<std::size_t>(picture.Height()) * static_cast<std::size_t>(picture.Width()) * 3u);
}

// Every picture of the stream by its time, decoded one after the other.
std::map<std::int64_t, std::string> EveryPicture(const std::string& path)
{
    FfmpegDecoder decoder;
    EXPECT_TRUE(decoder.LoadFile(path));
    std::map<std::int64_t, std::string> pictures;
    Picture picture;
    while (decoder.Decode()) {
        EXPECT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
        pictures[decoder.PTS()] = Bytes(picture);
    }
    return pictures;
}

struct ShortcutCase {
    ShortcutClip Clip;
    int Threads;
};

void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << c.Clip.Name << " on " << c.Threads << " threads"; }

class DecoderShortcuts : public ::testing::TestWithParam<ShortcutCase> {
protected:
    ScratchFolder folder_;
};

// Frame threads hand a picture out as many packets after it went in as there are threads: the
// decoder must leave pictures out at every thread count, with the caller's times planned ahead,
// and return exactly the pictures of plain decoding, with or without a plan.
TEST_P(DecoderShortcuts, PicturesDecodedTowardATimeAreThePicturesOfPlainDecoding)
{
    const ShortcutClip& clip = GetParam().Clip;
    const ClipRecipe spec = Recipe(clip);
    const std::string path = folder_.File(clip.Name).string();
    testsupport::WriteClip(path, spec);
    const std::map<std::int64_t, std::string> every = EveryPicture(path);
    ASSERT_EQ(every.size(), static_cast<std::size_t>(spec.FrameCount));

    // Targets between pictures, every seventh picture, and one past the end of the stream.
    constexpr std::int64_t kFirstFrame = 3;
    constexpr std::int64_t kFrameStep = 7;
    const media::TargetPlan targets{FrameTimeUs(spec, kFirstFrame) - 1000,
                                    FrameTimeUs(spec, kFirstFrame + kFrameStep) - FrameTimeUs(spec, kFirstFrame),
                                    FrameTimeUs(spec, spec.FrameCount + kFrameStep)};
    for (const bool planned : {true, false}) {
        SCOPED_TRACE(planned ? "targets planned" : "no plan");
        FfmpegDecoder decoder(GetParam().Threads);
        ASSERT_TRUE(decoder.LoadFile(path));
        if (planned) {
            decoder.PlanTargets(targets);
        }
        Picture picture;
        int returned = 0;
        int leftOut = 0;
        for (std::int64_t targetUs = targets.FirstUs; targetUs <= targets.LastUs; targetUs += targets.StepUs) {
            while (returned == 0 || decoder.PTS() < targetUs) {
                if (!decoder.DecodeToward(targetUs)) {
                    break;
                }
                ++returned;
                leftOut += decoder.PicturesLeftOut();
                ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
                const auto plain = every.find(decoder.PTS());
                ASSERT_NE(plain, every.end()) << "a picture at " << decoder.PTS() << " us that plain decoding never gave";
                EXPECT_TRUE(plain->second == Bytes(picture)) << "the picture at " << decoder.PTS() << " us differs";
                // The first picture at or after the target is never left out.
                EXPECT_TRUE(decoder.PTS() < targetUs || every.lower_bound(targetUs)->first == decoder.PTS())
                    << "target " << targetUs << " us came to " << decoder.PTS() << " us";
            }
        }
        // Every picture was either returned or counted as left out, none twice.
        EXPECT_EQ(returned + leftOut, spec.FrameCount);
        if (clip.HasPicturesNobodyRefersTo && planned) {
            EXPECT_GT(leftOut, spec.FrameCount / 5);
        }
        // Past the end, the stream's very last picture is held, though pictures before it were left out.
        EXPECT_TRUE(decoder.HasPicture());
        EXPECT_EQ(decoder.PTS(), every.rbegin()->first);
        ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
        EXPECT_TRUE(Bytes(picture) == every.rbegin()->second);
    }
}

std::vector<ShortcutCase> ShortcutCases()
{
    const ShortcutClip clips[] = {ShortcutClip{"h264-pyramid-open-gop.mp4", ClipCodec::H264, true},
                                  ShortcutClip{"hevc-pyramid-open-gop.mp4", ClipCodec::Hevc, true},
                                  ShortcutClip{"mpeg4-bframes.mp4", ClipCodec::Mpeg4, true},
                                  ShortcutClip{"vp9-alt-ref.webm", ClipCodec::Vp9, false}};
    std::vector<ShortcutCase> cases;
    for (const ShortcutClip& clip : clips) {
        for (const int threads : {1, 2, 4, 8, 16}) {
            cases.push_back({clip, threads});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Codecs, DecoderShortcuts, ::testing::ValuesIn(ShortcutCases()), [](const auto& info) {
    return testsupport::TestNameOfFile(info.param.Clip.Name) + "_" + std::to_string(info.param.Threads) + "threads";
});

// Long stretches of decoding on give the codec other threads at the next seek, where it starts
// afresh: the pictures after every seek, the hint on or off or changed on the way, are exactly the
// pictures of plain decoding.
TEST(DecoderLongStretches, SeeksWithTheHintChangedGiveThePicturesOfPlainDecoding)
{
    ScratchFolder folder;
    for (const ShortcutClip& clip : {ShortcutClip{"h264-pyramid-open-gop.mp4", ClipCodec::H264, true},
                                     ShortcutClip{"hevc-pyramid-open-gop.mp4", ClipCodec::Hevc, true}}) {
        SCOPED_TRACE(clip.Name);
        const ClipRecipe spec = Recipe(clip);
        const std::string path = folder.File(clip.Name).string();
        testsupport::WriteClip(path, spec);
        const std::map<std::int64_t, std::string> every = EveryPicture(path);
        ASSERT_EQ(every.size(), static_cast<std::size_t>(spec.FrameCount));

        FfmpegDecoder decoder; // the automatic thread count, which the hint changes
        ASSERT_TRUE(decoder.LoadFile(path));
        Picture picture;
        // Into the first interval between key frames, on into the second, back to the start, and
        // into the last, the hint turned on and off between the seeks.
        const struct {
            std::int64_t Frame;
            bool LongStretches;
        } seeks[] = {{10, true}, {50, true}, {0, false}, {90, true}, {5, false}};
        for (const auto& seek : seeks) {
            SCOPED_TRACE("seek to frame " + std::to_string(seek.Frame));
            decoder.ExpectLongStretches(seek.LongStretches);
            const std::int64_t targetUs = FrameTimeUs(spec, seek.Frame);
            // Three pictures a stretch apart: the ones between are left out.
            decoder.PlanTargets(media::TargetPlan{targetUs, FrameTimeUs(spec, 6) - FrameTimeUs(spec, 0),
                                                  FrameTimeUs(spec, seek.Frame + 12)});
            ASSERT_TRUE(decoder.Seek(targetUs));
            bool decodedSinceSeek = false; // until then the picture from before the seek stays
            for (std::int64_t frame = seek.Frame; frame <= seek.Frame + 12; frame += 6) {
                const std::int64_t wantedUs = FrameTimeUs(spec, frame);
                while (!decodedSinceSeek || decoder.PTS() < wantedUs) {
                    ASSERT_TRUE(decoder.DecodeToward(wantedUs));
                    decodedSinceSeek = true;
                }
                ASSERT_EQ(decoder.PTS(), every.lower_bound(wantedUs)->first);
                ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
                EXPECT_TRUE(every.at(decoder.PTS()) == Bytes(picture)) << "the picture at " << decoder.PTS() << " us differs";
            }
            decoder.PlanTargets(std::nullopt);
        }
    }
}

TEST(DecoderStreamEnd, TheLastPictureStaysAfterTheStreamEnds)
{
    ScratchFolder folder;
    ClipRecipe spec;
    spec.FrameCount = 12;
    const std::string path = folder.File("short.mp4").string();
    testsupport::WriteClip(path, spec);
    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(path));
    int decoded = 0;
    while (decoder.Decode()) {
        ++decoded;
    }
    EXPECT_EQ(decoded, spec.FrameCount);
    EXPECT_TRUE(decoder.HasPicture());
    EXPECT_EQ(decoder.PTS(), FrameTimeUs(spec, spec.FrameCount - 1));
    Picture picture;
    ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
    EXPECT_EQ(testsupport::FrameIndexOf(picture), spec.FrameCount - 1);
    // A further call finds nothing more and keeps it.
    EXPECT_FALSE(decoder.Decode());
    EXPECT_TRUE(decoder.HasPicture());
}

TEST(DecoderSeekLanding, TellsKeyFramesAlreadyReadFromKeyFramesAhead)
{
    ScratchFolder folder;
    ClipRecipe spec;
    spec.Codec = ClipCodec::H264;
    spec.FrameCount = 150; // 6 s, a key frame every 2 s
    spec.GopSize = 50;
    const std::string path = folder.File("gop2s.mp4").string();
    testsupport::WriteClip(path, spec);
    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(path));
    EXPECT_EQ(decoder.LandingOfSeek(1'000'000), SeekLanding::Unknown) << "nothing read yet";
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(decoder.Decode());
    }
    const struct {
        std::int64_t TargetUs;
        SeekLanding Expected;
    } cases[] = {
        {1'000'000, SeekLanding::ReadAlready},    // the key frame at 0, read
        {5'500'000, SeekLanding::AheadOfReading}, // the key frame at 4 s, 1.5 s before the target
        {4'200'000, SeekLanding::Unknown},        // the key frame at 4 s, too close to the target
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decoder.LandingOfSeek(c.TargetUs), c.Expected) << c.TargetUs;
    }
    // After a seek only what was read since counts: the key frame at 0 lies before the landing.
    ASSERT_TRUE(decoder.Seek(3'000'000));
    ASSERT_TRUE(decoder.Decode());
    EXPECT_EQ(decoder.LandingOfSeek(1'000'000), SeekLanding::Unknown);
    EXPECT_EQ(decoder.LandingOfSeek(3'500'000), SeekLanding::ReadAlready);
}

} // namespace
} // namespace velmora::media
