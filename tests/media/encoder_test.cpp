// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/EncoderOptions.h"
#include "media/FfmpegEncoder.h"
#include "media/GifTranscode.h"
#include "imaging/FileOutput.h"

#include "imaging/gif_readback.h"
#include "support/ReadBack.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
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

TEST(EncoderOptionsTest, ReadsTheOptionsOfEachSide)
{
    const EncoderOptions input = ParseEncoderOptions(" -ss 2.5", OptionSide::Input);
    EXPECT_EQ(input.StartUs, 2500000);
    EXPECT_FALSE(input.DurationUs);

    const EncoderOptions output = ParseEncoderOptions(" -r 2.5 -t 12.5 -s 320x240", OptionSide::Output);
    ASSERT_TRUE(output.FrameRate);
    EXPECT_EQ(output.FrameRate->num, 5);
    EXPECT_EQ(output.FrameRate->den, 2);
    EXPECT_EQ(output.DurationUs, 12500000);
    ASSERT_TRUE(output.Size);
    EXPECT_EQ(output.Size->Width, 320);
    EXPECT_EQ(output.Size->Height, 240);

    EXPECT_EQ(ParseEncoderOptions("-t 00:01:02.5", OptionSide::Output).DurationUs, 62500000);
    EXPECT_FALSE(ParseEncoderOptions("", OptionSide::Input).StartUs);
}

TEST(EncoderOptionsTest, RefusesWhatItCannotHonour)
{
    struct Case {
        std::string Text;
        OptionSide Side;
        std::string Named; // the message names the option
    };
    const std::vector<Case> cases = {
        {" -vf negate", OptionSide::Output, "-vf"},
        {" -ss 1", OptionSide::Output, "-ss"},
        {" -r 5", OptionSide::Input, "-r"},
        {" -r", OptionSide::Output, "-r"},
        {" -r 0", OptionSide::Output, "-r"},
        {" -r fast", OptionSide::Output, "-r"},
        {" -s 0x240", OptionSide::Output, "-s"},
        {" -s 70000x10", OptionSide::Output, "-s"},
        {" -t -1", OptionSide::Output, "-t"},
        {" -t 1 -t 2", OptionSide::Output, "-t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            ParseEncoderOptions(c.Text, c.Side);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.Named), std::string::npos) << error.what();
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
    void RunTask(const std::string& inputOptions, EncoderOutputOptions output)
    {
        ASSERT_TRUE(encoder_.ClearTasks());
        const int task = encoder_.AddTask(clip_.string(), EncoderInputOptions{inputOptions});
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

    EncoderOutputOptions Output(const std::string& options, const std::string& name = "out.gif") const
    {
        EncoderOutputOptions output;
        output.FileName = folder_.File(name).string();
        output.Options = options;
        return output;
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
    RunTask(" -ss 0.4", Output(" -r 5 -t 1.2 -s 80x60"));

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

    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.back().TotalDuration, 1200000);
    EXPECT_GT(progress_.back().CurrentDuration, 1000000);
    EXPECT_LT(progress_.back().CurrentDuration, 1200000);
    EXPECT_FALSE(TemporaryFileLeft());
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
        RunTask(" -ss 1.5", Output(" -r 5 -t 1"));
        ASSERT_FALSE(terminated_.empty());
        EXPECT_TRUE(terminated_[0].Finished) << terminated_[0].ExceptionMsg;
        const GifFile gif = ReadOutput();
        ASSERT_EQ(gif.Frames.size(), 5U);
        for (std::size_t n = 0; n < gif.Frames.size(); ++n) {
            // 1.5 s in, one frame every 0.2 s: about the clip's frames 37.5, 42.5, ...
            ExpectNearFrame(gif, n, 37.5 + 5.0 * static_cast<double>(n), 5.0);
        }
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
    RunTask(" -ss 5", Output(" -r 5 -t 1"));
    ASSERT_FALSE(terminated_.empty());
    EXPECT_TRUE(terminated_[0].Finished) << terminated_[0].ExceptionMsg;
    const GifFile gif = ReadOutput();
    ASSERT_EQ(gif.Frames.size(), 5U);
    for (std::size_t n = 0; n < gif.Frames.size(); ++n) {
        ExpectNearFrame(gif, n, 125.0 + 5.0 * static_cast<double>(n), 5.0);
    }
}

TEST_F(EncoderTest, WithoutSizeOrStartKeepsTheVideosSizeFromItsBeginning)
{
    RunTask("", Output(" -r 2 -t 2"));
    const GifFile gif = ReadOutput();
    EXPECT_EQ(gif.Width, 160);
    EXPECT_EQ(gif.Height, 120);
    ASSERT_EQ(gif.Frames.size(), 4U);
    for (std::size_t n = 0; n < gif.Frames.size(); ++n) {
        ExpectNearFrame(gif, n, 12.5 * static_cast<double>(n), 12.5);
    }
}

TEST_F(EncoderTest, TheHookGetsEveryDecodedFrameOnTheWorkerAndItsChangesReachTheGif)
{
    RunTask("", Output(" -r 5 -t 1", "plain.gif"));
    terminated_.clear();

    std::atomic<int> calls{0};
    std::atomic<bool> onTestThread{false};
    std::atomic<bool> wrongPicture{false};
    encoder_.SetOnVideoInputHook([&](VideoHookInfo& info) {
        ++calls;
        onTestThread = onTestThread || std::this_thread::get_id() == testThread_;
        wrongPicture = wrongPicture || info.Bitmap.Width() != 160 || info.Bitmap.Height() != 120 ||
                       info.Bitmap.Layout() != PixelLayout::Bgrx32 || !info.Update || info.StopHook;
        for (std::size_t i = 0; i < info.Bitmap.Bytes().size(); i += 4) {
            for (std::size_t c = 0; c < 3; ++c) {
                info.Bitmap.Bytes()[i + c] = static_cast<std::uint8_t>(255 - info.Bitmap.Bytes()[i + c]);
            }
        }
    });
    EncoderOutputOptions hooked = Output(" -r 5 -t 1", "negated.gif");
    hooked.VideoInputHook = true;
    RunTask("", hooked);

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
    RunTask("", Output(" -r 5 -t 1", "again.gif"));
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(EncoderTest, AThrowingHookIsLoggedAndTheFramePassesUnchanged)
{
    RunTask("", Output(" -r 5 -t 0.6", "plain.gif"));
    terminated_.clear();
    encoder_.SetOnVideoInputHook([](VideoHookInfo& info) {
        info.Bitmap.Bytes()[0] = 0;
        throw std::runtime_error("boom");
    });
    EncoderOutputOptions hooked = Output(" -r 5 -t 0.6", "thrown.gif");
    hooked.VideoInputHook = true;
    RunTask("", hooked);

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
    EncoderOutputOptions hooked = Output(" -r 5");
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
    EXPECT_LT(encoder_.AddTask(clip_.string(), EncoderInputOptions{" -vf negate"}), 0);
    EXPECT_NE(encoder_.LastErrMsg().find("-vf"), std::string::npos);

    const int task = encoder_.AddTask(clip_.string(), {});
    ASSERT_EQ(task, 0);
    EncoderOutputOptions noFolder = Output(" -r 5");
    noFolder.FileName = folder_.File("nowhere/out.gif").string();
    EXPECT_LT(encoder_.SetOutput(task, noFolder), 0);
    EXPECT_LT(encoder_.SetOutput(task, Output(" -r 5", "out.png")), 0);
    EXPECT_LT(encoder_.SetOutput(task, Output(" -s 0x0")), 0);
    EXPECT_LT(encoder_.SetOutput(7, Output(" -r 5")), 0);
    EXPECT_FALSE(encoder_.Start(1)); // the task has no output
    EXPECT_TRUE(encoder_.RemoveTask(task));
}

TEST_F(EncoderTest, ASpanWithoutPicturesEndsWithAnException)
{
    RunTask(" -ss 30", Output(" -r 5"));
    ASSERT_EQ(terminated_.size(), 2U);
    EXPECT_TRUE(terminated_[0].Exception);
    EXPECT_FALSE(terminated_[0].Finished);
    EXPECT_FALSE(encoder_.LastErrMsg().empty());
    EXPECT_FALSE(fs::exists(folder_.File("out.gif")));
}

} // namespace
} // namespace velmora::media
