// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/EncoderOptions.h"
#include "media/FfmpegEncoder.h"
#include "media/GifTranscode.h"
#include "imaging/FileOutput.h"

#include "imaging/gif_readback.h"
#include "support/FfmpegProgram.h"
#include "support/ReadBack.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::media {
namespace {

namespace fs = std::filesystem;
using imaging::Picture;
using imaging::PixelLayout;
using testsupport::ClipRecipe;
using testsupport::FrameIndexOf;
using testsupport::GifFile;
using testsupport::ScratchFolder;

TEST(EncoderOptionsTest, ReadsATypedRateWhateverTheDecimalSeparator)
{
    struct Case {
        std::string Typed;
        int Num, Den;
    };
    const std::vector<Case> cases = {
        {"5", 5, 1},      {"2,5", 5, 2},    {"2.5", 5, 2},  {" 12.5 ", 25, 2}, {"1.2.3", 123, 100},
        {"2,5 fps", 5, 2}, {"+5", 1, 2},     {"5.", 5, 1},   {"0.04", 1, 25},   {"29.97", 2997, 100},
    };
    for (const Case& c : cases) {
        const Rational rate = EncoderRateFromText(c.Typed);
        EXPECT_EQ(rate.num, c.Num) << '"' << c.Typed << '"';
        EXPECT_EQ(rate.den, c.Den) << '"' << c.Typed << '"';
    }
    for (const std::string typed : {"", "  ", "0", "0,0", "fast", "."}) {
        SCOPED_TRACE('"' + typed + '"');
        try {
            EncoderRateFromText(typed);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()).rfind("option -r: ", 0), 0U) << error.what();
        }
    }
}

TEST(EncoderOptionsTest, ChecksASizeAsFfmpegChecksOne)
{
    const FrameSize size = EncoderSize(320, 240);
    EXPECT_EQ(size.Width, 320);
    EXPECT_EQ(size.Height, 240);
    const std::vector<std::pair<int, int>> refused = {
        {0, 240}, {320, 0}, {-3, 240}, {70000, 10}, {10, 65536},
    };
    for (const auto& [width, height] : refused) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        try {
            EncoderSize(width, height);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()).rfind("option -s: ", 0), 0U) << error.what();
        }
    }
}

// The GIF's frame n shows the clip's frame nearest to its time: within half an output frame's
// time (`framesPerSlot` clip frames) of `ideal`.
void ExpectNearFrame(const GifFile& gif, std::size_t n, double ideal, double framesPerSlot)
{
    const int index = FrameIndexOf(testsupport::ShownPicture(gif, n));
    EXPECT_GE(index, 0) << "frame " << n;
    EXPECT_LE(std::abs(index - ideal), framesPerSlot / 2.0 + 0.5) << "frame " << n << " shows " << index;
}

// One clip of two seconds at 25 frames per second, each frame showing its index.
// A hook that turns the picture into its negative, 32-bit BGRX as the hook gets it.
void Negate(imaging::Picture& picture)
{
    for (std::size_t i = 0; i < picture.Bytes().size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            picture.Bytes()[i + c] = static_cast<std::uint8_t>(255 - picture.Bytes()[i + c]);
        }
    }
}

class EncoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClipRecipe recipe;
        recipe.FrameCount = 50;
        testsupport::WriteClip(clip_, recipe);
        encoder_.SetOnTerminate([this](const EncoderTerminateInfo& info) {
            terminated_.push_back(info);
            EXPECT_EQ(std::this_thread::get_id(), testThread_);
        });
        encoder_.SetOnProgress([this](const EncoderProgressInfo& info) {
            progress_.push_back(info);
            EXPECT_EQ(std::this_thread::get_id(), testThread_);
        });
        encoder_.SetOnLog([this](const std::string& line) { log_.push_back(line); });
    }

    // Adds the task, starts it and delivers its events until every task has ended.
    void RunTask(std::int64_t startUs, EncoderOutputOptions output)
    {
        ASSERT_TRUE(encoder_.ClearTasks());
        const int task = encoder_.AddTask(clip_.string(), EncoderInputOptions{startUs});
        ASSERT_GE(task, 0) << encoder_.LastErrMsg();
        ASSERT_GE(encoder_.SetOutput(task, output), 0) << encoder_.LastErrMsg();
        ASSERT_TRUE(encoder_.Start(1)) << encoder_.LastErrMsg();
        WaitUntilEnded();
    }

    void WaitUntilEnded()
    {
        while (terminated_.empty() || terminated_.back().TaskIndex >= 0) {
            encoder_.WaitForEvents(std::chrono::milliseconds(50));
            encoder_.DeliverEvents();
        }
    }

    // The GIF `name` at `rate` (none: the clip's frames) for `durationUs` (none: to the end), of
    // `size` (none: the clip's).
    EncoderOutputOptions Output(std::optional<Rational> rate, std::optional<std::int64_t> durationUs = {},
                                std::optional<FrameSize> size = {}, const std::string& name = "out.gif") const
    {
        EncoderOutputOptions output;
        output.FileName = folder_.File(name).string();
        output.FrameRate = rate;
        output.DurationUs = durationUs;
        output.Size = size;
        return output;
    }

    // Writes one second from startUs at 5 pictures a second and expects its five frames to show
    // about the clip's frames firstFrame, firstFrame + 5, ... (the clip at 25 frames a second).
    void ExpectOneSecondAtFiveASecondFrom(std::int64_t startUs, double firstFrame)
    {
        RunTask(startUs, Output(Rational{5, 1}, 1'000'000));
        ASSERT_FALSE(terminated_.empty());
        EXPECT_TRUE(terminated_[0].Finished) << terminated_[0].ExceptionMsg;
        const GifFile gif = ReadOutput();
        ASSERT_EQ(gif.Frames.size(), 5U);
        for (std::size_t n = 0; n < gif.Frames.size(); ++n) {
            ExpectNearFrame(gif, n, firstFrame + 5.0 * static_cast<double>(n), 5.0);
        }
    }

    GifFile ReadOutput(const std::string& name = "out.gif") const
    {
        return testsupport::ReadGif(testsupport::ReadBytes(folder_.File(name)));
    }

    // No file of an unfinished GIF is left under a temporary name.
    bool TemporaryFileLeft() const
    {
        for (const auto& entry : fs::directory_iterator(folder_.Path())) {
            if (imaging::IsTemporaryFileName(entry.path().filename().string())) {
                return true;
            }
        }
        return false;
    }

    ScratchFolder folder_;
    fs::path clip_ = folder_.File("clip.mp4");
    FfmpegEncoder encoder_;
    std::thread::id testThread_ = std::this_thread::get_id();
    std::vector<EncoderTerminateInfo> terminated_;
    std::vector<EncoderProgressInfo> progress_;
    std::vector<std::string> log_;
};

TEST_F(EncoderTest, WritesTheSpanAtTheRateAndSizeAsked)
{
    RunTask(400'000, Output(Rational{5, 1}, 1'200'000, FrameSize{80, 60}));

    ASSERT_EQ(terminated_.size(), 2U);
    EXPECT_EQ(terminated_[0].TaskIndex, 0);
    EXPECT_TRUE(terminated_[0].Finished) << terminated_[0].ExceptionMsg;
    EXPECT_EQ(terminated_[1].TaskIndex, -1);
    EXPECT_FALSE(encoder_.Working());

    const GifFile gif = ReadOutput();
    EXPECT_EQ(gif.Width, 80);
    EXPECT_EQ(gif.Height, 60);
    ASSERT_EQ(gif.Frames.size(), 6U);
    int totalDelay = 0;
    for (std::size_t n = 0; n < gif.Frames.size(); ++n) {
        totalDelay += gif.Frames[n].Delay;
        // 0.4 s in, one frame every 0.2 s: about the clip's frames 10, 15, 20, ...
        ExpectNearFrame(gif, n, 10.0 + 5.0 * static_cast<double>(n), 5.0);
    }
    EXPECT_EQ(totalDelay, 120); // hundredths of a second: the span's 1.2 s

    // Progress on the way, then the whole span with every frame of the GIF.
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.back().TotalDuration, 1200000);
    EXPECT_EQ(progress_.back().CurrentDuration, 1200000);
    EXPECT_EQ(progress_.back().FrameNumber, 6);
    EXPECT_EQ(progress_.back().CurrentSize, static_cast<std::int64_t>(fs::file_size(folder_.File("out.gif"))));
    EXPECT_FALSE(TemporaryFileLeft());
}

TEST_F(EncoderTest, AboveFiftyPicturesASecondNoFrameIsShorterThanTwoHundredths)
{
    // 70 pictures a second are 1.43 hundredths apart, which the muxer would write as delays of 1
    // and 2; viewers play a delay of 1 as 10.
    RunTask(0, Output(Rational{70, 1}, 500'000, FrameSize{40, 30}));
    ASSERT_EQ(terminated_.size(), 2U);
    ASSERT_TRUE(terminated_[0].Finished) << terminated_[0].ExceptionMsg;

    const GifFile gif = ReadOutput();
    ASSERT_GT(gif.Frames.size(), 10U);
    for (std::size_t n = 0; n < gif.Frames.size(); ++n) {
        EXPECT_GE(gif.Frames[n].Delay, 2) << n;
    }
}

// Transport streams keep no index of their key frames: the span still starts at its time, also
// with reordered pictures and with a single key frame.
TEST_F(EncoderTest, ATransportStreamsSpanStartsAtItsTime)
{
    struct Clip {
        const char* Name;
        testsupport::ClipCodec Codec;
        int GopSize;
    };
    const Clip clips[] = {
        {"broadcast.ts", testsupport::ClipCodec::H264, 25},
        {"broadcast-mpeg2.mts", testsupport::ClipCodec::Mpeg2, 12},
        {"one-key-frame.ts", testsupport::ClipCodec::H264, 1000},
    };
    for (const Clip& clip : clips) {
        SCOPED_TRACE(clip.Name);
        ClipRecipe recipe;
        recipe.Codec = clip.Codec;
        recipe.BFrames = true;
        recipe.FrameCount = 100;
        recipe.GopSize = clip.GopSize;
        clip_ = folder_.File(clip.Name);
        testsupport::WriteClip(clip_, recipe);
        terminated_.clear();
        // 1.5 s in, one frame every 0.2 s: about the clip's frames 37.5, 42.5, ...
        ASSERT_NO_FATAL_FAILURE(ExpectOneSecondAtFiveASecondFrom(1'500'000, 37.5));
    }
}

// Two transport streams joined byte by byte, the second starting back at the muxing delay while the
// first lay an hour later in the clock: the pieces play end to end, so a span in the second piece
// shows its pictures.
TEST_F(EncoderTest, ASpanInTheSecondOfTwoJoinedTransportStreamsShowsItsPictures)
{
    ClipRecipe first;
    first.Codec = testsupport::ClipCodec::H264;
    first.FrameCount = 100; // 4 s
    first.GopSize = 25;
    first.StartOffsetUs = 3'600'000'000;
    ClipRecipe second = first;
    second.StartOffsetUs = 0;
    second.FirstIndex = 100;
    clip_ = folder_.File("joined.ts");
    testsupport::WriteJoinedClips(clip_, {first, second});
    ASSERT_NO_FATAL_FAILURE(ExpectOneSecondAtFiveASecondFrom(5'000'000, 125.0));
}

TEST_F(EncoderTest, WithoutSizeOrStartKeepsTheVideosSizeFromItsBeginning)
{
    RunTask(0, Output(Rational{2, 1}, 2'000'000));
    const GifFile gif = ReadOutput();
    EXPECT_EQ(gif.Width, 160);
    EXPECT_EQ(gif.Height, 120);
    ASSERT_EQ(gif.Frames.size(), 4U);
    for (std::size_t n = 0; n < gif.Frames.size(); ++n) {
        ExpectNearFrame(gif, n, 12.5 * static_cast<double>(n), 12.5);
    }
}

// The clip's frame each frame of the GIF shows, by the index it carries.
std::vector<int> ShownIndexes(const GifFile& gif)
{
    std::vector<int> indexes;
    for (std::size_t n = 0; n < gif.Frames.size(); ++n) {
        indexes.push_back(FrameIndexOf(testsupport::ShownPicture(gif, n)));
    }
    return indexes;
}

TEST_F(EncoderTest, EachFrameShowsTheFirstFrameAtOrAfterItsTime)
{
    struct Case {
        std::int64_t StartUs;
        Rational Rate;
        std::int64_t DurationUs;
        int ClipRate; // frames per second of the clip
        std::vector<int> Frames;
        int Delay; // hundredths of a second
    };
    const std::vector<Case> cases = {
        {400'000, Rational{5, 1}, 1'000'000, 25, {10, 15, 20, 25, 30}, 20},
        {0, Rational{5, 1}, 1'000'000, 30, {0, 6, 12, 18, 24}, 20},
        {410'000, Rational{5, 1}, 600'000, 25, {11, 16, 21}, 20},
        // A start marker dragged to the left end of the bar.
        {1, Rational{5, 1}, 400'000, 25, {1, 6}, 20},
        // 2.5 frames' time rounds to 2, as the run counts its pictures.
        {400'000, Rational{5, 2}, 1'000'000, 25, {10, 20}, 40},
        // Faster than the clip: frames repeat, and the span's last frame fills its end.
        {0, Rational{50, 1}, 200'000, 25, {0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, 2},
        // The fastest rate the encoder takes: its frames are the slots' frames, each shown for the
        // shortest delay viewers play as written.
        {0, Rational{100, 1}, 100'000, 25, {0, 1, 1, 1, 1, 2, 2, 2, 2, 2}, 2},
    };
    ClipRecipe thirty;
    thirty.RateNum = 30;
    thirty.FrameCount = 60;
    const fs::path clip30 = folder_.File("clip30.mp4");
    testsupport::WriteClip(clip30, thirty);
    const fs::path clip25 = clip_;

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + " at " + std::to_string(c.ClipRate));
        clip_ = c.ClipRate == 30 ? clip30 : clip25;
        terminated_.clear();
        const std::string name = "case" + std::to_string(i) + ".gif";
        RunTask(c.StartUs, Output(c.Rate, c.DurationUs, {}, name));
        ASSERT_TRUE(terminated_.front().Finished) << terminated_.front().ExceptionMsg;
        const GifFile gif = ReadOutput(name);
        EXPECT_EQ(ShownIndexes(gif), c.Frames);
        for (const auto& frame : gif.Frames) {
            EXPECT_EQ(frame.Delay, c.Delay);
        }
    }
}

TEST_F(EncoderTest, TurnedVideosAreWrittenUprightAndTheHookSeesThemUpright)
{
    struct Case {
        double Turn;
        bool Mirror;
        bool Hook; // an inverting hook
    };
    const std::vector<Case> cases = {{90, false, false}, {180, false, false}, {270, true, false}, {90, false, true}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.Turn) + (c.Mirror ? " mirrored" : "") + (c.Hook ? " hooked" : ""));
        ClipRecipe spec;
        spec.FrameCount = 5;
        spec.DisplayTurnDegrees = c.Turn;
        spec.DisplayMirror = c.Mirror;
        clip_ = folder_.File("turned" + std::to_string(i) + ".mp4");
        testsupport::WriteClip(clip_, spec);
        const bool sideways = c.Turn == 90 || c.Turn == 270;
        const int width = sideways ? 120 : 160;
        const int height = sideways ? 160 : 120;

        std::atomic<bool> hookSawOtherSize{false};
        encoder_.SetOnVideoInputHook([&](VideoHookInfo& info) {
            hookSawOtherSize = hookSawOtherSize || info.Bitmap.Width() != width || info.Bitmap.Height() != height;
            Negate(info.Bitmap);
        });
        EncoderOutputOptions output = Output(Rational{25, 1}, 200'000, {}, "turned" + std::to_string(i) + ".gif");
        output.VideoInputHook = c.Hook;
        terminated_.clear();
        RunTask(0, output);
        ASSERT_TRUE(terminated_.front().Finished) << terminated_.front().ExceptionMsg;
        EXPECT_FALSE(hookSawOtherSize.load());

        const GifFile gif = ReadOutput("turned" + std::to_string(i) + ".gif");
        EXPECT_EQ(gif.Width, width);
        EXPECT_EQ(gif.Height, height);
        std::vector<Picture> shown = testsupport::PicturesShownByFfmpeg(clip_, 5);
        ASSERT_EQ(gif.Frames.size(), shown.size());
        for (std::size_t n = 0; n < shown.size(); ++n) {
            if (c.Hook) {
                for (auto& byte : shown[n].Bytes()) {
                    byte = static_cast<std::uint8_t>(255 - byte);
                }
            }
            ASSERT_EQ(shown[n].Width(), width);
            EXPECT_LT(testsupport::MeanAbsoluteDifference(shown[n], testsupport::ShownPicture(gif, n)), 8.0) << n;
        }
    }
}

TEST_F(EncoderTest, PaletteVideosGoThroughTheHook)
{
    const fs::path palette = folder_.File("palette.mkv");
    testsupport::CopyAsPaletteVideo(clip_, palette);
    clip_ = palette;
    RunTask(0, Output(Rational{5, 1}, 1'000'000, {}, "plain.gif"));
    terminated_.clear();
    encoder_.SetOnVideoInputHook([](VideoHookInfo& info) { Negate(info.Bitmap); });
    EncoderOutputOptions hooked = Output(Rational{5, 1}, 1'000'000, {}, "negated.gif");
    hooked.VideoInputHook = true;
    RunTask(0, hooked);
    ASSERT_TRUE(terminated_.front().Finished) << terminated_.front().ExceptionMsg;

    const GifFile plain = ReadOutput("plain.gif");
    const GifFile negated = ReadOutput("negated.gif");
    EXPECT_EQ(ShownIndexes(plain), (std::vector<int>{0, 5, 10, 15, 20}));
    ASSERT_EQ(negated.Frames.size(), plain.Frames.size());
    for (std::size_t n = 0; n < plain.Frames.size(); ++n) {
        Picture expected = testsupport::ShownPicture(plain, n);
        for (auto& byte : expected.Bytes()) {
            byte = static_cast<std::uint8_t>(255 - byte);
        }
        EXPECT_LT(testsupport::MeanAbsoluteDifference(expected, testsupport::ShownPicture(negated, n)), 20.0) << n;
    }
}

TEST_F(EncoderTest, ARelativeNameWithAColonIsAFileOfTheCurrentFolder)
{
    fs::copy_file(clip_, folder_.File("a:b.mp4"));
    const fs::path before = fs::current_path();
    fs::current_path(folder_.Path());
    const int task = encoder_.AddTask("a:b.mp4", {});
    // A name that reads as a protocol is a file name too: no file of that name, so nothing opens.
    const int piped = encoder_.AddTask("pipe:0", {});
    const std::string pipedError = encoder_.LastErrMsg();
    fs::current_path(before);

    ASSERT_EQ(task, 0) << encoder_.LastErrMsg();
    EXPECT_LT(piped, 0);
    EXPECT_NE(pipedError.find("cannot open pipe:0: No such file or directory"), std::string::npos) << pipedError;
    ASSERT_GE(encoder_.SetOutput(task, Output(Rational{5, 1}, 400'000)), 0) << encoder_.LastErrMsg();
    ASSERT_TRUE(encoder_.Start(1));
    WaitUntilEnded();
    EXPECT_TRUE(terminated_.front().Finished) << terminated_.front().ExceptionMsg;
    EXPECT_EQ(ReadOutput().Frames.size(), 2U);
}

TEST_F(EncoderTest, TheHookGetsEveryDecodedFrameOnTheWorkerAndItsChangesReachTheGif)
{
    RunTask(0, Output(Rational{5, 1}, 1'000'000, {}, "plain.gif"));
    terminated_.clear();

    std::atomic<int> calls{0};
    std::atomic<bool> onTestThread{false};
    std::atomic<bool> wrongPicture{false};
    encoder_.SetOnVideoInputHook([&](VideoHookInfo& info) {
        ++calls;
        onTestThread = onTestThread || std::this_thread::get_id() == testThread_;
        wrongPicture = wrongPicture || info.Bitmap.Width() != 160 || info.Bitmap.Height() != 120 ||
                       info.Bitmap.Layout() != PixelLayout::Bgrx32 || !info.Update;
        Negate(info.Bitmap);
    });
    EncoderOutputOptions hooked = Output(Rational{5, 1}, 1'000'000, {}, "negated.gif");
    hooked.VideoInputHook = true;
    RunTask(0, hooked);

    EXPECT_EQ(calls.load(), 25); // every frame of the second, before the rate drops to 5
    EXPECT_FALSE(onTestThread.load());
    EXPECT_FALSE(wrongPicture.load());
    const GifFile plain = ReadOutput("plain.gif");
    const GifFile negated = ReadOutput("negated.gif");
    ASSERT_EQ(plain.Frames.size(), negated.Frames.size());
    for (std::size_t n = 0; n < plain.Frames.size(); ++n) {
        Picture expected = testsupport::ShownPicture(plain, n);
        for (auto& byte : expected.Bytes()) {
            byte = static_cast<std::uint8_t>(255 - byte);
        }
        // Within the GIF's own colour reduction of each.
        EXPECT_LT(testsupport::MeanAbsoluteDifference(expected, testsupport::ShownPicture(negated, n)), 20.0);
    }

    // A task without the hook never calls it, although a handler is set.
    calls = 0;
    terminated_.clear();
    RunTask(0, Output(Rational{5, 1}, 1'000'000, {}, "again.gif"));
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(EncoderTest, AThrowingHookIsLoggedAndTheFramePassesUnchanged)
{
    RunTask(0, Output(Rational{5, 1}, 600'000, {}, "plain.gif"));
    terminated_.clear();
    encoder_.SetOnVideoInputHook([](VideoHookInfo& info) {
        info.Bitmap.Bytes()[0] = 0;
        throw std::runtime_error("boom");
    });
    EncoderOutputOptions hooked = Output(Rational{5, 1}, 600'000, {}, "thrown.gif");
    hooked.VideoInputHook = true;
    RunTask(0, hooked);

    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "Error occurs VideoHook event: boom");
    EXPECT_TRUE(terminated_.front().Finished);
    EXPECT_EQ(testsupport::ReadBytes(folder_.File("plain.gif")), testsupport::ReadBytes(folder_.File("thrown.gif")));
}

TEST_F(EncoderTest, StopWaitsForTheWorkerAndLeavesNoGifUnderTheName)
{
    std::promise<void> firstFrame;
    std::atomic<bool> told{false};
    encoder_.SetOnVideoInputHook([&](VideoHookInfo&) {
        if (!told.exchange(true)) {
            firstFrame.set_value();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    EncoderOutputOptions hooked = Output(Rational{5, 1});
    hooked.VideoInputHook = true;
    ASSERT_GE(encoder_.AddTask(clip_.string(), {}), 0);
    ASSERT_GE(encoder_.SetOutput(0, hooked), 0);
    ASSERT_TRUE(encoder_.Start(1));
    firstFrame.get_future().wait();
    EXPECT_FALSE(encoder_.ClearTasks()); // not while the task runs
    encoder_.Stop(true);
    EXPECT_FALSE(encoder_.Working());
    encoder_.DeliverEvents();

    ASSERT_EQ(terminated_.size(), 2U);
    EXPECT_FALSE(terminated_[0].Finished);
    EXPECT_EQ(terminated_[1].TaskIndex, -1);
    EXPECT_FALSE(fs::exists(folder_.File("out.gif")));
    EXPECT_FALSE(TemporaryFileLeft());
    EXPECT_TRUE(encoder_.ClearTasks());
}

TEST_F(EncoderTest, RefusedSetUpsSayWhy)
{
    EXPECT_LT(encoder_.AddTask(folder_.File("missing.mp4").string(), {}), 0);
    EXPECT_NE(encoder_.LastErrMsg().find("missing.mp4"), std::string::npos);
    EXPECT_LT(encoder_.AddTask(clip_.string(), EncoderInputOptions{-1}), 0);

    const int task = encoder_.AddTask(clip_.string(), {});
    ASSERT_EQ(task, 0);
    EncoderOutputOptions noFolder = Output(Rational{5, 1});
    noFolder.FileName = folder_.File("nowhere/out.gif").string();
    EXPECT_LT(encoder_.SetOutput(task, noFolder), 0);
    EXPECT_LT(encoder_.SetOutput(task, Output(Rational{5, 1}, {}, {}, "out.png")), 0);
    EXPECT_LT(encoder_.SetOutput(task, Output({}, {}, FrameSize{0, 0})), 0);
    EXPECT_LT(encoder_.SetOutput(task, Output(Rational{0, 1})), 0);
    EXPECT_LT(encoder_.SetOutput(task, Output(Rational{5, 1}, -1)), 0);
    // What a GIF cannot show, or its encoder cannot take, is refused before the task runs.
    EXPECT_LT(encoder_.SetOutput(task, Output(Rational{1000, 1})), 0);
    EXPECT_NE(encoder_.LastErrMsg().find("option -r: a GIF shows at most 100 frames per second"), std::string::npos)
        << encoder_.LastErrMsg();
    EXPECT_LT(encoder_.SetOutput(task, Output(Rational{5, 1}, {}, FrameSize{16384, 16384})), 0);
    EXPECT_NE(encoder_.LastErrMsg().find("option -s: \"16384x16384\" is larger than the GIF encoder takes"),
              std::string::npos)
        << encoder_.LastErrMsg();
    EXPECT_LT(encoder_.SetOutput(7, Output(Rational{5, 1})), 0);
    EXPECT_FALSE(encoder_.Start(1)); // the task has no output
    EXPECT_TRUE(encoder_.RemoveTask(task));
}

TEST_F(EncoderTest, ASpanWithoutPicturesEndsWithAnException)
{
    RunTask(30'000'000, Output(Rational{5, 1}));
    ASSERT_EQ(terminated_.size(), 2U);
    EXPECT_TRUE(terminated_[0].Exception);
    EXPECT_FALSE(terminated_[0].Finished);
    EXPECT_FALSE(encoder_.LastErrMsg().empty());
    EXPECT_FALSE(fs::exists(folder_.File("out.gif")));
}

} // namespace
} // namespace velmora::media
