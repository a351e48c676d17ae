// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FfmpegDecoder.h"
#include "support/ScriptedDecoder.h"
#include "support/TestClips.h"
#include "video/ClockText.h"
#include "video/VideoLoader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <limits>
#include <stdexcept>

namespace velmora {
namespace {

using testsupport::ClipCodec;
using testsupport::ClipRecipe;
using testsupport::ScratchFolder;

// What a successful earlier load left behind; a failed load is compared against it.
VideoState EarlierVideo()
{
    // The values fit together (7 s x 24 = 168 frames, 7'000'000 / 168 cut to 41'666) and none is
    // zero or equal to what the loads below expect, so both a reset field and an untouched one can
    // be told apart.
    VideoState state;
    state.DurationUs = 7'000'000;
    state.FramesPerSecond = 24;
    state.FrameCount = 168;
    state.FrameDurationUs = 41'666;
    state.VideoWidth = 640;
    state.VideoHeight = 360;
    state.VideoAspect = 640.0 / 360.0;
    state.StartPointUs = 1'000'000;
    state.EndPointUs = 5'000'000;
    state.RangeSeconds = 4.0;
    state.OutputPictureCount = 4;
    state.PositionUs = 2'000'000;
    state.CurrentFrame = 48;
    state.PreviewPositionUs = 2'040'000;
    return state;
}

void ExpectSameState(const VideoState& actual, const VideoState& expected)
{
    // Even the two floating-point fields are compared exactly, because a state that was left alone
    // must hold the identical values, not recomputed ones.
    EXPECT_EQ(actual.DurationUs, expected.DurationUs);
    EXPECT_EQ(actual.FramesPerSecond, expected.FramesPerSecond);
    EXPECT_EQ(actual.FrameCount, expected.FrameCount);
    EXPECT_EQ(actual.FrameDurationUs, expected.FrameDurationUs);
    EXPECT_EQ(actual.VideoWidth, expected.VideoWidth);
    EXPECT_EQ(actual.VideoHeight, expected.VideoHeight);
    EXPECT_EQ(actual.VideoAspect, expected.VideoAspect);
    EXPECT_EQ(actual.StartPointUs, expected.StartPointUs);
    EXPECT_EQ(actual.EndPointUs, expected.EndPointUs);
    EXPECT_EQ(actual.RangeSeconds, expected.RangeSeconds);
    EXPECT_EQ(actual.OutputPictureCount, expected.OutputPictureCount);
    EXPECT_EQ(actual.PositionUs, expected.PositionUs);
    EXPECT_EQ(actual.CurrentFrame, expected.CurrentFrame);
    EXPECT_EQ(actual.PreviewPositionUs, expected.PreviewPositionUs);
}

// Name serves twice: it is the file name to write, and the part before the dot becomes the test's
// name. The last four fields are the expected results.
struct ProbeCase {
    std::string Name;
    ClipRecipe Spec;
    std::int64_t DurationUs;
    std::int64_t FramesPerSecond;
    std::int64_t FrameCount;
    std::int64_t FrameDurationUs;
};

// GoogleTest finds this overload through the parameter's namespace and uses it in its messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const ProbeCase& probe, std::ostream* out)
{
    *out << probe.Name;
}

// The rate is num / den frames per second, so Rate(1, 2, 3) makes three frames of two seconds
// each, 6 s in all.
ClipRecipe Rate(int num, int den, int frames, ClipCodec codec = ClipCodec::Mpeg4)
{
    ClipRecipe spec;
    spec.RateNum = num;
    spec.RateDen = den;
    spec.FrameCount = frames;
    spec.GopSize = 10;
    spec.Codec = codec;
    return spec;
}

ClipRecipe ThreeFramesInOneAndAQuarterSeconds()
{
    ClipRecipe spec = Rate(2, 1, 3);
    // Three frames at 2 per second would last 1.5 s; holding the last for 0.25 s instead of 0.5 s
    // gives 0.5 + 0.5 + 0.25 = 1.25 s.
    spec.LastFrameDurationUs = 250'000;
    return spec;
}

class LoadRealClip : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(LoadRealClip, DerivesTheVideoValues)
{
    const ProbeCase& probe = GetParam();
    ScratchFolder folder;
    const std::string file = folder.File(probe.Name).string();
    testsupport::WriteClip(file, probe.Spec);

    media::FfmpegDecoder decoder;
    // Starting from another video's values proves that the load itself resets the window and the
    // positions; a fresh state could hide a missing reset.
    VideoState state = EarlierVideo();
    const LoadResult result = LoadVideo(decoder, file, state);
    ASSERT_TRUE(result.Ok()) << result.Message << " " << decoder.LastErrMsg();
    EXPECT_TRUE(result.Message.empty());

    EXPECT_EQ(state.DurationUs, probe.DurationUs);
    EXPECT_EQ(state.FramesPerSecond, probe.FramesPerSecond);
    // The count is derived from the duration and the whole rate, not from the frames in the file:
    // slow.mp4 holds 3 frames, but 6 s at the substituted rate of 1 gives 6.
    EXPECT_EQ(state.FrameCount, probe.FrameCount);
    // This is the duration divided by the derived count, with the fraction cut: 834'167 / 24 =
    // 34'756.96 becomes 34'756.
    EXPECT_EQ(state.FrameDurationUs, probe.FrameDurationUs);
    EXPECT_EQ(state.VideoWidth, 160);
    EXPECT_EQ(state.VideoHeight, 120);
    EXPECT_DOUBLE_EQ(state.VideoAspect, 160.0 / 120.0);
    // The whole video is the time window; the positions start over.
    EXPECT_EQ(state.StartPointUs, 0);
    EXPECT_EQ(state.EndPointUs, probe.DurationUs);
    EXPECT_DOUBLE_EQ(state.RangeSeconds, static_cast<double>(probe.DurationUs) / 1e6);
    EXPECT_EQ(state.PositionUs, 0);
    EXPECT_EQ(state.CurrentFrame, 0);
    EXPECT_EQ(state.PreviewPositionUs, 0);

    // The first picture is decoded and ready to show.
    ASSERT_TRUE(decoder.HasPicture());
    imaging::Picture picture;
    ASSERT_TRUE(decoder.CopyToBitmap(picture, imaging::PixelLayout::Bgrx32));
    // The index is read back from the pixels, so this proves which frame was decoded,
    // independently of the timestamp checked next.
    EXPECT_EQ(testsupport::FrameIndexOf(picture), 0);
    EXPECT_EQ(decoder.PTS(), 0);
}

// The lambda at the end cuts each name at its dot because GoogleTest allows only letters, digits
// and underscores in test names. What remains must also be unique, so two cases may not differ in
// their extension alone.
INSTANTIATE_TEST_SUITE_P(
    Rates, LoadRealClip,
    ::testing::Values(
        // 25 frames at 30000/1001: 834167 us, 29 whole frames per second -> round(24.19) = 24.
        ProbeCase{"ntsc.avi", Rate(30000, 1001, 25), 834'167, 29, 24, 34'756},
        // 60 frames at 60000/1001: 1.001 s; faster than 30 per second counts as 25.
        ProbeCase{"fast.mp4", Rate(60000, 1001, 60, ClipCodec::H264), 1'001'000, 25, 25, 40'040},
        ProbeCase{"fifty.mkv", Rate(50, 1, 50), 1'000'000, 25, 25, 40'000},
        ProbeCase{"pal.mp4", Rate(25, 1, 50), 2'000'000, 25, 50, 40'000},
        // Half a frame per second truncates to 0, which counts as 1.
        ProbeCase{"slow.mp4", Rate(1, 2, 3), 6'000'000, 1, 6, 1'000'000},
        // 1.25 s at 2 per second: 2.5 frames round to the even 2.
        ProbeCase{"quarter.mp4", ThreeFramesInOneAndAQuarterSeconds(), 1'250'000, 2, 2, 625'000}),
    [](const auto& param) { return param.param.Name.substr(0, param.param.Name.find('.')); });

TEST(LoadVideo, AudioOnlyFileLoadsWithoutPictureSize)
{
    ScratchFolder folder;
    const std::string file = folder.File("tone.wav").string();
    testsupport::WriteAudioOnly(file, 2.4);
    media::FfmpegDecoder decoder;
    VideoState state = EarlierVideo();
    const LoadResult result = LoadVideo(decoder, file, state);
    ASSERT_TRUE(result.Ok()) << result.Message;
    // -1 stands for no picture size and must replace the earlier 640 x 360.
    EXPECT_EQ(state.VideoWidth, -1);
    EXPECT_EQ(state.VideoHeight, -1);
    EXPECT_EQ(state.FramesPerSecond, 1);
    EXPECT_EQ(state.DurationUs, 2'400'000);
    // With the rate at 1, 2.4 s gives 2.4 frames, rounded to 2, and 2'400'000 / 2 is the frame
    // duration below.
    EXPECT_EQ(state.FrameCount, 2);
    EXPECT_EQ(state.FrameDurationUs, 1'200'000);
    // A successful load therefore does not promise a picture; callers have to ask the decoder.
    EXPECT_FALSE(decoder.HasPicture());
}

TEST(LoadVideo, ContainerWithoutDurationIsNotRecognisedAndKeepsWhatWasDerived)
{
    ScratchFolder folder;
    ClipRecipe spec = Rate(25, 1, 10);
    spec.WriteDuration = false;
    const std::string file = folder.File("live.mkv").string();
    testsupport::WriteClip(file, spec);

    media::FfmpegDecoder decoder;
    const VideoState before = EarlierVideo();
    VideoState state = before;
    const LoadResult result = LoadVideo(decoder, file, state);
    // The file did open, so the stage differs from that of an unreadable file although the user
    // sees the same message. Unlike a failed open, this failure leaves the state partly
    // overwritten.
    EXPECT_EQ(result.Stage, LoadStage::ProbeFailed);
    EXPECT_EQ(result.Message, "Fail to recognize the video format!");
    // Assigned before the frame count turned out 0.
    EXPECT_EQ(state.PositionUs, 0);
    EXPECT_EQ(state.StartPointUs, 0);
    EXPECT_EQ(state.DurationUs, -1);
    // The end point is taken from the duration, so it carries the unknown value -1 as well.
    EXPECT_EQ(state.EndPointUs, -1);
    EXPECT_EQ(state.VideoWidth, 160);
    EXPECT_EQ(state.FramesPerSecond, 25);
    // -1 us at 25 per second is a tiny fraction of a frame and rounds to 0. Dividing the duration
    // by that count is impossible, which is why the load ends here.
    EXPECT_EQ(state.FrameCount, 0);
    EXPECT_FALSE(state.HasVideo());
    // Never reached.
    EXPECT_EQ(state.FrameDurationUs, before.FrameDurationUs);
    EXPECT_EQ(state.PreviewPositionUs, before.PreviewPositionUs);
    EXPECT_EQ(state.RangeSeconds, before.RangeSeconds);
}

TEST(LoadVideo, UnreadableFilesAreNotRecognisedAndChangeNothing)
{
    ScratchFolder folder;
    testsupport::WriteRandomBytes(folder.File("noise.avi"), 256 * 1024);
    testsupport::WriteTruncatedMp4(folder.File("cut.mp4"));
    ClipRecipe good = Rate(25, 1, 5);
    testsupport::WriteClip(folder.File("good.mp4"), good);
    // Nobody ever writes to the FIFO: reading it would wait for ever.
    ASSERT_EQ(::mkfifo(folder.File("pipe.mp4").c_str(), 0600), 0);

    // The last three names exist but are not regular files: a FIFO, a device that never reaches an
    // end, and a folder. Each has to be refused without waiting for its data.
    for (const std::string& name : {folder.File("noise.avi").string(), folder.File("cut.mp4").string(),
                                   folder.File("does-not-exist.mkv").string(), folder.File("pipe.mp4").string(),
                                   std::string("/dev/zero"), folder.Path().string()}) {
        SCOPED_TRACE(name);
        media::FfmpegDecoder decoder;
        VideoState state;
        // Each round first loads a good clip, so that there are values to preserve and a picture
        // to lose.
        ASSERT_TRUE(LoadVideo(decoder, folder.File("good.mp4").string(), state).Ok());
        const VideoState before = state;

        const LoadResult result = LoadVideo(decoder, name, state);
        EXPECT_EQ(result.Stage, LoadStage::OpenFailed);
        EXPECT_EQ(result.Message, "Fail to recognize the video format!");
        // After a failed open the state still describes the earlier video while the decoder no
        // longer holds it, so the state alone does not tell whether pictures can be decoded.
        ExpectSameState(state, before);
        // The earlier file is closed: the preview finds no picture to copy.
        EXPECT_FALSE(decoder.HasPicture());
        EXPECT_FALSE(decoder.Decode());
    }
}


using testsupport::ScriptedDecoder;

TEST(LoadVideo, MissingLibrariesStopBeforeTheFileIsOpened)
{
    ScriptedDecoder decoder;
    decoder.Libraries = false;
    const VideoState before = EarlierVideo();
    VideoState state = before;
    // The path need not exist, as the scripted decoder stands in for real file access.
    const LoadResult result = LoadVideo(decoder, "/any/video.mp4", state);
    EXPECT_EQ(result.Stage, LoadStage::LibrariesMissing);
    EXPECT_EQ(result.Message, "Launch error, please reinstall.");
    // No load call at all proves that the library check comes first, not merely that its error
    // wins.
    EXPECT_EQ(decoder.LoadCalls, 0);
    ExpectSameState(state, before);
}

TEST(LoadVideo, ZeroDenominatorZeroHeightOrNegativeRateIsAProbeFault)
{
    // A negative rate comes from a header such as FLV metadata that says -1.
    for (const media::VideoStreamInfo info : {media::VideoStreamInfo{320, 240, {25, 0}}, media::VideoStreamInfo{320, 0, {25, 1}},
                                              media::VideoStreamInfo{320, 240, {-1, 1}}, media::VideoStreamInfo{320, 240, {25, -1}}}) {
        ScriptedDecoder decoder;
        // The braces hold width, height and the rate as numerator and denominator; each entry
        // spoils one of these.
        decoder.Info = info;
        const VideoState before = EarlierVideo();
        VideoState state = before;
        const LoadResult result = LoadVideo(decoder, "/any/video.mp4", state);
        // A bad rate comes back as a result here, whereas WholeFramesPerSecond called directly
        // throws.
        EXPECT_EQ(result.Stage, LoadStage::ProbeFailed);
        EXPECT_EQ(result.Message, "Fail to recognize the video format!");
        // Duration and width are stored before the fault is met, so they already belong to the new
        // file, while the count and frame duration below still belong to the earlier one.
        EXPECT_EQ(state.DurationUs, 3'000'000);
        EXPECT_EQ(state.VideoWidth, 320);
        EXPECT_EQ(state.FrameCount, before.FrameCount);
        EXPECT_EQ(state.FrameDurationUs, before.FrameDurationUs);
    }
}

TEST(WholeFramesPerSecond, TruncatesThenMapsZeroToOneAndFastRatesTo25)
{
    struct Case {
        int Num, Den;
        std::int64_t Expected;
    };
    // 30 is kept and 31 becomes 25, so the limit lies above 30. In -30 / -1 the signs cancel,
    // which makes it a valid rate of 30.
    for (const Case c : {Case{30000, 1001, 29}, Case{30, 1, 30}, Case{31, 1, 25}, Case{60000, 1001, 25},
                         Case{50, 1, 25}, Case{24000, 1001, 23}, Case{1, 2, 1}, Case{0, 1, 1}, Case{-30, -1, 30}}) {
        EXPECT_EQ(WholeFramesPerSecond(c.Num, c.Den), c.Expected) << c.Num << "/" << c.Den;
    }
    EXPECT_THROW(WholeFramesPerSecond(25, 0), std::domain_error);
    // This quotient is one more than the largest int, and such an overflow is undefined in C++, so
    // it is refused like a zero denominator.
    EXPECT_THROW(WholeFramesPerSecond(std::numeric_limits<int>::min(), -1), std::domain_error);
    // A negative rate would give a negative frame count.
    EXPECT_THROW(WholeFramesPerSecond(-1, 1), std::domain_error);
    // -1 / 2 truncates to 0, which would then pass as 1; the sign has to be judged before the
    // fraction is cut.
    EXPECT_THROW(WholeFramesPerSecond(-1, 2), std::domain_error);
    EXPECT_THROW(WholeFramesPerSecond(25, -1), std::domain_error);
}

TEST(OriginalInfoText, SummarisesDurationSizeAndRate)
{
    VideoState state;
    state.DurationUs = 3'723'600'000; // 1 h 2 min 3.6 s
    state.VideoWidth = 1920;
    state.VideoHeight = 1080;
    state.FramesPerSecond = 29;
    EXPECT_EQ(OriginalInfoText(state).substr(0, 15), "Original Info: ");
    // OriginalInfoText takes no separator, so the expected text is built from the current locale
    // and holds on any machine.
    const char separator = LocaleTimeSeparator();
    // The 3.6 s show as 03 because the milliseconds are dropped, not rounded up. The std::string
    // is needed, since adding a char to a literal would move a pointer.
    const std::string clock = std::string("01") + separator + "02" + separator + "03";
    EXPECT_EQ(OriginalInfoText(state), "Original Info: " + clock + " / 1920 x 1080 / 29 FPS");
}

} // namespace
} // namespace velmora
