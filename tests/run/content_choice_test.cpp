// SPDX-License-Identifier: GPL-3.0-or-later
// Frames chosen by what they show, on clips made from photographs with known content: the first
// frame of each shot (hard cuts exactly, fades within half a second, flashes never), the
// unblurred frame of each interval, and exactly the planted near-duplicates left out. The preview
// of a choice (ScanContent, on a decoder of its own) finds the same frames as the run.
#include "imaging/PictureWriter.h"
#include "media/FfmpegDecoder.h"
#include "run/ContentScan.h"
#include "run/FrameIndex.h"
#include "run/RunEngine.h"
#include "run_test_host.h"
#include "support/ContentClips.h"
#include "support/TestClips.h"
#include "video/VideoLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160;
constexpr int kHeight = 90;
// The clip writers and the choices both use this length, so the intervals asked for line up with
// those built into the clips.
constexpr int kInterval = 5;
// Whole-number division: at 25 frames a second this is 12 frames, a little under half a second.
constexpr std::int64_t kHalfSecond = testsupport::kContentClipRate / 2;

struct Outcome {
    RunReport Report;
    std::vector<std::int64_t> Frames;
    std::vector<std::string> IndexLines;
    testsupport::RunTestHost Host;
};

// The clips are made once for all tests here, and their writers return which frames were planted;
// the tests compare against that and only read the clips.
class ContentChoiceTest : public ::testing::Test {
protected:
    // The folder comes first, because the clip paths are built from it.
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<testsupport::ScratchFolder>();
        scenes_ = testsupport::WriteSceneClip(ScenesVideo(), kWidth, kHeight);
        sharpness_ = testsupport::WriteSharpnessClip(SharpnessVideo(), kWidth, kHeight, kInterval);
        duplicates_ = testsupport::WriteDuplicatesClip(DuplicatesVideo(), kWidth, kHeight, kInterval);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static fs::path ScenesVideo() { return folder_->File("scenes.mp4"); }
    static fs::path SharpnessVideo() { return folder_->File("sharpness.mp4"); }
    static fs::path DuplicatesVideo() { return folder_->File("duplicates.mp4"); }

    // Does one whole run with the choice and gathers the frames written, the index lines and the
    // host. It checks on the way that each reported picture is a file and that the folder holds
    // nothing more than these and the index. Failures are reported with EXPECT, since ASSERT
    // cannot be used in a function that returns a value.
    static std::unique_ptr<Outcome> Run(const fs::path& video, const FrameChoice& choice, double picturesPerSecond = 1.0,
                                        std::function<bool(const RunProgress&)> stopAt = {})
    {
        auto outcome = std::make_unique<Outcome>();
        const fs::path out = folder_->File("out" + std::to_string(++runs_));
        fs::create_directories(out);
        media::FfmpegDecoder decoder(4);
        VideoState state;
        EXPECT_TRUE(LoadVideo(decoder, video.string(), state).Ok());
        outcome->Host.StopAt = std::move(stopAt);
        DecoderFrameSource source(decoder, state, outcome->Host);
        imaging::PictureWriter writer;
        RunEngine engine(source, state, writer, outcome->Host);
        RunSettings settings = testsupport::RunSettingsFor(out, video, picturesPerSecond, imaging::OutputFormat::Png);
        settings.Choice = choice;
        settings.NameTemplate = "{base}_{frame:04}_{n}";
        settings.Index = FrameIndexFormat::Csv;
        outcome->Report = engine.RUN_BUTTONClick(settings);
        for (const PictureRecord& record : outcome->Report.Pictures) {
            outcome->Frames.push_back(record.Frame);
            EXPECT_TRUE(fs::is_regular_file(out / "OutputPics" / record.FileName)) << record.FileName;
        }
        // The index takes the video's name without its extension: scenes.mp4 gives
        // scenes.frames.csv. Its heading becomes the first entry of IndexLines.
        std::istringstream index(testsupport::FileBytes(out / "OutputPics" / (video.stem().string() + ".frames.csv")));
        for (std::string line; std::getline(index, line);) {
            outcome->IndexLines.push_back(line);
        }
        // Nothing else is in the folder: the pictures left out were never written.
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out / "OutputPics")) {
            ++files;
        }
        EXPECT_EQ(files, outcome->Report.Pictures.size() + 1);
        return outcome;
    }

    // The frames the preview of the choice finds, on a decoder of its own.
    static ContentScanOutcome Scan(const fs::path& video, const FrameChoice& choice, double picturesPerSecond = 1.0)
    {
        media::FfmpegDecoder decoder(2);
        VideoState state;
        EXPECT_TRUE(LoadVideo(decoder, video.string(), state).Ok());
        // The request is made from the same choice, loaded video and rate as a run gets, so the
        // two results can be compared frame by frame.
        const ContentScanRequest request = ScanRequestFor(choice, state, picturesPerSecond);
        const std::optional<std::vector<media::FrameStamp>> stamps = decoder.FrameStamps();
        EXPECT_TRUE(stamps.has_value());
        // A token without a source never asks for a stop, so this scan goes to the end. With no
        // stamps the empty list stands in, because the check above reports the failure but does
        // not leave the function.
        return ScanContent(decoder, stamps.value_or(std::vector<media::FrameStamp>{}), request, std::stop_token{});
    }

    static std::vector<std::int64_t> FramesOf(const ContentScanOutcome& scan)
    {
        std::vector<std::int64_t> frames;
        for (const ContentMark& mark : scan.Marks) {
            frames.push_back(mark.Frame.Number);
        }
        return frames;
    }

    static inline std::unique_ptr<testsupport::ScratchFolder> folder_;
    static inline testsupport::SceneClip scenes_;
    static inline testsupport::SharpnessClip sharpness_;
    static inline testsupport::DuplicatesClip duplicates_;
    static inline int runs_ = 0;
};

TEST_F(ContentChoiceTest, ScenesStartAtCutsAndFadesButNeverAtFlashes)
{
    FrameChoice choice;
    choice.Mode = FrameChoiceMode::Scenes;
    const auto outcome = Run(ScenesVideo(), choice);
    ASSERT_EQ(outcome->Report.Outcome, RunOutcome::Finished) << ::testing::PrintToString(outcome->Host.Tips);
    const std::vector<std::int64_t>& found = outcome->Frames;
    // Checked first because front() and begin() + 1 below need at least one frame.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), 0) << "the time window's first frame starts the first shot";

    // The cuts at their exact frames; what is left must be the fades, within half a second.
    const std::vector<std::int64_t> shots(found.begin() + 1, found.end());
    const testsupport::Detection cuts = testsupport::Match(shots, scenes_.Cuts, 0);
    std::vector<std::int64_t> rest;
    // A cut found one frame late lands here too, so it counts as missed and, unless a fade is
    // near, as a false shot.
    for (const std::int64_t frame : shots) {
        if (std::find(scenes_.Cuts.begin(), scenes_.Cuts.end(), frame) == scenes_.Cuts.end()) {
            rest.push_back(frame);
        }
    }
    const testsupport::Detection fades = testsupport::Match(rest, scenes_.FadeEnds, kHalfSecond);
    // With 10 shots of which 7 are exact cuts, 3 are left; if 2 of them match fades, 1 is false
    // and the precision is 7 / 8 = 0.875, which fails.
    const int falseShots = static_cast<int>(rest.size()) - fades.TruePositives;
    // The cast keeps this from being a whole-number division. With no cut and no false shot, 0 / 0
    // gives a NaN, which also fails the check.
    const double cutPrecision = static_cast<double>(cuts.TruePositives) / (cuts.TruePositives + falseShots);
    EXPECT_GE(cutPrecision, 0.95) << ::testing::PrintToString(found);
    EXPECT_GE(cuts.Recall(), 0.95) << ::testing::PrintToString(found);
    EXPECT_GE(fades.Recall(), 0.95) << ::testing::PrintToString(found);
    // A flash changes the picture twice, when it comes and when it goes, so the frames just after
    // it are checked as well.
    for (const std::int64_t flash : scenes_.Flashes) {
        for (const std::int64_t frame : found) {
            EXPECT_FALSE(frame >= flash && frame <= flash + 3) << "a shot at the flash of frame " << flash;
        }
    }
    // The index gives each picture the difference that started its shot.
    ASSERT_FALSE(outcome->IndexLines.empty());
    EXPECT_EQ(outcome->IndexLines.front(), "picture,file,frame,time,key,score");
    for (const PictureRecord& record : outcome->Report.Pictures) {
        ASSERT_TRUE(record.Score.has_value());
        // Frame 0 starts a shot because the window starts there, not because of a change, so its
        // score need not reach the threshold.
        if (record.Frame != 0) {
            EXPECT_GE(*record.Score, choice.SceneThreshold) << record.Frame;
        }
    }

    // The preview of the choice finds the same frames with the same scores.
    const ContentScanOutcome scan = Scan(ScenesVideo(), choice);
    EXPECT_FALSE(scan.Stopped);
    // Must hold before the loop: equal lengths make one index valid for both lists.
    ASSERT_EQ(FramesOf(scan), found);
    for (std::size_t i = 0; i < scan.Marks.size(); ++i) {
        EXPECT_DOUBLE_EQ(scan.Marks[i].Score, *outcome->Report.Pictures[i].Score);
    }

    // A threshold above every change finds the first frame alone.
    choice.SceneThreshold = 90.0;
    EXPECT_EQ(FramesOf(Scan(ScenesVideo(), choice)), std::vector<std::int64_t>{0});
}

TEST_F(ContentChoiceTest, SharpestTakesTheUnblurredFrameOfEveryInterval)
{
    FrameChoice every;
    every.Mode = FrameChoiceMode::EveryNthFrame;
    every.EveryN = kInterval;
    every.Sharpest = true;
    const auto outcome = Run(SharpnessVideo(), every);
    ASSERT_EQ(outcome->Report.Outcome, RunOutcome::Finished) << ::testing::PrintToString(outcome->Host.Tips);
    EXPECT_EQ(outcome->Frames, sharpness_.SharpFrames);
    EXPECT_EQ(FramesOf(Scan(SharpnessVideo(), every)), sharpness_.SharpFrames);
    // The score is the sharpness: the index has it for every picture.
    for (std::size_t row = 1; row < outcome->IndexLines.size(); ++row) {
        const std::string& line = outcome->IndexLines[row];
        // The score is the last column, so the text after the last comma is read: a line ending in
        // ",153.2" gives 153.2.
        EXPECT_GT(std::stod(line.substr(line.rfind(',') + 1)), 0.0) << line;
    }

    // By rate, five pictures a second of a clip of 25 frames a second: the same intervals.
    FrameChoice byRate;
    // The mode is left at its default, which picks by rate; 25 / 5 asks for 5 pictures a second,
    // one for every 5 frames.
    byRate.Sharpest = true;
    const double rate = static_cast<double>(testsupport::kContentClipRate) / kInterval;
    EXPECT_EQ(Run(SharpnessVideo(), byRate, rate)->Frames, sharpness_.SharpFrames);
    EXPECT_EQ(FramesOf(Scan(SharpnessVideo(), byRate, rate)), sharpness_.SharpFrames);

    // Without --sharpest the first frame of each interval, as ever.
    every.Sharpest = false;
    const auto plain = Run(SharpnessVideo(), every);
    std::vector<std::int64_t> firsts;
    for (std::int64_t n = 0; n < sharpness_.FrameCount; n += kInterval) {
        firsts.push_back(n);
    }
    EXPECT_EQ(plain->Frames, firsts);
    EXPECT_EQ(plain->IndexLines.front(), "picture,file,frame,time,key");
}

TEST_F(ContentChoiceTest, NearDuplicatesAreLeftOutExactlyWherePlanted)
{
    // One frame per interval is what a run would write without the skip; those planted as
    // duplicates are taken out again.
    std::vector<std::int64_t> expected;
    for (std::int64_t n = 0; n < duplicates_.FrameCount; n += kInterval) {
        if (std::find(duplicates_.Duplicates.begin(), duplicates_.Duplicates.end(), n) == duplicates_.Duplicates.end()) {
            expected.push_back(n);
        }
    }
    // Each planted duplicate must be the first frame of an interval for this count to hold, since
    // the runs by interval look only at one frame in five.
    const auto left = static_cast<std::int32_t>(duplicates_.Duplicates.size());

    FrameChoice every;
    every.Mode = FrameChoiceMode::EveryNthFrame;
    every.EveryN = kInterval;
    every.SkipSimilarBelow = kDefaultSimilarThreshold;
    FrameChoice byRate;
    byRate.SkipSimilarBelow = kDefaultSimilarThreshold;
    const double rate = static_cast<double>(testsupport::kContentClipRate) / kInterval;
    // One range over the whole clip, with both ends included, so every frame is a candidate.
    FrameChoice list;
    list.Mode = FrameChoiceMode::FrameList;
    list.Frames = {{0, duplicates_.FrameCount - 1}};
    list.SkipSimilarBelow = kDefaultSimilarThreshold;
    struct Case {
        const char* Name;
        FrameChoice Choice;
        double Rate;
    };
    for (const Case& test : {Case{"every 5th", every, 1.0}, Case{"by rate", byRate, rate}}) {
        SCOPED_TRACE(test.Name);
        const auto outcome = Run(DuplicatesVideo(), test.Choice, test.Rate);
        // Left out as asked: the run finished, with no problem to tell.
        EXPECT_EQ(outcome->Report.Outcome, RunOutcome::Finished);
        EXPECT_TRUE(outcome->Host.Tips.empty()) << ::testing::PrintToString(outcome->Host.Tips);
        EXPECT_FALSE(outcome->Report.HasProblems());
        EXPECT_EQ(outcome->Frames, expected);
        EXPECT_EQ(outcome->Report.LeftOutAsSimilar, left);
        EXPECT_EQ(LeftOutText(outcome->Report),
                  std::to_string(left) + " pictures were left out as near-duplicates of the picture written before them.");
        const ContentScanOutcome scan = Scan(DuplicatesVideo(), test.Choice, test.Rate);
        EXPECT_EQ(FramesOf(scan), expected);
        EXPECT_EQ(scan.LeftOutAsSimilar, left);
    }
    // Every frame: each stretch's first frame alone is kept, the frames after it repeat it.
    const auto outcome = Run(DuplicatesVideo(), list);
    EXPECT_EQ(outcome->Frames, expected);
    // Here all frames but the kept ones count as left out. A clip of 50 frames with 3 planted
    // duplicates in its 10 intervals would keep 7 and leave out 43, not 3.
    EXPECT_EQ(outcome->Report.LeftOutAsSimilar, duplicates_.FrameCount - static_cast<std::int64_t>(expected.size()));
}

TEST_F(ContentChoiceTest, ACancelledRunOrScanStopsWithWhatItFound)
{
    FrameChoice choice;
    choice.Mode = FrameChoiceMode::Scenes;
    // Ten frames past the third cut, so that the shot it starts is clearly before the stop. With
    // fewer than three cuts in the clip, at() throws.
    const std::int64_t stopAt = scenes_.Cuts.at(2) + 10;
    const auto outcome = Run(ScenesVideo(), choice, 1.0, [stopAt](const RunProgress& progress) {
        return progress.Stage == ProgressStage::Pictures && progress.Done >= stopAt;
    });
    EXPECT_EQ(outcome->Report.Outcome, RunOutcome::Cancelled);
    // The shots well before the stop are written and listed in the index; none after it.
    std::vector<std::int64_t> before = {0};
    for (const auto* shots : {&scenes_.Cuts, &scenes_.FadeEnds}) {
        // With a stop at frame 200, a change at 195 is expected and one at 196 is not. Unlike in
        // the first test, a fade before the stop must be found at its exact frame.
        std::copy_if(shots->begin(), shots->end(), std::back_inserter(before),
                     [stopAt](std::int64_t frame) { return frame < stopAt - 4; });
    }
    std::sort(before.begin(), before.end());
    EXPECT_EQ(outcome->Frames, before);
    EXPECT_EQ(outcome->IndexLines.size(), before.size() + 1);

    media::FfmpegDecoder decoder(2);
    VideoState state;
    ASSERT_TRUE(LoadVideo(decoder, ScenesVideo().string(), state).Ok());
    const ContentScanRequest request = ScanRequestFor(choice, state, 1.0);
    std::stop_source stop;
    std::int64_t reached = 0;
    // The callback must see the count stopAt itself, since it compares for equality: skipping it
    // would let the scan run to the end. The value left in reached then shows that no further
    // frame was reported after the request.
    const ContentScanOutcome scan =
        ScanContent(decoder, *decoder.FrameStamps(), request, stop.get_token(), [&](std::int64_t done, std::int64_t) {
            reached = done;
            if (done == stopAt) {
                stop.request_stop();
            }
        });
    EXPECT_TRUE(scan.Stopped);
    EXPECT_EQ(reached, stopAt);
    EXPECT_EQ(FramesOf(scan), before);
}

} // namespace
} // namespace velmora::run
