// SPDX-License-Identifier: GPL-3.0-or-later
// Seeking and the player on real clips whose frames carry their index in their pixels.

#include "imaging/Rounding.h"
#include "media/FfmpegDecoder.h"
#include "player_test_host.h"
#include "support/TestClips.h"
#include "video/Player.h"
#include "video/Preview.h"
#include "video/VideoLoader.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using testsupport::ClipRecipe;
using testsupport::FrameIndexOf;
using testsupport::FrameTimeUs;

class PlayerClipTest : public ::testing::Test {
protected:
    void Load(const ClipRecipe& spec)
    {
        spec_ = spec;
        const auto file = folder_.File("clip.mp4");
        testsupport::WriteClip(file, spec);
        ASSERT_TRUE(LoadVideo(decoder_, file.string(), state_).Ok());
        preview_.ShowCurrentFrame(); // as the window does after a load
        ASSERT_EQ(Shown(), 0);
    }

    int Shown() const { return FrameIndexOf(host_.Shown); }
    void ExpectSeeksLandOnTheirFrames();
    std::int64_t TimeOf(int frame) const { return FrameTimeUs(spec_, frame); }

    testsupport::ScratchFolder folder_;
    media::FfmpegDecoder decoder_;
    VideoState state_;
    testsupport::PlayerTestHost host_;
    Preview preview_{decoder_, state_, host_};
    Player player_{preview_, host_};
    ClipRecipe spec_;
};

// 25 frames per second, key frames every 12 frames (0, 12, 24, 36, 48).
ClipRecipe ShortClip(int frames)
{
    ClipRecipe spec;
    spec.FrameCount = frames;
    spec.GopSize = 12;
    return spec;
}

TEST_F(PlayerClipTest, SeekShowsFirstFrameAtOrAfterTarget)
{
    ClipRecipe reordered = ShortClip(60);
    reordered.Codec = testsupport::ClipCodec::H264;
    reordered.BFrames = true;
    for (const ClipRecipe& spec : {ShortClip(60), reordered}) {
        SCOPED_TRACE(spec.BFrames ? "H.264 with B-frames" : "MPEG-4");
        Load(spec);
        ExpectSeeksLandOnTheirFrames();
    }
}

void PlayerClipTest::ExpectSeeksLandOnTheirFrames()
{
    struct SeekCase {
        std::int64_t TargetUs;
        int Expected;
        const char* What;
    };
    const std::array<SeekCase, 9> cases{{
        {TimeOf(30), 30, "on a frame between key frames"},
        {TimeOf(24), 24, "on a key frame"},
        {TimeOf(24) - 1, 24, "just before a key frame"},
        {TimeOf(24) + 1, 25, "just after a key frame"},
        {TimeOf(11) + TimeOf(1) / 2, 12, "half way between frames before a key frame"},
        {TimeOf(35), 35, "the frame before a key frame"},
        {0, 0, "the very start, after a seek away from it"},
        {TimeOf(1) / 2, 1, "near the start"},
        {TimeOf(59), 59, "the last frame"},
    }};
    for (const SeekCase& c : cases) {
        EXPECT_TRUE(preview_.MYSeek(c.TargetUs)) << c.What;
        EXPECT_EQ(Shown(), c.Expected) << c.What;
        EXPECT_EQ(decoder_.PTS(), TimeOf(c.Expected)) << c.What;
    }
}

TEST_F(PlayerClipTest, SeekPastTheEndShowsTheLastFrame)
{
    Load(ShortClip(30));
    EXPECT_TRUE(preview_.MYSeek(TimeOf(40)));
    EXPECT_EQ(Shown(), 29);
}

TEST_F(PlayerClipTest, EscapeDuringALongSeekGivesUpAndKeepsThePicture)
{
    ClipRecipe spec = ShortClip(100);
    spec.GopSize = 100; // one key frame: every seek decodes from the start
    Load(spec);
    const int presented = host_.PresentCount;
    // Esc arrives with the first events the window handles while the seek decodes.
    host_.OnProcessEvents = [this](int) { player_.FormKeyDown(PlayerKey::Escape); };
    EXPECT_FALSE(preview_.MYSeek(TimeOf(90)));
    EXPECT_EQ(host_.PresentCount, presented);
    EXPECT_EQ(Shown(), 0);
    EXPECT_LT(decoder_.PTS(), TimeOf(90));

    // Releasing Esc lets the next seek finish.
    host_.OnProcessEvents = nullptr;
    player_.FormKeyUp(PlayerKey::Escape);
    EXPECT_TRUE(preview_.MYSeek(TimeOf(90)));
    EXPECT_EQ(Shown(), 90);
}

TEST_F(PlayerClipTest, PlaybackStopsAtTheEndPointAndStopReturnsToTheStartPoint)
{
    Load(ShortClip(50));
    state_.StartPointUs = TimeOf(10);
    state_.EndPointUs = TimeOf(20);
    player_.STOP_BUTTONClick();
    EXPECT_EQ(Shown(), 10);

    player_.PLAY_BUTTONClick();
    EXPECT_EQ(Shown(), 20);
    EXPECT_EQ(decoder_.PTS(), TimeOf(20));
    EXPECT_TRUE(player_.PlayerStopped());
    EXPECT_FALSE(player_.Timer1Running());
    EXPECT_FALSE(host_.TimerRunning);
    EXPECT_TRUE(host_.PlayShown);
    EXPECT_TRUE(host_.FrameButtonsEnabled);

    player_.STOP_BUTTONClick();
    EXPECT_EQ(Shown(), 10);
    EXPECT_EQ(state_.PositionUs, TimeOf(10));
    EXPECT_EQ(state_.CurrentFrame, 10);
    EXPECT_EQ(host_.Progress, 174); // round(0.4 s / 2 s x 869) = round(173.8)
}

// Each picture comes when its time has come since the first one was shown, on a clock on which
// only the waits take time; after a seek inside playback the pictures go on at their pace from
// the new place, without waiting for the stretch that was jumped.
TEST_F(PlayerClipTest, PlaybackShowsEachPictureAtItsOwnTime)
{
    host_.OwnClock = true;
    for (const int rate : {25, 10}) {
        SCOPED_TRACE(rate);
        ClipRecipe recipe = ShortClip(50);
        recipe.RateNum = rate;
        Load(recipe);
        std::vector<std::pair<int, std::int64_t>> shownAt; // picture, clock
        bool sought = false;
        host_.OnProcessEvents = [&](int) {
            if (shownAt.empty() || shownAt.back().first != Shown()) {
                shownAt.emplace_back(Shown(), host_.ClockMs);
            }
            if (Shown() == 20 && !sought) {
                sought = true;
                preview_.MYSeek(TimeOf(35));
            }
        };
        player_.PLAY_BUTTONClick();
        host_.OnProcessEvents = nullptr;
        ASSERT_EQ(Shown(), 49);
        ASSERT_GE(shownAt.size(), 30u);

        const std::int64_t frameMs = TimeOf(1) / 1000;
        std::size_t jump = 0;
        for (std::size_t i = 1; i < shownAt.size(); ++i) {
            const auto [picture, clock] = shownAt[i];
            const auto [previous, previousClock] = shownAt[i - 1];
            if (picture != previous + 1) {
                jump = i;
                // The first picture after the seek comes after one frame's wait.
                EXPECT_LE(clock - previousClock, frameMs) << "picture " << picture;
                continue;
            }
            EXPECT_EQ(clock - previousClock, (TimeOf(picture) - TimeOf(previous)) / 1000) << "picture " << picture;
        }
        ASSERT_GT(jump, 0u);
        EXPECT_GE(shownAt[jump].first, 35);
        // Before the seek: the pictures' times over the clock's time.
        const auto [firstPicture, firstClock] = shownAt.front();
        const auto [lastBefore, lastBeforeClock] = shownAt[jump - 1];
        EXPECT_EQ(lastBeforeClock - firstClock, (TimeOf(lastBefore) - TimeOf(firstPicture)) / 1000);
    }
}

TEST_F(PlayerClipTest, PlayAtTheEndStartsAgainFromTheStartPoint)
{
    Load(ShortClip(40));
    state_.StartPointUs = TimeOf(5);
    state_.EndPointUs = TimeOf(15);
    player_.PLAY_BUTTONClick();
    ASSERT_EQ(Shown(), 15);

    int firstPlayed = -1;
    host_.OnProcessEvents = [&](int) {
        if (!player_.PlayerStopped() && firstPlayed < 0) {
            firstPlayed = Shown();
            EXPECT_FALSE(host_.FrameButtonsEnabled);
            EXPECT_FALSE(host_.PlayShown);
            player_.PAUSE_BUTTONClick();
        }
    };
    player_.PLAY_BUTTONClick();
    EXPECT_EQ(firstPlayed, 6); // the start point's frame, then the next one
}

TEST_F(PlayerClipTest, PlayAfterTheLastPictureStartsAgain)
{
    Load(ShortClip(20));
    player_.PLAY_BUTTONClick(); // the end point is the duration: playback runs out of pictures
    ASSERT_EQ(Shown(), 19);

    int firstPlayed = -1;
    host_.OnProcessEvents = [&](int) {
        if (!player_.PlayerStopped() && firstPlayed < 0) {
            firstPlayed = Shown();
            player_.PAUSE_BUTTONClick();
        }
    };
    player_.PLAY_BUTTONClick();
    EXPECT_EQ(firstPlayed, 1);
}

TEST_F(PlayerClipTest, PrevMovesTheStartPointBack)
{
    Load(ShortClip(150)); // 6 s
    ASSERT_EQ(state_.FrameCount, 150);

    player_.PREV_BUTTONClick(); // right after the load: start 0, preview position 0
    EXPECT_EQ(state_.StartPointUs, 0);
    EXPECT_EQ(host_.StartText, "");
    EXPECT_EQ(Shown(), 0);

    state_.StartPointUs = 5000000;
    player_.PREV_BUTTONClick();
    EXPECT_EQ(state_.StartPointUs, 4200000);
    EXPECT_EQ(Shown(), 105);
    EXPECT_EQ(state_.CurrentFrame, 105);
    EXPECT_EQ(host_.StartLeft, 616);  // round(105 x 869 / 150) + 8 = 608 + 8
    EXPECT_EQ(host_.Progress, 608);   // round(4.2 / 6 x 869) = round(608.3)
    EXPECT_EQ(host_.WorkLeft, 626);
    EXPECT_EQ(host_.WorkWidth, host_.EndLeft - 616 - 10);
    EXPECT_EQ(host_.StartText, "Start point: 00:00:04");
}

TEST_F(PlayerClipTest, NextAfterALoadLeavesTheEndPoint)
{
    Load(ShortClip(50));
    player_.NEXT_BUTTONClick();
    EXPECT_EQ(state_.EndPointUs, state_.DurationUs);
    EXPECT_TRUE(player_.DecoderPastEndPoint());
    EXPECT_EQ(host_.EndText, "");
    EXPECT_GE(Shown(), 48); // a picture from the last key frame on
}

TEST_F(PlayerClipTest, NextMovesTheEndPointToTheNextPicture)
{
    Load(ShortClip(50));
    state_.EndPointUs = TimeOf(20);
    // The seek lands on key frame 12; pictures up to the end point leave it where it is.
    for (int press = 0; press < 30 && state_.EndPointUs == TimeOf(20); ++press) {
        player_.NEXT_BUTTONClick();
    }
    EXPECT_EQ(state_.EndPointUs, TimeOf(21));
    EXPECT_EQ(Shown(), 21);
    EXPECT_EQ(state_.CurrentFrame, 21);
    EXPECT_EQ(host_.EndLeft, 383); // round(21 x 869 / 50) + 18 = 365 + 18
    EXPECT_EQ(host_.EndText, "End point: 00:00:00");
}

TEST_F(PlayerClipTest, SeekBarClickSeeksExceptInItsFirstPixels)
{
    Load(ShortClip(50)); // 2 s, bar 869 pixels
    player_.Image9MouseDown(5);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(host_.Progress, -1);
    EXPECT_EQ(state_.CurrentFrame, 0);

    player_.Image9MouseDown(6 + 434); // frame round(434 / 17.38) = 25, time 1 s
    EXPECT_EQ(Shown(), 25);
    EXPECT_EQ(state_.CurrentFrame, 25);
    EXPECT_EQ(host_.Progress, 434); // round(434.5) goes to the even neighbour
    EXPECT_EQ(state_.PositionUs, 0);
    EXPECT_EQ(state_.StartPointUs, 0);
}

// Moves of a drag that come while a seek decodes are not sought one after the other: the seek
// under way takes the newest when it has finished, and the release's frame is the one shown.
TEST_F(PlayerClipTest, SeekBarDragSeeksOnlyToTheNewestPositionWhileASeekIsUnderWay)
{
    ClipRecipe spec = ShortClip(100); // 4 s, 8.69 pixels a frame
    spec.GopSize = 50;
    Load(spec);
    const auto xOf = [](int frame) { return 6 + static_cast<int>(RoundHalfEven(frame * 8.69)); };
    host_.OnProcessEvents = [&](int call) {
        if (call == 0) {
            player_.SeekBarDragged(xOf(10));
            player_.SeekBarDragged(xOf(20));
            player_.SeekBarReleased(xOf(33));
        }
    };
    const int presentedBefore = host_.PresentCount;
    player_.SeekBarPressed(xOf(45));
    ASSERT_GT(host_.ProcessCount, 0);
    EXPECT_EQ(Shown(), 33);
    EXPECT_EQ(state_.CurrentFrame, 33);
    EXPECT_FALSE(player_.SeekBarDragging());
    // Frame 45, then 33: never 10 or 20.
    EXPECT_EQ(host_.PresentCount - presentedBefore, 2);
    EXPECT_EQ(host_.PositionTimeUs, TimeOf(33));
}

TEST_F(PlayerClipTest, SpaceTogglesPlaybackAndTheTimerFollowsThePicture)
{
    Load(ShortClip(50));
    host_.OnProcessEvents = [&](int) {
        player_.DisplayPaint(); // a repaint while playing never moves the video on
        if (!player_.PlayerStopped() && Shown() == 4) {
            player_.Timer1Timer();
            player_.FormKeyDown(PlayerKey::Space);
        }
    };
    player_.FormKeyDown(PlayerKey::Space);
    EXPECT_TRUE(player_.PlayerStopped());
    EXPECT_EQ(Shown(), 4);
    EXPECT_EQ(state_.PositionUs, TimeOf(4));
    EXPECT_EQ(state_.CurrentFrame, 4);
    EXPECT_EQ(host_.Progress, 70); // round(0.16 s / 2 s x 869) = round(69.52)
}

TEST_F(PlayerClipTest, ResizePlacesTheSeekBarFromTheTimeWindow)
{
    Load(ShortClip(50)); // 2 s
    state_.StartPointUs = TimeOf(10);
    state_.EndPointUs = TimeOf(40);
    state_.PositionUs = TimeOf(25);
    host_.BarWidth = 500; // 10 pixels per frame
    player_.FormResize();
    EXPECT_EQ(host_.StartLeft, 108);
    EXPECT_EQ(host_.EndLeft, 418);
    EXPECT_EQ(host_.Progress, 250);
    EXPECT_EQ(host_.WorkLeft, 118);
    EXPECT_EQ(host_.WorkWidth, 300);
    EXPECT_EQ(host_.RepaintRequests, 1);
}

TEST_F(PlayerClipTest, KeysAreIgnoredDuringARunExceptTheEscapeRelease)
{
    Load(ShortClip(20));
    host_.RunBusy = true;
    player_.FormKeyDown(PlayerKey::Space);
    player_.displayClick();
    player_.FormKeyDown(PlayerKey::Escape);
    EXPECT_EQ(Shown(), 0);
    EXPECT_FALSE(player_.EscapeHeld());

    host_.RunBusy = false;
    player_.FormKeyDown(PlayerKey::Escape);
    host_.RunBusy = true;
    player_.FormKeyUp(PlayerKey::Escape);
    EXPECT_FALSE(player_.EscapeHeld());
}

TEST_F(PlayerClipTest, BorderResizeHoldsPlaybackButWindowCommandsDoNot)
{
    Load(ShortClip(50));
    const int before = host_.PresentCount; // every round of the loop presents one picture
    int step = 0;
    host_.OnProcessEvents = [&](int) {
        const int rounds = host_.PresentCount - before;
        if (step == 0 && rounds == 1) { // a border drag while picture 1 is up
            ASSERT_EQ(Shown(), 1);
            player_.FormCanResize();
            player_.FormResize();
            EXPECT_FALSE(player_.Timer1Running());
            EXPECT_FALSE(host_.TimerRunning);
            step = 1;
        } else if (step == 1 && rounds == 3) { // held: the same picture drawn again
            EXPECT_EQ(Shown(), 1);
            player_.FormCanResize();
            player_.SysCommand(SysCommandKind::Maximize);
            player_.FormResize();
            EXPECT_TRUE(player_.Timer1Running());
            EXPECT_FALSE(player_.SysCommandResize());
            step = 2;
        } else if (step == 2 && rounds == 4) { // moving again
            EXPECT_EQ(Shown(), 2);
            player_.PAUSE_BUTTONClick();
            step = 3;
        }
    };
    player_.PLAY_BUTTONClick();
    EXPECT_EQ(step, 3);
    EXPECT_EQ(host_.RepaintRequests, 2);
}

} // namespace
} // namespace velmora
