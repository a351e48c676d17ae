// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/gif_readback.h"
#include "media/FfmpegEncoder.h"
#include "run/GifTaskRequest.h"
#include "run/PictureRate.h"
#include "run_engine_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace velmora::run {
namespace {

using testsupport::FrameIndexOf;
using testsupport::GifFile;

// Compares the two parts separately, so equal values in different terms do not match: 10/4 is not
// 5/2. The expectations that use it therefore also pin that a rate arrives in lowest terms.
bool SameRate(const media::Rational& a, const media::Rational& b) { return a.num == b.num && a.den == b.den; }

TEST(PictureRateTest, WritesANumberOutAsAPlainDecimalForTheEncoder)
{
    // Plain decimals, never an exponent: the normalisation of a typed rate would make "5e-05"
    // into "5.05".
    const std::vector<std::pair<double, std::string>> decimals = {
        {0.1 + 0.2, "0.3"},   {12.0, "12"},           {0.000001, "0.000001"}, {0.00005, "0.00005"},
        {0.0, "0"},           {1234567.25, "1234567.25"}, {1e20, "100000000000000000000"}, {-2.5, "-2.5"},
    };
    // The double nearest to 0.1 + 0.2 is 0.30000000000000004, so "0.3" can only come from a text
    // that rounds off the last digits, while 1e20 still has to be written out in full.
    for (const auto& [value, text] : decimals) {
        EXPECT_EQ(DecimalText(value), text) << value;
    }

    // PerSecond is compared exactly, as the number passed in must come back untouched; Encoder is
    // what the same rate becomes as a fraction.
    struct Case {
        PictureRate Rate;
        double PerSecond;
        media::Rational Encoder;
    };
    // 0.00005 is 5/100000, which reduces to 1/20000. In typed text a comma counts as the decimal
    // point, and a second point is dropped: "1.2.3" is taken as 1.23, hence 123/100, although the
    // number beside it stays 1.2.
    const std::vector<Case> cases = {
        {PictureRate(2.5), 2.5, {5, 2}},
        {PictureRate(0.00005), 0.00005, {1, 20000}},
        // Typed: the number is the front end's reading, the encoder reads the text.
        {PictureRate::Typed("2,5", 2.5), 2.5, {5, 2}},
        {PictureRate::Typed("1.2.3", 1.2), 1.2, {123, 100}},
        {PictureRate::Typed("", 3.0), 3.0, {3, 1}}, // nothing typed: the number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Rate.PerSecond(), c.PerSecond);
        const media::Rational rate = c.Rate.EncoderRate();
        EXPECT_TRUE(SameRate(rate, c.Encoder)) << c.PerSecond << ": " << rate.num << "/" << rate.den;
    }
    // A rate of zero ends in an exception and never in a fraction. The expression covers both the
    // construction and the conversion, so the test does not tell which of the two throws.
    EXPECT_THROW(PictureRate::Typed("0", 0.0).EncoderRate(), std::invalid_argument);
}

TEST(GifTaskRequestTest, CarriesTheWindowTheRateAndTheSizeAsValues)
{
    imaging::SizeOptions size;
    // The last two arguments are the start and the end in microseconds, while the request holds a
    // start and a duration. With a start of 0 the two look the same; the second window below tells
    // them apart.
    const media::GifTaskRequest whole = GifTaskRequestFor(PictureRate(5), size, 0, 12'500'000);
    EXPECT_EQ(whole.StartUs, 0);
    EXPECT_EQ(whole.DurationUs, 12'500'000);
    ASSERT_TRUE(whole.FrameRate);
    EXPECT_TRUE(SameRate(*whole.FrameRate, {5, 1}));
    EXPECT_FALSE(whole.Size) << "the original size gives none";

    size.OriginalSize = false;
    size.Width = 320;
    size.Height = 240;
    // 13,500,000 - 1,000,001 = 12,499,999. The odd microsecond would be lost if the window went
    // through milliseconds or a coarse floating-point text on its way.
    const media::GifTaskRequest window = GifTaskRequestFor(PictureRate::Typed("2,5", 2.5), size, 1'000'001, 13'500'000);
    EXPECT_EQ(window.StartUs, 1'000'001);
    EXPECT_EQ(window.DurationUs, 12'499'999) << "to the microsecond";
    ASSERT_TRUE(window.FrameRate);
    EXPECT_TRUE(SameRate(*window.FrameRate, {5, 2}));
    ASSERT_TRUE(window.Size);
    EXPECT_EQ(window.Size->Width, 320);
    EXPECT_EQ(window.Size->Height, 240);

    // The height is still 240 and the original size is still off, so the zero width alone has to
    // be refused.
    size.Width = 0;
    EXPECT_THROW(GifTaskRequestFor(PictureRate(5), size, 0, 1'000'000), std::invalid_argument);

    // The source's extension stays in the name and ".gif" is added behind it, so clip.avi and
    // clip.mp4 give two different files in the same folder.
    EXPECT_EQ(EncoderOutputName("/out/", "/v/clip.avi"), "/out/OutputPics/clip.avi.gif");
    EXPECT_EQ(EncoderOutputName("/out/", "/v/movie"), "/out/OutputPics/movie.gif");
}

TEST(EncoderHookTest, AppliesTheFrameVariantOfTheEffectInPlace)
{
    // The colour bytes are in memory order: blue, green, red. The fourth byte of each pixel gets
    // 77, a marker that shows whether an effect writes beyond the colours.
    imaging::Picture frame(3, 2, imaging::PixelLayout::Bgrx32);
    const std::uint8_t samples[6][3] = {{50, 100, 200}, {0, 0, 0}, {255, 255, 255}, {10, 200, 30}, {128, 128, 128}, {90, 20, 240}};
    // i % 3 is the column and i / 3 the row, so sample 4 lands at x 1, y 1.
    for (int i = 0; i < 6; ++i) {
        std::copy(samples[i], samples[i] + 3, frame.Pixel(i % 3, i / 3));
        frame.Pixel(i % 3, i / 3)[3] = 77;
    }

    // Each effect gets its own copy of the frame. The result is read from that copy, since the
    // hook changes the picture it is handed and returns nothing.
    imaging::Picture grey = frame;
    media::VideoHookInfo greyInfo{0, grey};
    RunEngine::FFEncoderVideoInputHook(PictureEffect::GrayScale, greyInfo);
    // The plain mean is 350 / 3 = 116.67, yet 115 is expected, so a grey that averages first and
    // rounds afterwards fails here.
    EXPECT_EQ(grey.Pixel(0, 0)[0], 115); // (200, 100, 50) in the equal-thirds grey of the frames
    EXPECT_TRUE(greyInfo.Update);

    imaging::Picture blackWhite = frame;
    media::VideoHookInfo info{0, blackWhite};
    RunEngine::FFEncoderVideoInputHook(PictureEffect::BlackWhite, info);
    // The picture must keep its four-byte layout and its width, as the loop below reads four bytes
    // at each position. The assertions stop the test before it reads a picture of another shape.
    ASSERT_EQ(blackWhite.Layout(), imaging::PixelLayout::Bgrx32);
    ASSERT_EQ(blackWhite.Width(), 3);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t* p = blackWhite.Pixel(x, y);
            // Checks that each pixel is pure black or pure white, not which of the two, so the
            // threshold is not pinned here.
            EXPECT_TRUE((p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 255 && p[1] == 255 && p[2] == 255))
                << x << "," << y;
            EXPECT_EQ(p[3], 77);
        }
    }
}

// Adds to the engine fixture what a GIF written by the encoder needs. An animated GIF can also
// come from the picture loop, and several tests run both and compare the results.
class EncoderPathTest : public RunEngineTest {
protected:
    // The format alone does not select the encoder: with AnimatedGif and the fixture's own quality
    // the run goes through the picture loop. Setting Windows256 is what sends it to the encoder.
    RunSettings GifSettings(double picturesPerSecond, PictureEffect effect = PictureEffect::None)
    {
        RunSettings settings = Settings(picturesPerSecond, imaging::OutputFormat::AnimatedGif);
        settings.Picture.Gif = imaging::GifQuality::Windows256;
        settings.Effect = effect;
        return settings;
    }

    // The encoder's file is clip.mp4.gif, whereas the picture loop writes clip.gif, so both can
    // lie in the folder at once.
    fs::path Gif() const { return Pics() / (video_.filename().string() + ".gif"); }
    GifFile ReadGifFile(const fs::path& file) const { return testsupport::ReadGif(testsupport::ReadBytes(file)); }
};

TEST_F(EncoderPathTest, WritesTheWindowAsOneGifAndAsksTheCompletionQuestion)
{
    Load("clip.mp4", 2);
    // 1.2 s at 5 pictures per second gives the 6 frames expected below.
    Window(0.4, 1.6);
    host_.CompletionAnswer = true;
    RunSettings settings = GifSettings(5);
    settings.Size.OriginalSize = false;
    settings.Size.Width = 80;
    settings.Size.Height = 60;
    const RunReport report = engine_.RUN_BUTTONClick(settings);

    EXPECT_EQ(report.Outcome, RunOutcome::Finished);
    EXPECT_EQ(FilesIn(Pics()), std::vector<std::string>{"clip.mp4.gif"});
    EXPECT_EQ(report.PictureCount, 6);
    EXPECT_EQ(report.Written, 6); // the GIF's frames
    const GifFile gif = ReadGifFile(Gif());
    EXPECT_EQ(gif.Width, 80);
    EXPECT_EQ(gif.Height, 60);
    ASSERT_EQ(gif.Frames.size(), 6U);
    // GIF delays count hundredths of a second, so 6 frames of 20 each make 120, the 1.2 s of the
    // window.
    int delay = 0;
    for (const auto& frame : gif.Frames) {
        delay += frame.Delay;
    }
    EXPECT_EQ(delay, 120);
    // The clip has 25 frames per second, so 0.4 s is frame 10. The slack of 3 allows for reading
    // the number back from a picture shrunk to 80x60.
    EXPECT_NEAR(FrameIndexOf(testsupport::ShownPicture(gif, 0)), 10, 3);

    EXPECT_EQ(host_.CompletionQuestions, 1);
    // The GIF is opened because the host answered yes to the completion question.
    EXPECT_EQ(host_.Opened, std::vector<std::string>{Gif().string()});
    ASSERT_FALSE(host_.Progress.empty());
    EXPECT_EQ(host_.Progress.back().Stage, ProgressStage::Encoding);
    EXPECT_EQ(StripOf(host_.Progress.back(), 869).Width, 869);
    EXPECT_FALSE(engine_.EncoderRunning());
    EXPECT_FALSE(engine_.Converting());

    // A second run clears the finished task of the first and writes the GIF again.
    Window(0.0, 1.0);
    EXPECT_EQ(engine_.RUN_BUTTONClick(GifSettings(5)).Outcome, RunOutcome::Finished);
    EXPECT_EQ(ReadGifFile(Gif()).Frames.size(), 5U);
    // These settings ask for no size, so the width is the source's 160; the 80 of the first run
    // must not carry over.
    EXPECT_EQ(ReadGifFile(Gif()).Width, 160);
}

TEST_F(EncoderPathTest, InvertedFramesReachTheGifNegated)
{
    Load("clip.mp4", 1);
    Window(0.0, 1.0);
    ASSERT_EQ(engine_.RUN_BUTTONClick(GifSettings(5)).Outcome, RunOutcome::Finished);
    // Both runs write to the same path, so the plain GIF has to be read before the second run
    // replaces it.
    const GifFile plain = ReadGifFile(Gif());
    ASSERT_EQ(engine_.RUN_BUTTONClick(GifSettings(5, PictureEffect::Invert)).Outcome, RunOutcome::Finished);
    const GifFile negated = ReadGifFile(Gif());

    ASSERT_EQ(plain.Frames.size(), negated.Frames.size());
    for (std::size_t n = 0; n < plain.Frames.size(); ++n) {
        imaging::Picture expected = testsupport::ShownPicture(plain, n);
        for (auto& byte : expected.Bytes()) {
            byte = static_cast<std::uint8_t>(255 - byte);
        }
        // A GIF frame holds at most 256 colours, so the two files cannot be expected to match byte
        // for byte after negation; the mean difference is bounded instead.
        EXPECT_LT(testsupport::MeanAbsoluteDifference(expected, testsupport::ShownPicture(negated, n)), 20.0) << n;
    }
}

TEST_F(EncoderPathTest, CancelStopsTheWorkerAndStillAsksTheQuestion)
{
    Load("clip.mp4", 4);
    Window(0.0, 4.0);
    // RUN_BUTTONClick returns only when the run is over, so the cancel has to come from a callback
    // made during it. Waiting for EncoderRunning makes it hit the worker and not the set-up before
    // it.
    host_.OnProcessEvents = [this] {
        if (engine_.EncoderRunning()) {
            engine_.cancel_runClick();
        }
    };
    const RunReport report = engine_.RUN_BUTTONClick(GifSettings(10, PictureEffect::Blur));

    EXPECT_EQ(report.Outcome, RunOutcome::Cancelled);
    EXPECT_EQ(host_.CompletionQuestions, 1);
    EXPECT_FALSE(engine_.EncoderRunning());
    EXPECT_FALSE(fs::exists(Gif())); // nothing partial under the GIF's name
    EXPECT_EQ(FilesIn(Pics()), std::vector<std::string>{});
}

TEST_F(EncoderPathTest, ARefusedSetUpIsReportedOnceAndEndsTheRun)
{
    Load("clip.mp4", 1);
    Window(0.0, 1.0);
    struct Case {
        double Rate;
        int Width, Height; // both 0: the original size
        std::string Named;         // what the refusal says
        std::string TypedSize;     // the size as typed, when a text was no whole number
    };
    const std::vector<Case> cases = {
        {5, 0, 240, "option -s: \"0x240\" is not a frame size"},
        // The encoder is given the size as it was typed, not the 1 pictures take for "12.5".
        {5, 1, 240, "option -s: \"12.5x240\" is not a frame size", "12.5x240"},
        // Faster than a GIF's hundredths of a second can show.
        {1000, 0, 0, "option -r: a GIF shows at most 100 frames per second"},
        // Larger than the GIF encoder takes.
        {5, 16384, 16384, "option -s: \"16384x16384\" is larger than the GIF encoder takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Named);
        RunSettings settings = GifSettings(c.Rate);
        // Only 0 by 0 stands for the original size. The 0x240 case must keep its size in force, or
        // there would be nothing to refuse.
        settings.Size.OriginalSize = c.Width == 0 && c.Height == 0;
        settings.Size.Width = c.Width;
        settings.Size.Height = c.Height;
        settings.Size.TypedSize = c.TypedSize;
        // A front end can tell before the run, in the same words.
        const std::string refusal = EncoderPathRefusal(settings, state_);
        EXPECT_NE(refusal.find(c.Named), std::string::npos) << refusal;

        // Only the messages are cleared for each case, so that the count of one belongs to this
        // run. Tips and completion questions add up over the cases and must stay at none
        // throughout.
        host_.Messages.clear();
        const RunReport report = engine_.RUN_BUTTONClick(settings);
        EXPECT_EQ(report.Outcome, RunOutcome::Failed);
        ASSERT_EQ(host_.Messages.size(), 1U);
        // The run reports the very text the check gave beforehand, behind a fixed prefix, so the
        // two must not drift apart.
        EXPECT_EQ(host_.Messages.back(), "Cannot do convert, Error: " + refusal);
        EXPECT_TRUE(host_.Tips.empty());
        EXPECT_EQ(host_.CompletionQuestions, 0);
        EXPECT_EQ(FilesIn(Pics()), std::vector<std::string>{});
        EXPECT_FALSE(engine_.EncoderRunning());
        EXPECT_FALSE(engine_.Converting());
    }
    // 100 per second is the limit itself, a delay of one hundredth, and is still accepted.
    EXPECT_EQ(EncoderPathRefusal(GifSettings(100), state_), "");
    EXPECT_EQ(EncoderPathRefusal(Settings(1000, imaging::OutputFormat::AnimatedGif), state_), ""); // Best Quality
}

// The clip's frames a run's pictures show, in the order of its files or of the GIF's frames.
std::vector<int> ShownFrames(const fs::path& pics)
{
    // Gives one number for each still and one for each GIF frame, so runs of either kind can be
    // compared with the same list. It reads the whole folder, so the caller has to empty it before
    // the run.
    std::vector<int> frames;
    for (const std::string& name : FilesIn(pics)) {
        const fs::path file = pics / name;
        if (file.extension() != ".gif") {
            frames.push_back(FrameIndexInFile(file));
            continue;
        }
        const GifFile gif = testsupport::ReadGif(testsupport::ReadBytes(file));
        for (std::size_t n = 0; n < gif.Frames.size(); ++n) {
            frames.push_back(FrameIndexOf(testsupport::ShownPicture(gif, n)));
        }
    }
    return frames;
}

TEST_F(EncoderPathTest, BeginsAtTheFramesThePictureLoopTakes)
{
    Load("clip.mp4", 12);
    struct Case {
        double Start, End;
        std::vector<int> Frames;
    };
    // At 25 frames per second, 10.0 s is frame 250, and 5 pictures per second step 5 frames. With
    // a start of 0.000001 s, frame 0 already lies before the window, so the first picture is frame
    // 1 at 0.04 s; the next time, 0.200001 s, gives frame 6.
    const std::vector<Case> cases = {
        {10.0, 11.0, {250, 255, 260, 265, 270}},
        // A start marker dragged to the left end of the bar.
        {0.000001, 1.0, {1, 6, 11, 16, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Start));
        Window(c.Start, c.End);
        RunSettings still = Settings(5);
        RunSettings best = Settings(5, imaging::OutputFormat::AnimatedGif);
        // The same window goes through stills, the picture loop's GIF and the encoder's GIF, and
        // all three must show the same frames.
        for (const RunSettings& settings : {still, best, GifSettings(5)}) {
            fs::remove_all(Pics());
            const RunReport report = engine_.RUN_BUTTONClick(settings);
            ASSERT_EQ(report.Outcome, RunOutcome::Finished) << report.FailureText;
            EXPECT_EQ(report.Written, 5);
            EXPECT_EQ(ShownFrames(Pics()), c.Frames) << static_cast<int>(settings.Picture.Gif);
        }
    }
}

TEST_F(EncoderPathTest, AWindowWithoutPicturesWritesNothingOnEveryPath)
{
    Load("clip.mp4", 2);
    // 0.4 pictures in the window at 1 per second round to none; 50 us hold none at 5 per second.
    for (const auto& [start, end, rate] : {std::tuple{1.0, 1.4, 1.0}, std::tuple{1.0, 1.00005, 5.0}}) {
        Window(start, end);
        for (const RunSettings& settings : {Settings(rate), Settings(rate, imaging::OutputFormat::AnimatedGif),
                                            GifSettings(rate)}) {
            SCOPED_TRACE(std::to_string(end) + " " + std::to_string(settings.Picture.FormatIndex) + " " +
                         std::to_string(static_cast<int>(settings.Picture.Gif)));
            const RunReport report = engine_.RUN_BUTTONClick(settings);
            // An empty window counts as a finished run, not a failed one, and leaves no file
            // behind, not even a GIF without frames.
            EXPECT_EQ(report.Outcome, RunOutcome::Finished) << report.FailureText;
            EXPECT_EQ(report.PictureCount, 0);
            EXPECT_EQ(report.Written, 0);
            EXPECT_FALSE(report.HasProblems());
            EXPECT_EQ(FilesIn(Pics()), std::vector<std::string>{});
        }
    }
    // Checked after the loops, so these hold for all six runs together.
    EXPECT_EQ(host_.CompletionQuestions, 0);
    EXPECT_TRUE(host_.Messages.empty());
    EXPECT_TRUE(host_.Tips.empty());
    EXPECT_FALSE(engine_.Converting());
}

TEST_F(EncoderPathTest, ATurnedVideoIsWrittenUprightAsOnThePictureLoop)
{
    // Has to be set before Load for the clip to carry the turn.
    spec_.DisplayTurnDegrees = 90.0;
    Load("clip.mp4", 1);
    Window(0.0, 1.0);
    // The clip's 160x120 becomes 120x160 after a quarter turn; the state already holds the upright
    // size.
    ASSERT_EQ(state_.VideoWidth, 120);
    ASSERT_EQ(state_.VideoHeight, 160);
    // The picture loop's GIF, without an effect, is the reference. The encoder's run inverts, so
    // its frames are changed on the way, and the reference is negated below before the two are
    // compared.
    ASSERT_EQ(engine_.RUN_BUTTONClick(Settings(5, imaging::OutputFormat::AnimatedGif)).Outcome, RunOutcome::Finished);
    const GifFile best = ReadGifFile(Pics() / "clip.gif");
    ASSERT_EQ(engine_.RUN_BUTTONClick(GifSettings(5, PictureEffect::Invert)).Outcome, RunOutcome::Finished);
    const GifFile encoded = ReadGifFile(Gif());

    EXPECT_EQ(encoded.Width, 120);
    EXPECT_EQ(encoded.Height, 160);
    ASSERT_EQ(encoded.Frames.size(), best.Frames.size());
    for (std::size_t n = 0; n < best.Frames.size(); ++n) {
        imaging::Picture expected = testsupport::ShownPicture(best, n);
        for (auto& byte : expected.Bytes()) {
            byte = static_cast<std::uint8_t>(255 - byte);
        }
        EXPECT_LT(testsupport::MeanAbsoluteDifference(expected, testsupport::ShownPicture(encoded, n)), 10.0) << n;
    }
}

} // namespace
} // namespace velmora::run
