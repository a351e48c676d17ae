// SPDX-License-Identifier: GPL-3.0-or-later
// A run takes shortcuts where the pictures allow: pictures before the next picture time that
// nobody refers to are not decoded, a key frame far ahead is sought instead of decoded to, a key
// frame already passed is decoded on from instead of sought, and nothing is decoded after the last
// number. The files must be byte for byte those of a run that decodes every picture.
#include "imaging/PictureWriter.h"
#include "run/RunEngine.h"
#include "run_test_host.h"
#include "support/CountingDecoder.h"
#include "support/TestClips.h"
#include "video/VideoLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;
using testsupport::ClipCodec;
using testsupport::ClipRecipe;
using testsupport::CountingDecoder;

struct Pass {
    int Decoded = 0;
    int LeftOut = 0;
    int Seeks = 0;
    std::map<std::string, std::string> Files; // name -> bytes
};

// As many decoding threads as a large machine gives: frame threads hand pictures out that many
// packets late, which the shortcuts must see through.
constexpr int kDecoderThreads = 16;

// One run through the command line's source, from startSeconds to the end of the video.
Pass RunOnce(const fs::path& video, const fs::path& out, bool shortcuts, double picturesPerSecond, double startSeconds)
{
    CountingDecoder decoder(shortcuts, kDecoderThreads);
    VideoState state;
    EXPECT_TRUE(LoadVideo(decoder, video.string(), state).Ok());
    state.StartPointUs = std::llround(startSeconds * 1e6);
    testsupport::RunTestHost host;
    DecoderFrameSource source(decoder, state, host);
    imaging::PictureWriter writer;
    RunEngine engine(source, state, writer, host);
    const RunSettings settings = testsupport::RunSettingsFor(out, video, picturesPerSecond, imaging::OutputFormat::Bmp);
    fs::create_directories(out);
    const RunReport report = engine.RUN_BUTTONClick(settings);
    EXPECT_EQ(report.Outcome, RunOutcome::Finished);
    Pass pass{decoder.Decoded, decoder.LeftOut, decoder.Seeks, {}};
    for (const auto& entry : fs::directory_iterator(out / "OutputPics")) {
        pass.Files[entry.path().filename().string()] = testsupport::FileBytes(entry.path());
    }
    return pass;
}

struct ShortcutCase {
    const char* Name;
    double Rate;
    double StartSeconds;
};

// The clips last 12 s at 25 frames per second with a key frame every 4 s.
constexpr ShortcutCase kCases[] = {
    {"dense, pictures between key frames", 5.0, 0.0},
    {"dense, a key frame far ahead is sought", 0.32, 0.0},
    {"sparse, a key frame already read is decoded on from", 0.3, 0.7},
    {"one a second to the end, from mid-interval", 1.0, 2.3},
};

struct ShortcutClip {
    const char* Name;
    ClipCodec Codec;
};

void PrintTo(const ShortcutClip& clip, std::ostream* out) { *out << clip.Name; }

class RunShortcuts : public ::testing::TestWithParam<ShortcutClip> {
protected:
    testsupport::ScratchFolder folder_;
};

TEST_P(RunShortcuts, WriteTheFilesOfARunThatDecodesEveryPicture)
{
    ClipRecipe spec;
    spec.FrameCount = 300;
    spec.GopSize = 100;
    spec.Codec = GetParam().Codec;
    spec.BFrames = spec.Codec != ClipCodec::Vp9;
    spec.BFrameCount = spec.Codec == ClipCodec::Mpeg4 ? 2 : 3;
    spec.OpenGop = spec.Codec == ClipCodec::H264 || spec.Codec == ClipCodec::Hevc;
    spec.Width = 96;
    spec.Height = 64;
    spec.Pattern = testsupport::ClipPattern::Scene;
    const fs::path video = folder_.File(GetParam().Name);
    testsupport::WriteClip(video, spec);

    int leftOut = 0;
    int plainDecoded = 0;
    int quickDecoded = 0;
    for (const ShortcutCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        const std::string tag = std::to_string(&c - kCases);
        const Pass plain = RunOnce(video, folder_.File("plain" + tag), false, c.Rate, c.StartSeconds);
        const Pass quick = RunOnce(video, folder_.File("quick" + tag), true, c.Rate, c.StartSeconds);
        ASSERT_FALSE(plain.Files.empty());
        EXPECT_EQ(quick.Files.size(), plain.Files.size());
        for (const auto& [name, bytes] : plain.Files) {
            const auto found = quick.Files.find(name);
            ASSERT_NE(found, quick.Files.end()) << name;
            EXPECT_TRUE(found->second == bytes) << name << " differs";
        }
        EXPECT_LE(quick.Decoded, plain.Decoded);
        plainDecoded += plain.Decoded;
        quickDecoded += quick.Decoded;
        leftOut += quick.LeftOut;
    }
    EXPECT_LT(quickDecoded, plainDecoded);
    if (spec.BFrames) {
        // A third of the pictures are B-frames that nothing refers to; nearly all of them lie
        // between two picture times, on 16 threads as on one.
        EXPECT_GT(leftOut, plainDecoded / 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, RunShortcuts,
                         ::testing::Values(ShortcutClip{"h264.mp4", ClipCodec::H264},
                                           ShortcutClip{"hevc.mkv", ClipCodec::Hevc},
                                           ShortcutClip{"mpeg4.mp4", ClipCodec::Mpeg4},
                                           ShortcutClip{"vp9.webm", ClipCodec::Vp9}),
                         [](const auto& info) {
                             const std::string name = info.param.Name;
                             return name.substr(0, name.find('.'));
                         });

TEST(RunToTheEnd, DecodesEveryPictureOnceAndNoMore)
{
    testsupport::ScratchFolder folder;
    ClipRecipe spec;
    spec.Codec = ClipCodec::H264;
    spec.FrameCount = 250; // 10 s, one key frame every 4 s: the last interval is 2 s long
    spec.GopSize = 100;
    const fs::path video = folder.File("tail.mp4");
    testsupport::WriteClip(video, spec);
    for (const double rate : {1.0, 2.0, 0.1}) {
        SCOPED_TRACE(rate);
        const Pass pass = RunOnce(video, folder.File("out" + std::to_string(rate)), true, rate, 0.0);
        EXPECT_EQ(pass.Files.size(), static_cast<std::size_t>(std::lround(10 * rate)));
        // Each picture of the video decoded (or left out) at most once: no second pass over the
        // last interval, whatever the rate.
        EXPECT_LE(pass.Decoded + pass.LeftOut, spec.FrameCount);
    }
}

} // namespace
} // namespace velmora::run
