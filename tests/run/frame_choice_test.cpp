// SPDX-License-Identifier: GPL-3.0-or-later
// Frames chosen by number, list, time or key frame are exactly the frames named, on every kind of
// stream: the pictures show their frames' indexes, and the index file beside them agrees.
#include "imaging/PictureWriter.h"
#include "run/FrameIndex.h"
#include "run/RunEngine.h"
#include "run_test_host.h"
#include "support/CountingDecoder.h"
#include "support/TestClips.h"
#include "video/VideoLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;
using testsupport::ClipCodec;
using testsupport::ClipRecipe;

constexpr int kGop = 10;
constexpr int kFrames = 40;

struct ChoiceClip {
    const char* Name;
    ClipRecipe Spec;
    // Key frames from the start take the picture the load decoded, the stream's first key frame,
    // without a seek back to decode it again.
    bool KeyFramesGoOnFromLoad;
};

void PrintTo(const ChoiceClip& clip, std::ostream* out) { *out << clip.Name; }

ClipRecipe Recipe(ClipCodec codec, bool bFrames)
{
    ClipRecipe spec;
    spec.Width = 64;
    spec.Height = 48;
    spec.FrameCount = kFrames;
    spec.GopSize = kGop;
    spec.Codec = codec;
    spec.BFrames = bFrames;
    return spec;
}

std::vector<ChoiceClip> Clips()
{
    ClipRecipe openGopHevc = Recipe(ClipCodec::Hevc, true);
    openGopHevc.OpenGop = true;
    // Frame times in milliseconds that follow no rate: 40, 10, 70, 33 and 20 ms between frames.
    ClipRecipe variable = Recipe(ClipCodec::H264, true);
    variable.RateNum = 1000;
    std::int64_t tick = 0;
    const std::int64_t gaps[] = {40, 10, 70, 33, 20};
    for (int i = 0; i < kFrames; ++i) {
        variable.FrameTicks.push_back(tick);
        tick += gaps[i % 5];
    }
    // Stored 0.2 s before the file's zero: the frames before it are cut by the file's edit list.
    ClipRecipe negative = Recipe(ClipCodec::H264, true);
    negative.StartOffsetUs = -200'000;
    return {
        {"h264_b_frames.mp4", Recipe(ClipCodec::H264, true), true},
        {"hevc_open_gop.mkv", openGopHevc, true},
        {"mpeg4.avi", Recipe(ClipCodec::Mpeg4, false), true},
        {"vp9.webm", Recipe(ClipCodec::Vp9, false), true},
        {"variable_rate.mkv", variable, true},
        // The first picture shown is no key frame: the one before it is cut by the edit list.
        {"negative_start.mp4", negative, false},
    };
}

// One decoded picture of the clip, as plain decoding from the start gives it.
struct ShownFrame {
    std::int64_t TimeUs;
    int Index; // what the picture shows
};

class FrameChoiceTest : public ::testing::TestWithParam<ChoiceClip> {
protected:
    void SetUp() override
    {
        video_ = folder_.File(GetParam().Name);
        testsupport::WriteClip(video_, GetParam().Spec);
        // The truth: every picture of the stream in the order plain decoding gives them.
        media::FfmpegDecoder decoder(1);
        ASSERT_TRUE(decoder.LoadFile(video_.string()));
        imaging::Picture picture;
        while (decoder.Decode()) {
            ASSERT_TRUE(decoder.CopyToBitmap(picture, imaging::PixelLayout::Bgr24));
            shown_.push_back({decoder.PTS(), testsupport::FrameIndexOf(picture)});
        }
        ASSERT_GE(shown_.size(), 20u);
    }

    bool IsKey(std::int64_t frame) const { return shown_.at(static_cast<std::size_t>(frame)).Index % kGop == 0; }

    struct Outcome {
        RunReport Report;
        int Decoded = 0;
        int Seeks = 0;
        std::vector<std::string> IndexLines;
    };

    Outcome Run(const FrameChoice& choice, std::int64_t startUs, double picturesPerSecond = 1.0, int threads = 8,
                LoadReading reading = LoadReading::EveryFrame)
    {
        const fs::path out = folder_.File("out" + std::to_string(++runs_));
        fs::create_directories(out);
        // Frame threads hand pictures out many packets late, which must not move any choice.
        testsupport::CountingDecoder decoder(true, threads);
        VideoState state;
        EXPECT_TRUE(LoadVideo(decoder, video_.string(), state, reading).Ok());
        const int decodedByLoad = decoder.Decoded; // the first picture, which the load shows
        const int seeksByLoad = decoder.Seeks;
        state.StartPointUs = startUs;
        testsupport::RunTestHost host;
        DecoderFrameSource source(decoder, state, host);
        imaging::PictureWriter writer;
        RunEngine engine(source, state, writer, host);
        RunSettings settings = testsupport::RunSettingsFor(out, video_, picturesPerSecond, imaging::OutputFormat::Png);
        settings.Choice = choice;
        // By rate two pictures may show one frame: their names hold their numbers too.
        settings.NameTemplate = choice.ByRate() ? "{base}_{frame:03}_{n}" : "{base}_{frame:03}";
        settings.Index = FrameIndexFormat::Csv;
        Outcome outcome{engine.RUN_BUTTONClick(settings), 0, 0, {}};
        outcome.Decoded = decoder.Decoded - decodedByLoad;
        outcome.Seeks = decoder.Seeks - seeksByLoad;
        EXPECT_EQ(outcome.Report.Outcome, RunOutcome::Finished) << ::testing::PrintToString(host.Tips);
        std::istringstream index(testsupport::FileBytes(out / "OutputPics" / (video_.stem().string() + ".frames.csv")));
        for (std::string line; std::getline(index, line);) {
            outcome.IndexLines.push_back(line);
        }
        // Every picture is the frame its record names, under the name the template gives it.
        for (const PictureRecord& record : outcome.Report.Pictures) {
            const fs::path file = out / "OutputPics" / record.FileName;
            EXPECT_EQ(testsupport::FrameIndexInFile(file), shown_.at(static_cast<std::size_t>(record.Frame)).Index)
                << record.FileName;
            char expectedName[64];
            std::snprintf(expectedName, sizeof expectedName, "%s_%03lld.png", video_.stem().c_str(),
                          static_cast<long long>(record.Frame));
            if (choice.ByRate()) {
                expectedName[std::strlen(expectedName) - 4] = '\0'; // the picture's number follows
            }
            EXPECT_EQ(record.FileName.rfind(expectedName, 0), 0u) << record.FileName;
            EXPECT_EQ(record.TimeUs, shown_.at(static_cast<std::size_t>(record.Frame)).TimeUs) << record.FileName;
            EXPECT_EQ(record.Key, IsKey(record.Frame)) << record.FileName;
        }
        // The index says the same, one row a picture after its header.
        EXPECT_EQ(outcome.IndexLines.size(), outcome.Report.Pictures.size() + 1);
        for (std::size_t row = 0; row < outcome.Report.Pictures.size() && row + 1 < outcome.IndexLines.size(); ++row) {
            const PictureRecord& record = outcome.Report.Pictures[row];
            EXPECT_EQ(outcome.IndexLines[row + 1], std::to_string(record.Number) + "," + record.FileName + "," +
                                                       std::to_string(record.Frame) + "," +
                                                       SecondsText(record.TimeUs) + "," +
                                                       (record.Key ? "yes" : "no"));
        }
        return outcome;
    }

    static std::vector<std::int64_t> Frames(const RunReport& report)
    {
        std::vector<std::int64_t> frames;
        for (const PictureRecord& record : report.Pictures) {
            frames.push_back(record.Frame);
        }
        return frames;
    }

    testsupport::ScratchFolder folder_;
    fs::path video_;
    std::vector<ShownFrame> shown_;
    int runs_ = 0;
};

TEST_P(FrameChoiceTest, EveryModeWritesExactlyTheFramesItNames)
{
    const auto last = static_cast<std::int64_t>(shown_.size()) - 1;

    // Every 7th frame from the first at or after a start just before frame 5.
    FrameChoice every;
    every.Mode = FrameChoiceMode::EveryNthFrame;
    every.EveryN = 7;
    std::vector<std::int64_t> expected;
    for (std::int64_t n = 5; n <= last; n += 7) {
        expected.push_back(n);
    }
    EXPECT_EQ(Frames(Run(every, shown_[5].TimeUs - 1).Report), expected) << "every 7th";

    FrameChoice list;
    list.Mode = FrameChoiceMode::FrameList;
    list.Frames = {{0, 0}, {3, 3}, {17, 19}, {last, last}};
    EXPECT_EQ(Frames(Run(list, 0).Report), (std::vector<std::int64_t>{0, 3, 17, 18, 19, last})) << "list";

    // Each time gives the first frame at or after it.
    FrameChoice times;
    times.Mode = FrameChoiceMode::TimeList;
    times.TimesUs = {shown_[4].TimeUs - 1, shown_[9].TimeUs, shown_[20].TimeUs + 1};
    EXPECT_EQ(Frames(Run(times, 0).Report), (std::vector<std::int64_t>{4, 9, 21})) << "times";

    // Key frames from frame 3 on, and not one picture decoded that is not written.
    FrameChoice keys;
    keys.Mode = FrameChoiceMode::KeyFrames;
    expected.clear();
    for (std::int64_t n = 3; n <= last; ++n) {
        if (IsKey(n)) {
            expected.push_back(n);
        }
    }
    const Outcome keyRun = Run(keys, shown_[3].TimeUs);
    EXPECT_EQ(Frames(keyRun.Report), expected) << "key frames";
    EXPECT_EQ(keyRun.Decoded, static_cast<int>(expected.size())) << "key frames: pictures decoded";

    // Key frames from the start, with the frame threads of a machine of two processors: the load
    // read no further than the first key frame's group, so the picture it decoded is written as it
    // is and reading goes on from it, without a seek; a stream whose first picture shown is no key
    // frame (or whose times the container does not give) seeks and decodes it once more.
    std::vector<std::int64_t> allKeys;
    for (std::int64_t n = 0; n <= last; ++n) {
        if (IsKey(n)) {
            allKeys.push_back(n);
        }
    }
    // With eight frame threads the load read on past the next key frame: that one must not be lost.
    EXPECT_EQ(Frames(Run(keys, 0).Report), allKeys) << "key frames from the start, eight frame threads";
    const Outcome keysFromStart = Run(keys, 0, 1.0, 2);
    EXPECT_EQ(Frames(keysFromStart.Report), allKeys) << "key frames from the start";
    const bool goesOn = GetParam().KeyFramesGoOnFromLoad;
    EXPECT_EQ(keysFromStart.Seeks, goesOn ? 0 : 1) << "key frames from the start: seeks";
    EXPECT_EQ(keysFromStart.Decoded, static_cast<int>(allKeys.size()) - (goesOn ? 1 : 0))
        << "key frames from the start: pictures decoded";

    // A load that read key frames only, as the command line's run of key frames loads, leaves the
    // frame threads on the key frames after the first, however many threads there are: the run
    // goes on from the load's picture and from them, without a seek and without decoding a
    // picture twice.
    for (const int threads : {2, 8}) {
        const Outcome ahead = Run(keys, 0, 1.0, threads, LoadReading::KeyFramesAhead);
        const std::string label = "key frames after a load of key frames, " + std::to_string(threads) + " threads";
        EXPECT_EQ(Frames(ahead.Report), allKeys) << label;
        EXPECT_EQ(ahead.Seeks, goesOn ? 0 : 1) << label << ": seeks";
        EXPECT_EQ(ahead.Decoded, static_cast<int>(allKeys.size()) - (goesOn ? 1 : 0)) << label << ": pictures decoded";
    }

    // By rate, the names and the index say which frame each picture is (checked in Run).
    const Outcome byRate = Run(FrameChoice{}, 0, 7.0);
    EXPECT_EQ(byRate.Report.Pictures.size(), static_cast<std::size_t>(byRate.Report.Written));
    EXPECT_GT(byRate.Report.Written, 3);
}

INSTANTIATE_TEST_SUITE_P(Streams, FrameChoiceTest, ::testing::ValuesIn(Clips()),
                         [](const ::testing::TestParamInfo<ChoiceClip>& clip) {
                             return testsupport::TestNameOfFile(clip.param.Name);
                         });

} // namespace
} // namespace velmora::run
