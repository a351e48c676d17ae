// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion run on real clips whose frames carry their index, read back with Qt's decoders.

#include "run_engine_fixture.h"

namespace velmora::run {
namespace {

TEST_F(RunEngineTest, OnePicturePerSecondTakesTheFrameAtEachSecond)
{
    Load("clip.avi", 10);
    Window(0, 10);
    const RunReport report = engine_.RUN_BUTTONClick(Settings(1, imaging::OutputFormat::Jpeg));

    EXPECT_EQ(report.Outcome, RunOutcome::Finished);
    EXPECT_EQ(report.Written, 10);
    EXPECT_FALSE(report.AniDelaySeconds); // no GIF frames: the delay box is left as typed
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back("clip0" + std::to_string(i) + ".jpg");
    }
    ASSERT_EQ(FilesIn(Pics()), expected);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(FrameIndexInFile(Pics() / expected[static_cast<std::size_t>(i)]), 25 * i) << expected[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(host_.Locks, 1);
    EXPECT_EQ(host_.Unlocks, 1);
    EXPECT_EQ(host_.CompletionQuestions, 1);
    EXPECT_EQ(host_.Percentages.back(), 100);
    EXPECT_FALSE(host_.LabelVisible);
    EXPECT_FALSE(engine_.Converting());
}

TEST_F(RunEngineTest, CountsRoundHalfToEvenAndHalfAPictureWritesNothing)
{
    Load("clip.mp4", 6);
    struct Case {
        double start, end;
        double rate;
        int expected;
    };
    const Case cases[] = {
        {0, 0.5, 1, 0},   // half a picture rounds to 0: nothing, no question
        {0, 5, 0.5, 2},   // 2.5 -> 2
        {0, 5, 0.7, 4},   // 3.5 -> 4
    };
    for (const auto& c : cases) {
        fs::remove_all(Pics());
        host_.CompletionQuestions = 0;
        Window(c.start, c.end);
        const RunReport report = engine_.RUN_BUTTONClick(Settings(c.rate));
        EXPECT_EQ(report.PictureCount, c.expected) << c.rate;
        EXPECT_EQ(FilesIn(Pics()).size(), static_cast<std::size_t>(c.expected)) << c.rate;
        EXPECT_EQ(host_.CompletionQuestions, c.expected > 0 ? 1 : 0) << c.rate;
    }
}

TEST_F(RunEngineTest, SeekingAndDecodingForwardBothTakeTheFirstFrameAtOrAfterEachTime)
{
    Load("clip.mp4", 10);
    Window(0.3, 10);
    for (const double perSecond : {0.3, 0.31, 2.5}) {
        const double rate = perSecond;
        fs::remove_all(Pics());
        const RunReport report = engine_.RUN_BUTTONClick(Settings(rate));
        const auto files = FilesIn(Pics());
        ASSERT_EQ(static_cast<int>(files.size()), report.PictureCount) << rate;
        for (std::size_t j = 0; j < files.size(); ++j) {
            const std::int64_t timeUs = 300'000 + static_cast<std::int64_t>(j) * std::llround(1e6 / perSecond);
            const int expectedFrame = static_cast<int>(std::ceil(static_cast<double>(timeUs) * 25.0 / 1e6 - 1e-9));
            EXPECT_EQ(FrameIndexInFile(Pics() / files[j]), expectedFrame) << rate << " " << files[j];
        }
    }
}

// Broadcast and camcorder streams, with reordered pictures, one key frame only, or pictures that
// start late in the file's clock: a run counts its times from the first picture and takes the
// frame at each, whether it decodes on or seeks.
TEST_F(RunEngineTest, TransportStreamsAndLateStartsTakeTheFrameAtEachTime)
{
    using testsupport::ClipCodec;
    struct Clip {
        const char* Name;
        ClipCodec Codec;
        int GopSize;
        std::int64_t StartOffsetUs;
    };
    const Clip clips[] = {
        {"broadcast.ts", ClipCodec::H264, 25, 0},
        {"camcorder.m2ts", ClipCodec::Hevc, 12, 0},
        {"camcorder.mts", ClipCodec::Mpeg2, 12, 0},
        {"one-key-frame.ts", ClipCodec::H264, 1000, 0},
        {"late.ts", ClipCodec::H264, 25, 30'000'000},
        {"late.mkv", ClipCodec::H264, 25, 1'480'000},
    };
    for (const Clip& clip : clips) {
        SCOPED_TRACE(clip.Name);
        spec_.Codec = clip.Codec;
        spec_.BFrames = true;
        spec_.StartOffsetUs = clip.StartOffsetUs;
        spec_.FrameCount = 150; // 6 s
        spec_.GopSize = clip.GopSize;
        video_ = folder_.File(clip.Name);
        testsupport::WriteClip(video_, spec_);
        ASSERT_TRUE(LoadVideo(decoder_, video_.string(), state_).Ok());
        EXPECT_EQ(state_.DurationUs, 6'000'000);
        preview_.ShowCurrentFrame();
        for (const double rate : {1.0, 0.25}) {
            SCOPED_TRACE(rate);
            fs::remove_all(Pics());
            const RunReport report = engine_.RUN_BUTTONClick(Settings(rate));
            EXPECT_EQ(report.Outcome, RunOutcome::Finished);
            const auto files = FilesIn(Pics());
            ASSERT_EQ(files.size(), rate == 1.0 ? 6u : 2u);
            for (std::size_t j = 0; j < files.size(); ++j) {
                EXPECT_EQ(FrameIndexInFile(Pics() / files[j]), std::lround(25.0 * static_cast<double>(j) / rate))
                    << files[j];
            }
        }
    }
}

TEST_F(RunEngineTest, OutputFolderRules)
{
    Load("movie", 2);
    Window(0, 1);
    RunSettings settings = Settings(1);
    settings.OutputFolder = out_.string(); // no trailing separator
    EXPECT_EQ(engine_.RUN_BUTTONClick(settings).Outcome, RunOutcome::Finished);
    EXPECT_EQ(host_.OutputFolderText, out_.string() + "/");
    EXPECT_EQ(FilesIn(Pics()), std::vector<std::string>{"movie0.png"}); // a name without extension

    settings.OutputFolder = (out_ / "missing").string();
    EXPECT_EQ(engine_.RUN_BUTTONClick(settings).Outcome, RunOutcome::OutputFolderError);
    EXPECT_EQ(host_.Messages.back(), "Error! current path is disabled!");
    EXPECT_FALSE(fs::exists(out_ / "missing"));

    settings.OutputFolder.clear();
    EXPECT_EQ(engine_.RUN_BUTTONClick(settings).Outcome, RunOutcome::OutputFolderError);
    EXPECT_EQ(host_.Messages.back(), "Please select output folder!");

    // Checks before a run: a rate of zero, below zero or no number at all (a text the front end
    // could not read) is ignored silently.
    const auto messages = host_.Messages.size();
    settings = Settings(0);
    EXPECT_EQ(engine_.RUN_BUTTONClick(settings).Outcome, RunOutcome::NotStarted);
    settings = Settings(-1);
    EXPECT_EQ(engine_.RUN_BUTTONClick(settings).Outcome, RunOutcome::NotStarted);
    settings = Settings(std::nan(""));
    EXPECT_EQ(engine_.RUN_BUTTONClick(settings).Outcome, RunOutcome::NotStarted);
    EXPECT_EQ(host_.Messages.size(), messages);
    EXPECT_EQ(host_.Locks, 3);
}

TEST_F(RunEngineTest, SecondRunAsksBeforeOverwriting)
{
    Load("clip.mp4", 10);
    Window(0, 8);
    const RunSettings settings = Settings(1);
    ASSERT_EQ(engine_.RUN_BUTTONClick(settings).Written, 8);
    const std::string old3 = ReadAll(Pics() / "clip3.png");
    fs::remove(Pics() / "clip4.png");

    // Replace once, Skip number 1, then Replace all: no more questions.
    host_.Answers = {OverwriteAnswer::Replace, OverwriteAnswer::Skip, OverwriteAnswer::ReplaceAll};
    RunReport report = engine_.RUN_BUTTONClick(settings);
    EXPECT_EQ(host_.Questions.size(), 3u);
    EXPECT_EQ(host_.Questions[0], "clip0.png\nalready exist,overwrite currently file?");
    EXPECT_EQ(report.Skipped, 1);
    EXPECT_EQ(report.Written, 7);
    EXPECT_EQ(FrameIndexInFile(Pics() / "clip2.png"), 50); // the skip did not shift the numbers
    EXPECT_EQ(FilesIn(Pics()).size(), 8u);

    // Skip keeps the old file; the next number still gets its own picture.
    host_.Questions.clear();
    host_.Answers = {OverwriteAnswer::Replace, OverwriteAnswer::Replace, OverwriteAnswer::Replace,
                     OverwriteAnswer::Skip, OverwriteAnswer::ReplaceAll};
    fs::remove(Pics() / "clip4.png");
    report = engine_.RUN_BUTTONClick(settings);
    EXPECT_EQ(ReadAll(Pics() / "clip3.png"), old3);
    EXPECT_EQ(FrameIndexInFile(Pics() / "clip4.png"), 100);
    EXPECT_EQ(host_.Questions.size(), 5u); // clip4 did not exist: no question for it
}

TEST_F(RunEngineTest, CancelAtTheQuestionAsksToOpenTheFolderOnlyWhenMoreWereWrittenThanSkipped)
{
    Load("clip.mp4", 10);
    Window(0, 8);
    const RunSettings settings = Settings(1);
    ASSERT_EQ(engine_.RUN_BUTTONClick(settings).Written, 8);

    struct Case {
        int removedBefore; // files 0..removedBefore-1 are removed, so they are written without a question
        int expectedQuestions;
    };
    for (const Case c : {Case{5, 1}, Case{1, 0}}) {
        for (int i = 0; i < c.removedBefore; ++i) {
            fs::remove(Pics() / ("clip" + std::to_string(i) + ".png"));
        }
        host_.CompletionQuestions = 0;
        host_.Answers = {OverwriteAnswer::Cancel};
        const RunReport report = engine_.RUN_BUTTONClick(settings);
        EXPECT_EQ(report.Outcome, RunOutcome::Cancelled);
        EXPECT_EQ(report.Written, c.removedBefore);
        EXPECT_EQ(report.Skipped, 1);
        EXPECT_EQ(host_.CompletionQuestions, c.expectedQuestions) << "cancel at number " << c.removedBefore;
    }
}

TEST_F(RunEngineTest, CancelMidRunLeavesOnlyWholePictures)
{
    Load("clip.mp4", 10);
    Window(0, 10);
    int events = 0;
    host_.OnProcessEvents = [&] {
        if (++events == 12) {
            engine_.cancel_runClick();
        }
    };
    const RunReport report = engine_.RUN_BUTTONClick(Settings(5, imaging::OutputFormat::Bmp));
    EXPECT_EQ(report.Outcome, RunOutcome::Cancelled);
    EXPECT_EQ(host_.CompletionQuestions, 0);
    const auto files = FilesIn(Pics());
    EXPECT_GT(files.size(), 0u);
    EXPECT_LT(files.size(), 50u);
    for (const auto& name : files) {
        EXPECT_EQ(fs::path(name).extension(), ".bmp") << name; // no temporary file is left
        EXPECT_GE(FrameIndexInFile(Pics() / name), 0) << name;
    }
}

TEST_F(RunEngineTest, ADecoderThatRunsDryRepeatsItsLastPicture)
{
    Load("clip.mp4", 1); // frames 0..24
    Window(0, 2);        // the window reaches past the video's end
    const RunReport report = engine_.RUN_BUTTONClick(Settings(10));
    EXPECT_EQ(report.PictureCount, 20);
    const auto files = FilesIn(Pics());
    ASSERT_EQ(files.size(), 20u);
    EXPECT_EQ(FrameIndexInFile(Pics() / files[9]), 23); // 0.9 s: frame 22.5 rounds up to 23
    EXPECT_EQ(FrameIndexInFile(Pics() / files.back()), 24);
}

TEST_F(RunEngineTest, AnimatedGifIsOneFileAndAnExistingOneIsLeftAloneOnSkip)
{
    Load("clip.mp4", 4);
    Window(0, 3);
    RunSettings settings = Settings(5, imaging::OutputFormat::AnimatedGif);
    settings.Picture.Gif = imaging::GifQuality::Web216;
    settings.Picture.AniDelaySeconds = 0.07;
    RunReport report = engine_.RUN_BUTTONClick(settings);
    ASSERT_EQ(FilesIn(Pics()), std::vector<std::string>{"clip.gif"});
    EXPECT_EQ(report.Written, 15);
    EXPECT_EQ(report.AniDelaySeconds, 0.07); // shown again by the window
    QImageReader reader(QString::fromStdString((Pics() / "clip.gif").string()));
    EXPECT_GE(reader.imageCount(), 2);

    const std::string before = ReadAll(Pics() / "clip.gif");
    host_.Answers = {OverwriteAnswer::Skip};
    host_.CompletionQuestions = 0;
    report = engine_.RUN_BUTTONClick(settings);
    EXPECT_EQ(host_.Questions.size(), 1u);
    EXPECT_EQ(host_.CompletionQuestions, 0);
    EXPECT_EQ(ReadAll(Pics() / "clip.gif"), before);

    // Replace asks once for the whole GIF.
    host_.Answers = {OverwriteAnswer::Replace};
    report = engine_.RUN_BUTTONClick(settings);
    EXPECT_EQ(host_.Questions.size(), 2u);
    EXPECT_EQ(report.Written, 15);
}

// A "Best Quality" strip holds 63000 div H frames: a run that asks for more writes the GIF of those
// it kept and says how many of how many, before its completion question.
TEST_F(RunEngineTest, AFullBestQualityStripSaysHowManyFramesItKept)
{
    Load("clip.mp4", 4);
    Window(0, 3);
    RunSettings settings = Settings(5, imaging::OutputFormat::AnimatedGif); // 15 pictures
    settings.Picture.Gif = imaging::GifQuality::BestQuality;
    settings.Size.OriginalSize = false;
    settings.Size.Width = 24;
    settings.Size.Height = 5000; // 63000 div 5000 = 12 frames
    const RunReport report = engine_.RUN_BUTTONClick(settings);
    EXPECT_EQ(report.Outcome, RunOutcome::Finished);
    EXPECT_EQ(report.GifFramesKept, 12);
    EXPECT_EQ(report.Written, 12);
    EXPECT_EQ(host_.Messages,
              std::vector<std::string>{"Kept 12 of 15 frames: an animated GIF of this height holds at most 12."});
    EXPECT_EQ(host_.CompletionQuestions, 1);
    QImageReader reader(QString::fromStdString((Pics() / "clip.gif").string()));
    EXPECT_EQ(reader.imageCount(), 12);

    // A strip with room for every picture says nothing of the kind.
    host_.Messages.clear();
    host_.Answers = {OverwriteAnswer::Replace};
    settings.Size.Height = 4000; // 15 frames fit
    const RunReport fits = engine_.RUN_BUTTONClick(settings);
    EXPECT_EQ(fits.GifFramesKept, 0);
    EXPECT_EQ(fits.Written, 15);
    EXPECT_TRUE(host_.Messages.empty());
}

} // namespace
} // namespace velmora::run
