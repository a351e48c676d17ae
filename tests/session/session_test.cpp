// SPDX-License-Identifier: GPL-3.0-or-later
// The session as a front end uses it: a real clip loaded, a time window set from the choices, a
// run and a capture written to files that are read back.

#include "session/Session.h"

#include "run/OutputNaming.h"
#include "run/run_test_host.h"
#include "support/ReadBack.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velmora::session {
namespace {

namespace fs = std::filesystem;
using testsupport::ClipRecipe;
using testsupport::FrameIndexInFile;
using testsupport::FrameTimeUs;

// Stands in for the dialogs of a capture: every capture is sent to the one PNG path given at
// construction, and a request to overwrite is counted and refused. A second capture through the
// same host therefore meets the file left by the first.
class NamedCaptureHost final : public frames::ICaptureHost {
public:
    explicit NamedCaptureHost(fs::path file) : file_(std::move(file)) {}

    std::vector<std::string> Told;
    int Questions = 0;

    void Tell(const std::string& text) override { Told.push_back(text); }
    void ProcessEvents() override {}
    std::optional<frames::CaptureTarget> ChooseTarget(const imaging::Picture&) override
    {
        return frames::CaptureTarget{file_, imaging::SaveFileType::Png};
    }
    bool ReplaceExisting(const fs::path&) override
    {
        ++Questions;
        // Refusing is what lets a test tell a kept file from a replaced one; the count shows that
        // the question was really asked.
        return false;
    }

private:
    fs::path file_;
};

// Gives each test a loaded session over a fresh clip. The order of the members matters: they are
// built as declared, so clip_ can take its path from scratch_ and session_ can be given host_.
// Destruction goes the other way, so the session is gone before its host and its folder.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteClip(clip_, spec_);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can count on
        // a loaded video.
        ASSERT_TRUE(session_.Load(clip_.string()).Ok());
    }

    // Lists what a run left in OutputPics under the scratch folder. The iterator throws if that
    // folder does not exist, so call this only after a run that wrote something.
    std::vector<fs::path> WrittenPictures() const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(scratch_.Path() / "OutputPics")) {
            files.push_back(entry.path());
        }
        // Directory iteration has no defined order; the tests index into the result and need it to
        // follow the order of the pictures in time.
        std::sort(files.begin(), files.end());
        return files;
    }

    ClipRecipe spec_; // 25 frames at 25 per second, 160 x 120
    testsupport::ScratchFolder scratch_;
    fs::path clip_ = scratch_.File("clip.mp4");
    testsupport::RunTestHost host_;
    Session session_{host_};
};

TEST_F(SessionTest, ARunTakesTheChosenWindowAtTheChosenRateSizeAndFormat)
{
    UserChoices choices;
    choices.OutputFolder = scratch_.Path().string() + "/";
    choices.Picture.FormatIndex = static_cast<int>(imaging::OutputFormat::Png);
    choices.Rate = run::PictureRate(5.0);
    choices.Size = imaging::SizeOptions{false, 80, 60, imaging::Interpolation::Smooth};
    choices.StartUs = FrameTimeUs(spec_, 10);
    choices.EndUs = FrameTimeUs(spec_, 20);
    // The window is kept in the session's state, so it has to be applied before the run.
    ASSERT_EQ(session_.ApplyTimeWindow(choices), frames::TimeWindowFault::None);

    const run::RunReport report = session_.Run(choices, host_);

    EXPECT_EQ(report.Outcome, run::RunOutcome::Finished);
    const std::vector<fs::path> files = WrittenPictures();
    ASSERT_EQ(static_cast<std::int32_t>(files.size()), report.Written);
    ASSERT_EQ(files.size(), 2U); // 0.4 s of video at 5 pictures a second
    EXPECT_EQ(FrameIndexInFile(files[0]), 10);
    EXPECT_EQ(FrameIndexInFile(files[1]), 15);
    for (const fs::path& file : files) {
        EXPECT_EQ(file.extension(), ".png");
        const testsupport::DecodedImage image = testsupport::ReadWithPillow(file);
        EXPECT_EQ(image.Width, 80);
        EXPECT_EQ(image.Height, 60);
    }
}

// The second Run is called from inside the first, through the event hook. It starts nothing and
// returns NotStarted, while the outer run ends as Cancelled, even though the two calls bring
// different hosts.
TEST_F(SessionTest, RunAgainDuringARunStopsItWhicheverHostAsks)
{
    UserChoices choices;
    choices.OutputFolder = scratch_.Path().string() + "/";
    // At the clip's own rate there are many pictures to write, which leaves the run something to
    // be stopped short of.
    choices.Rate = run::PictureRate(25.0);
    ASSERT_EQ(session_.ApplyTimeWindow(choices), frames::TimeWindowFault::None);
    testsupport::RunTestHost otherHost;
    std::optional<run::RunReport> inner;
    host_.OnProcessEvents = [&] {
        // The hook can be called many times; the empty optional limits it to one nested call, and
        // Converting() holds it back until a run is under way.
        if (!inner && session_.Converting()) {
            inner = session_.Run(choices, otherHost);
        }
    };

    const run::RunReport report = session_.Run(choices, host_);

    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->Outcome, run::RunOutcome::NotStarted);
    EXPECT_EQ(report.Outcome, run::RunOutcome::Cancelled);
    EXPECT_LT(report.Written, report.PictureCount);
    EXPECT_FALSE(session_.Converting());
}

TEST_F(SessionTest, AShownSessionRunsThroughItsPreviewAndAReleasedOneRefusesWork)
{
    Preview& preview = session_.ShowPreview();
    // A second call hands back the same preview instead of building another.
    EXPECT_EQ(&session_.ShowPreview(), &preview);
    UserChoices choices;
    choices.OutputFolder = scratch_.Path().string() + "/";
    choices.Rate = run::PictureRate(5.0);
    ASSERT_EQ(session_.ApplyTimeWindow(choices), frames::TimeWindowFault::None);

    const run::RunReport report = session_.Run(choices, host_);

    EXPECT_EQ(report.Outcome, run::RunOutcome::Finished);
    const std::vector<fs::path> files = WrittenPictures();
    // With no start or end chosen, the whole second of video is used: five pictures, at frames 0,
    // 5, 10, 15 and 20.
    ASSERT_EQ(files.size(), 5U);
    EXPECT_EQ(FrameIndexInFile(files[1]), 5);

    // Release is final, unlike Close: afterwards loading and capturing throw instead of returning
    // a failure.
    session_.Release();
    EXPECT_FALSE(session_.HasDecoder());
    EXPECT_THROW(session_.Load(clip_.string()), std::logic_error);
    NamedCaptureHost capture(scratch_.File("frame.png"));
    EXPECT_THROW(session_.CaptureCurrent(frames::CaptureLook{}, capture), std::logic_error);
}

// A close that comes in while something uses the machinery lets it go only when that has
// returned: a load, a run, or the front end's player.
TEST_F(SessionTest, ClosingReleasesOnlyOnceNothingIsInUse)
{
    int frontEndReleases = 0;
    // Counts the callback, to show that it runs only when the release really goes through.
    const auto releaseFrontEnd = [&] { ++frontEndReleases; };
    EXPECT_FALSE(session_.ReleaseWhenIdle(false, releaseFrontEnd)) << "not closing";

    UserChoices choices;
    choices.OutputFolder = scratch_.Path().string() + "/";
    choices.Rate = run::PictureRate(25.0);
    ASSERT_EQ(session_.ApplyTimeWindow(choices), frames::TimeWindowFault::None);
    std::optional<bool> releasedDuringRun;
    host_.OnProcessEvents = [&] {
        if (!releasedDuringRun && session_.Converting()) {
            // This happens with the run still on the call stack, so the release has to be refused
            // although closing has begun and the run is cancelled.
            session_.BeginClosing();
            session_.CancelRun();
            releasedDuringRun = session_.ReleaseWhenIdle(false, releaseFrontEnd);
        }
    };
    session_.Run(choices, host_);
    ASSERT_TRUE(releasedDuringRun.has_value());
    EXPECT_FALSE(*releasedDuringRun);
    EXPECT_TRUE(session_.HasDecoder());
    // The refusal does not undo the wish to close, so the later attempts need no second
    // BeginClosing.
    EXPECT_TRUE(session_.Closing());

    {
        // The scope marks a load as under way for as long as it lives; the end of the block clears
        // the mark.
        const Session::LoadScope underWay(session_);
        EXPECT_TRUE(session_.Loading());
        EXPECT_FALSE(session_.ReleaseWhenIdle(false, releaseFrontEnd)) << "during a load";
    }
    EXPECT_FALSE(session_.Loading());
    EXPECT_FALSE(session_.ReleaseWhenIdle(true, releaseFrontEnd)) << "while the player is busy";
    EXPECT_EQ(frontEndReleases, 0);
    EXPECT_TRUE(session_.HasDecoder());

    // Closing has begun and no run, load or player is left, so this call releases, and the
    // callback has run exactly once.
    EXPECT_TRUE(session_.ReleaseWhenIdle(false, releaseFrontEnd));
    EXPECT_EQ(frontEndReleases, 1);
    EXPECT_FALSE(session_.HasDecoder());
}

TEST_F(SessionTest, ARefusedTimeWindowLeavesTheVideosWindowAsItWas)
{
    // A copy, so that the comparisons below are with the values from before the first refused
    // window.
    const VideoState before = session_.State();
    const std::int64_t duration = before.DurationUs;
    struct Case {
        std::optional<std::int64_t> StartUs, EndUs;
        frames::TimeWindowFault Fault;
    };
    // Each case sits right at a limit: one microsecond before zero, one past the duration, and a
    // start equal to the end, which counts as an empty window.
    const Case cases[] = {
        {-1, std::nullopt, frames::TimeWindowFault::NotATime},
        {duration + 1, std::nullopt, frames::TimeWindowFault::StartPastEnd},
        {std::nullopt, duration + 1, frames::TimeWindowFault::EndPastEnd},
        {duration / 2, duration / 2, frames::TimeWindowFault::EndNotAfterStart},
    };
    for (const Case& c : cases) {
        UserChoices choices;
        choices.StartUs = c.StartUs;
        choices.EndUs = c.EndUs;
        EXPECT_EQ(session_.ApplyTimeWindow(choices), c.Fault);
        EXPECT_EQ(session_.State().StartPointUs, before.StartPointUs);
        EXPECT_EQ(session_.State().EndPointUs, before.EndPointUs);
        EXPECT_EQ(session_.State().PositionUs, before.PositionUs);
    }
}

// The first capture finds the name free and asks nothing. The second is for frame 12 at the same
// path, asks once and is refused, so the file still shows frame 7.
TEST_F(SessionTest, ACaptureSavesTheFrameAtItsTimeAndKeepsATakenName)
{
    const fs::path target = scratch_.File("frame.png");
    NamedCaptureHost capture(target);
    EXPECT_EQ(session_.Capture(FrameTimeUs(spec_, 7), UserChoices{}, capture), frames::CaptureOutcome::Written);
    EXPECT_EQ(FrameIndexInFile(target), 7);
    EXPECT_EQ(capture.Questions, 0);

    EXPECT_EQ(session_.Capture(FrameTimeUs(spec_, 12), UserChoices{}, capture), frames::CaptureOutcome::Kept);
    EXPECT_EQ(capture.Questions, 1);
    EXPECT_EQ(FrameIndexInFile(target), 7);
}

TEST_F(SessionTest, AClosedSessionHoldsNoVideoAndAFailedLoadSaysWhy)
{
    session_.Close();
    EXPECT_FALSE(session_.Loaded());
    EXPECT_EQ(session_.State().DurationUs, 0);

    const fs::path noVideo = scratch_.File("noise.mp4");
    // The file exists and has a video's extension, so the load fails over its content and not over
    // a missing path.
    testsupport::WriteRandomBytes(noVideo, 4096);
    const LoadResult failed = session_.Load(noVideo.string());
    EXPECT_FALSE(failed.Ok());
    EXPECT_FALSE(failed.Message.empty());
    EXPECT_FALSE(failed.Reason.empty()) << "the decoder's own words";
    EXPECT_FALSE(session_.Loaded());

    // A failed load leaves the session usable: the good clip loads again without further steps.
    ASSERT_TRUE(session_.Load(clip_.string()).Ok());
    EXPECT_TRUE(session_.Loaded());
    EXPECT_GT(session_.State().DurationUs, 0);
}

} // namespace
} // namespace velmora::session
