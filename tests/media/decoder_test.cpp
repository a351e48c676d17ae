// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FfmpegDecoder.h"
#include "media/LibraryCheck.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::media {
namespace {

using imaging::Picture;
using imaging::PixelLayout;
using testsupport::ClipCodec;
using testsupport::ClipRecipe;
using testsupport::FrameIndexOf;
using testsupport::FrameTimeUs;
using testsupport::ScratchFolder;

// One row of the table behind the parameterised tests. A row may stop after Spec: it then asks for
// exact times and passes 0 as the thread count.
struct ClipCase {
    std::string Name; // file name; its extension picks the container
    ClipRecipe Spec;
    std::int64_t TimeToleranceUs = 0; // Matroska stores times in whole milliseconds
    // Goes unchanged to the decoder's constructor. Two rows set it, to 4 and to 1, so that
    // reordered pictures are decoded both with several threads and with one.
    int Threads = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClipCase. Without it a failing case is printed as the raw bytes of the struct.
void PrintTo(const ClipCase& clip, std::ostream* out)
{
    *out << clip.Name;
}

// The rate is num / den frames a second: 30000 / 1001 is about 29.97, and 1 / 2 is one frame every
// two seconds. Recipe fields not set here keep their defaults.
ClipRecipe Spec(int num, int den, int frames, int gop, ClipCodec codec = ClipCodec::Mpeg4, bool bFrames = false)
{
    ClipRecipe spec;
    spec.RateNum = num;
    spec.RateDen = den;
    spec.FrameCount = frames;
    spec.GopSize = gop;
    spec.Codec = codec;
    spec.BFrames = bFrames;
    return spec;
}

// A clip whose first picture lies 1.48 s into the file's clock.
ClipRecipe LateStart(ClipRecipe spec)
{
    spec.StartOffsetUs = 1'480'000;
    return spec;
}

// Each row runs once through every TEST_P of DecoderClips. The name gives both the container and
// the test's name, so the codec must fit the extension and no two rows may yield the same test
// name, which GoogleTest rejects.
std::vector<ClipCase> Clips()
{
    // The Matroska rows allow 1000 us, far less than the 16,683 us between frames at 60000 / 1001,
    // so a neighbouring frame cannot pass for the right one. In "one-key-frame.ts" the key frame
    // distance of 1000 exceeds the 50 frames, so no key frame falls due after the first and seeks
    // to late targets have a long way to decode.
    return {
        {"pal.mp4", Spec(25, 1, 30, 12)},
        {"ntsc.avi", Spec(30000, 1001, 30, 10)},
        {"reordered.mp4", Spec(50, 1, 30, 8, ClipCodec::H264, true), 0, 4},
        {"reordered.mkv", Spec(60000, 1001, 30, 9, ClipCodec::H264, true), 1000},
        {"single-thread.mov", Spec(25, 1, 20, 5, ClipCodec::H264, true), 0, 1},
        {"slow.mp4", Spec(1, 2, 5, 2)},
        // Transport streams keep no index of their key frames, and their pictures start at the
        // muxing delay of the file's clock, or later.
        {"broadcast-h264.ts", Spec(25, 1, 60, 25, ClipCodec::H264, true)},
        {"camcorder-hevc.m2ts", Spec(25, 1, 40, 12, ClipCodec::Hevc, true)},
        {"camcorder-h264.mts", Spec(30000, 1001, 40, 15, ClipCodec::H264, true)},
        {"broadcast-mpeg2.ts", Spec(25, 1, 50, 12, ClipCodec::Mpeg2, true)},
        {"broadcast-mpeg2-no-b.ts", Spec(25, 1, 40, 10, ClipCodec::Mpeg2)},
        {"one-key-frame.ts", Spec(25, 1, 50, 1000, ClipCodec::H264, true)},
        {"late-start.ts", LateStart(Spec(25, 1, 40, 10, ClipCodec::H264, true))},
        {"late-start.mkv", LateStart(Spec(25, 1, 30, 10, ClipCodec::H264, true)), 1000},
        {"late-start.mp4", LateStart(Spec(25, 1, 30, 10, ClipCodec::H264, true))},
    };
}

// GoogleTest builds a new fixture for each test and parameter, so each test writes its own clip
// and does not depend on what another left behind.
class DecoderClips : public ::testing::TestWithParam<ClipCase> {
protected:
    void SetUp() override
    {
        file_ = folder_.File(GetParam().Name).string();
        testsupport::WriteClip(file_, GetParam().Spec);
    }

    // EXPECT_NEAR includes its bound, so a tolerance of 0 demands the exact time. It compares
    // doubles, which hold microsecond counts of this size without loss.
    void ExpectTime(std::int64_t actualUs, int frame) const
    {
        EXPECT_NEAR(actualUs, FrameTimeUs(GetParam().Spec, frame), GetParam().TimeToleranceUs) << "frame " << frame;
    }

    ScratchFolder folder_;
    std::string file_;
};

// The index drawn into each picture is compared with a running counter, which exposes dropped,
// doubled and swapped frames. The time is checked separately, so a right picture with a wrong time
// fails as well.
TEST_P(DecoderClips, DecodesEveryFrameInOrderWithItsTime)
{
    const ClipRecipe& spec = GetParam().Spec;
    FfmpegDecoder decoder(GetParam().Threads);
    ASSERT_TRUE(decoder.LoadFile(file_)) << decoder.LastErrMsg();
    // The video lasts from its first picture to the end of its last, wherever the first lies.
    EXPECT_NEAR(decoder.FileDurationUs(), FrameTimeUs(spec, spec.FrameCount), GetParam().TimeToleranceUs);

    const VideoStreamInfo info = decoder.FirstVideoStreamInfo();
    EXPECT_EQ(info.Width, spec.Width);
    EXPECT_EQ(info.Height, spec.Height);
    // The cast comes before the division because whole numbers would turn 30000 / 1001 into 29.
    // The tolerance of 0.001 still tells 29.97 from 30.
    EXPECT_NEAR(static_cast<double>(info.FrameRate.num) / info.FrameRate.den,
                static_cast<double>(spec.RateNum) / spec.RateDen, 1e-3);
    EXPECT_EQ(decoder.VideoStreamCount(), 1);

    int frame = 0;
    Picture picture;
    while (decoder.Decode()) {
        ASSERT_TRUE(decoder.HasPicture());
        ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
        EXPECT_EQ(FrameIndexOf(picture), frame);
        ExpectTime(decoder.PTS(), frame);
        ++frame;
    }
    // Draining at the end of the stream: the frames still inside the codec's threads come out.
    EXPECT_EQ(frame, spec.FrameCount);

    // Past the end nothing more comes; the last picture stays ready with its time.
    EXPECT_FALSE(decoder.Decode());
    EXPECT_TRUE(decoder.HasPicture());
    ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
    EXPECT_EQ(FrameIndexOf(picture), spec.FrameCount - 1);
    ExpectTime(decoder.PTS(), spec.FrameCount - 1);
}

// From every target (on a frame and between two frames), a seek and forward decoding reach the
// first frame at or after the target, whatever key frame the seek landed on.
TEST_P(DecoderClips, SeekThenDecodeForwardReachesTheFrameAtTheTarget)
{
    const ClipRecipe& spec = GetParam().Spec;
    FfmpegDecoder decoder(GetParam().Threads);
    ASSERT_TRUE(decoder.LoadFile(file_));
    // Half the distance between two frames, 20,000 us at 25 frames a second, puts a target clearly
    // between pictures.
    const std::int64_t halfFrameUs = FrameTimeUs(spec, 1) / 2;

    std::vector<std::int64_t> targets;
    // The frame targets run from last to first, so each seek goes back from where the one before
    // it ended. The targets between frames then run forward, and one decoder serves both
    // directions.
    for (int frame = spec.FrameCount - 1; frame >= 0; --frame) {
        targets.push_back(FrameTimeUs(spec, frame));
    }
    // Stops before the last frame, since a target beyond it has no frame at or after it to reach.
    // With 30 frames at 25 a second the last target is 1,140,000 us, halfway between frames 28 and
    // 29.
    for (int frame = 0; frame + 1 < spec.FrameCount; ++frame) {
        targets.push_back(FrameTimeUs(spec, frame) + halfFrameUs);
    }
    Picture picture;
    for (const std::int64_t target : targets) {
        // Finds the expected frame from the recipe alone. For a target of 60,000 us at 25 frames a
        // second, frames 0 and 40,000 lie before it and 80,000 does not, so frame 2 is wanted. A
        // frame that falls short by no more than the tolerance counts as reached; the decoding
        // loop below must use the same rule or the two would disagree on Matroska files.
        int wanted = 0;
        while (wanted < spec.FrameCount && FrameTimeUs(spec, wanted) + GetParam().TimeToleranceUs < target) {
            ++wanted;
        }
        ASSERT_TRUE(decoder.Seek(target)) << decoder.LastErrMsg();
        // The seek itself brings no new picture, so one must be decoded before the time says
        // anything about where the seek landed.
        bool decoded = decoder.Decode();
        ASSERT_TRUE(decoded) << "target " << target;
        // Landing early only costs extra decoding. Landing late would lose the wanted frame,
        // because the loop below only goes forward.
        EXPECT_LE(decoder.PTS(), target + GetParam().TimeToleranceUs) << "the seek went past the target " << target;
        while (decoded && decoder.PTS() + GetParam().TimeToleranceUs < target) {
            decoded = decoder.Decode();
        }
        ASSERT_TRUE(decoded) << "target " << target;
        // Uses the four-byte layout, while the test above reads its frames in the three-byte one.
        ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgrx32));
        EXPECT_EQ(FrameIndexOf(picture), wanted) << "target " << target;
        ExpectTime(decoder.PTS(), wanted);
    }
}

// The outer param is GoogleTest's record of the case and the inner one is the ClipCase. Test names
// may hold only letters, digits and underscores, so a file name with dots and hyphens cannot serve
// as it is.
INSTANTIATE_TEST_SUITE_P(Clips, DecoderClips, ::testing::ValuesIn(Clips()),
                         [](const auto& param) { return testsupport::TestNameOfFile(param.param.Name); });

// Transport streams joined byte by byte, each piece with its own times: a piece starts back at the
// muxing delay after one that lay there too, or an hour later in the clock (which FFmpeg reads as a
// clock that ran over, 25 hours long), or leaps an hour ahead. The pieces are laid end to end: the
// video is as long as all of them, its pictures' times run on over the joins, and seeks find every
// frame of each piece.
TEST(FfmpegDecoder, JoinedTransportStreamsPlayTheirPiecesEndToEnd)
{
    struct Piece {
        int Frames;
        int GopSize;
        std::int64_t StartOffsetUs;
    };
    struct Join {
        const char* Name;
        bool BFrames;
        std::vector<Piece> Pieces;
    };
    constexpr std::int64_t kHourUs = 3'600'000'000;
    // Each join adds up to 100 frames, for example 30 + 40 + 30, so at 25 frames a second each
    // must last 4 s however far its clocks jump.
    const Join joins[] = {
        {"overlapping.ts", false, {{60, 25, 0}, {40, 10, 0}}},
        {"going-back-an-hour.ts", true, {{60, 25, kHourUs}, {40, 10, 0}}},
        {"back-then-ahead.ts", true, {{30, 12, kHourUs}, {40, 10, 0}, {30, 15, kHourUs}}},
    };
    for (const Join& join : joins) {
        SCOPED_TRACE(join.Name);
        ScratchFolder folder;
        std::vector<ClipRecipe> pieces;
        int frames = 0;
        for (const Piece& piece : join.Pieces) {
            ClipRecipe spec = Spec(25, 1, piece.Frames, piece.GopSize, ClipCodec::H264, join.BFrames);
            spec.StartOffsetUs = piece.StartOffsetUs;
            // Drawn indices run on across the pieces: the second piece of "overlapping.ts" begins
            // at 60. This is set before the count grows, and it lets a picture be recognised by
            // its place in the whole file.
            spec.FirstIndex = frames;
            frames += piece.Frames;
            pieces.push_back(spec);
        }
        // The pieces share one frame rate, so the first can stand for all when times are worked
        // out. The reference stays valid because the vector no longer grows.
        const ClipRecipe& rate = pieces.front();
        const std::string file = folder.File(join.Name).string();
        testsupport::WriteJoinedClips(file, pieces);

        FfmpegDecoder decoder;
        ASSERT_TRUE(decoder.LoadFile(file)) << decoder.LastErrMsg();
        EXPECT_EQ(decoder.FileDurationUs(), FrameTimeUs(rate, frames));

        Picture picture;
        int frame = 0;
        while (decoder.Decode()) {
            ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
            // Stops at the first mismatch, since one lost or extra frame would make every later
            // comparison fail too.
            ASSERT_EQ(FrameIndexOf(picture), frame);
            ASSERT_EQ(decoder.PTS(), FrameTimeUs(rate, frame)) << "frame " << frame;
            ++frame;
        }
        EXPECT_EQ(frame, frames);

        // Starts with jumps to the end, the start and close after it, then takes the first, middle
        // and last frame of each piece. For "overlapping.ts" that gives 99, 0, 3, then 0, 30, 59,
        // then 60, 80, 99, so both sides of the join are hit.
        std::vector<int> wanted = {frames - 1, 0, 3};
        int pieceStart = 0;
        for (const Piece& piece : join.Pieces) {
            wanted.insert(wanted.end(), {pieceStart, pieceStart + piece.Frames / 2, pieceStart + piece.Frames - 1});
            pieceStart += piece.Frames;
        }
        for (const int target : wanted) {
            const std::int64_t targetUs = FrameTimeUs(rate, target);
            ASSERT_TRUE(decoder.Seek(targetUs)) << decoder.LastErrMsg();
            bool decoded = decoder.Decode();
            EXPECT_LE(decoder.PTS(), targetUs) << "the seek went past frame " << target;
            while (decoded && decoder.PTS() < targetUs) {
                decoded = decoder.Decode();
            }
            ASSERT_TRUE(decoded) << "frame " << target;
            ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
            EXPECT_EQ(FrameIndexOf(picture), target);
            EXPECT_EQ(decoder.PTS(), targetUs);
        }
    }
}

TEST(FfmpegDecoder, SeekAfterTheEndStartsOverAndBackwardSeeksWork)
{
    ScratchFolder folder;
    const ClipRecipe spec = Spec(25, 1, 20, 6, ClipCodec::H264, true);
    const std::string file = folder.File("clip.mp4").string();
    testsupport::WriteClip(file, spec);
    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(file));
    // Reads to the end so that the seek meets a drained codec. FFmpeg codecs give nothing more
    // after draining until they are flushed.
    while (decoder.Decode()) {
    }
    ASSERT_TRUE(decoder.Seek(0));
    Picture picture;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(decoder.Decode());
        ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
        EXPECT_EQ(FrameIndexOf(picture), frame);
        EXPECT_EQ(decoder.PTS(), FrameTimeUs(spec, frame));
    }
    // A target before the start and one past the end are no faults.
    EXPECT_TRUE(decoder.Seek(-5'000'000));
    ASSERT_TRUE(decoder.Decode());
    EXPECT_EQ(decoder.PTS(), 0);
    decoder.Seek(60'000'000);
    int frames = 0;
    while (decoder.Decode()) {
        ++frames;
    }
    // Key frames are at most 6 frames apart, so decoding on from the last one gives no more than 6
    // pictures. Starting over from the beginning would give all 20.
    EXPECT_LE(frames, spec.GopSize);
}

TEST(FfmpegDecoder, CopiesThePictureInBothLayoutsAndLeavesTheTargetAloneWithoutOne)
{
    ScratchFolder folder;
    ClipRecipe spec = Spec(25, 1, 4, 4);
    spec.Width = 96;
    spec.Height = 64;
    const std::string file = folder.File("clip.avi").string();
    testsupport::WriteClip(file, spec);
    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(file));

    Picture untouched(2, 2, PixelLayout::Bgr24);
    // A marked byte in a picture of another size than the clip, so that a copy made despite the
    // missing picture would show in the comparison.
    untouched.Bytes()[0] = 77;
    Picture target = untouched;
    EXPECT_FALSE(decoder.HasPicture());
    EXPECT_FALSE(decoder.CopyToBitmap(target, PixelLayout::Bgr24));
    EXPECT_EQ(target, untouched);
    EXPECT_EQ(decoder.PTS(), 0);

    ASSERT_TRUE(decoder.Decode()); // frame 0: every cell black
    ASSERT_TRUE(decoder.Decode()); // frame 1: only the top left cell white
    for (const PixelLayout layout : {PixelLayout::Bgr24, PixelLayout::Bgrx32}) {
        Picture picture;
        ASSERT_TRUE(decoder.CopyToBitmap(picture, layout));
        EXPECT_EQ(picture.Width(), 96);
        EXPECT_EQ(picture.Height(), 64);
        EXPECT_EQ(picture.Layout(), layout);
        // The two points lie one eighth of the width and height in from opposite corners, away
        // from the edges where lossy coding blurs black into white.
        const std::uint8_t* white = picture.Pixel(12, 8);
        const std::uint8_t* black = picture.Pixel(84, 56);
        // Only the three colour bytes are compared; the fourth byte of the Bgrx32 layout is left
        // out. The limits of 235 and 20 leave room for losses in coding and colour conversion.
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_GE(white[channel], 235) << "channel " << channel;
            EXPECT_LE(black[channel], 20) << "channel " << channel;
        }
        EXPECT_EQ(FrameIndexOf(picture), 1);
    }
}

TEST(FfmpegDecoder, AudioOnlyFileOpensWithoutVideo)
{
    ScratchFolder folder;
    const std::string file = folder.File("tone.wav").string();
    testsupport::WriteAudioOnly(file, 2.4);
    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(file)) << decoder.LastErrMsg();
    EXPECT_EQ(decoder.FileDurationUs(), 2'400'000);
    const VideoStreamInfo info = decoder.FirstVideoStreamInfo();
    // Without a video stream the size is -1 and the rate is 0 / 1, so a caller that divides the
    // rate gets 0 and not a division by zero.
    EXPECT_EQ(info.Width, -1);
    EXPECT_EQ(info.Height, -1);
    EXPECT_EQ(info.FrameRate.num, 0);
    EXPECT_EQ(info.FrameRate.den, 1);
    EXPECT_EQ(decoder.VideoStreamCount(), 0);
    EXPECT_FALSE(decoder.Decode());
    EXPECT_FALSE(decoder.Seek(1'000'000));
    Picture picture;
    EXPECT_FALSE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
    EXPECT_FALSE(decoder.LastErrMsg().empty());
}

TEST(FfmpegDecoder, ContainerWithoutDurationReportsMinusOne)
{
    ScratchFolder folder;
    ClipRecipe spec = Spec(25, 1, 10, 5);
    spec.WriteDuration = false;
    const std::string file = folder.File("live.mkv").string();
    testsupport::WriteClip(file, spec);
    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(file));
    // Here -1 means that the length is unknown, not that loading failed: decoding still works, so
    // callers must not take it for an empty file.
    EXPECT_EQ(decoder.FileDurationUs(), -1);
    EXPECT_TRUE(decoder.Decode());
}

// Whatever is not a playable file fails to load, says why, and leaves no earlier file open.
TEST(FfmpegDecoder, BadFilesFailToLoadAndCloseTheEarlierFile)
{
    ScratchFolder folder;
    const std::string good = folder.File("good.mp4").string();
    testsupport::WriteClip(good, Spec(25, 1, 5, 5));
    testsupport::WriteRandomBytes(folder.File("noise.mp4"), 64 * 1024);
    testsupport::WriteTruncatedMp4(folder.File("cut.mp4"));
    // The temporary stream creates the file and closes it at the end of the statement, leaving it
    // with no bytes.
    std::ofstream(folder.File("empty.avi")).flush();
    std::filesystem::create_directory(folder.File("folder.mkv"));

    for (const char* name : {"noise.mp4", "cut.mp4", "empty.avi", "folder.mkv", "missing.mp4"}) {
        SCOPED_TRACE(name);
        FfmpegDecoder decoder;
        // Loading and decoding a good file first gives the decoder a duration, a stream and a
        // picture to lose. On a fresh decoder the checks below could pass without anything having
        // been cleared.
        ASSERT_TRUE(decoder.LoadFile(good));
        ASSERT_TRUE(decoder.Decode());

        EXPECT_FALSE(decoder.LoadFile(folder.File(name).string()));
        EXPECT_FALSE(decoder.LastErrMsg().empty());
        EXPECT_EQ(decoder.FileDurationUs(), -1);
        EXPECT_EQ(decoder.FirstVideoStreamInfo().Width, -1);
        EXPECT_EQ(decoder.VideoStreamCount(), 0);
        EXPECT_FALSE(decoder.HasPicture());
        EXPECT_FALSE(decoder.Decode());
        EXPECT_FALSE(decoder.Seek(0));
    }
}

// A name is only ever a local file, even when it looks like one of FFmpeg's protocols.
TEST(FfmpegDecoder, NamesThatLookLikeProtocolsAreLocalFiles)
{
    ScratchFolder folder;
    const std::filesystem::path clip = folder.File("http:clip.mp4");
    testsupport::WriteClip(clip, Spec(25, 1, 3, 3));
    FfmpegDecoder decoder;
    // FFmpeg's subfile protocol reads a byte range of another file, and the clip named here
    // exists. The load must fail because the whole string is taken as a file name, and no such
    // file exists.
    EXPECT_FALSE(decoder.LoadFile("subfile,,start,0,end,0,,:" + clip.string()));
    EXPECT_FALSE(decoder.LoadFile(""));

    // The name must begin with "http:" to look like a protocol, which a full path would prevent.
    // The test therefore moves into the folder and uses a relative name.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    // The result is kept until the working directory is restored, because a failing ASSERT leaves
    // the function at once and later tests would run in the wrong folder.
    const bool loaded = decoder.LoadFile("http:clip.mp4");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded) << decoder.LastErrMsg();
    EXPECT_TRUE(decoder.Decode());
}

TEST(FfmpegDecoder, LoadingAnotherFileStartsAtItsFirstFrame)
{
    ScratchFolder folder;
    ClipRecipe first = Spec(25, 1, 10, 5);
    // Differs from the first clip in size, rate, codec and container, so that anything kept from
    // the earlier file shows up.
    ClipRecipe second = Spec(30000, 1001, 6, 3, ClipCodec::H264, true);
    second.Width = 64;
    second.Height = 48;
    testsupport::WriteClip(folder.File("first.mp4"), first);
    testsupport::WriteClip(folder.File("second.mkv"), second);
    FfmpegDecoder decoder;
    ASSERT_TRUE(decoder.LoadFile(folder.File("first.mp4").string()));
    // Four frames bring the time to 120,000 us, so the 0 expected after the second load proves a
    // reset.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(decoder.Decode());
    }
    ASSERT_TRUE(decoder.LoadFile(folder.File("second.mkv").string()));
    EXPECT_FALSE(decoder.HasPicture());
    EXPECT_EQ(decoder.PTS(), 0);
    EXPECT_EQ(decoder.FirstVideoStreamInfo().Width, 64);
    ASSERT_TRUE(decoder.Decode());
    Picture picture;
    ASSERT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
    EXPECT_EQ(picture.Width(), 64);
    EXPECT_EQ(FrameIndexOf(picture), 0);
}

TEST(LibraryCheck, RuntimeLibrariesMatchTheBuildAndCanWriteGif)
{
    const LibraryCheckResult result = CheckMediaLibraries();
    EXPECT_TRUE(result.Ok) << result.Problem;
    EXPECT_TRUE(result.Problem.empty());
    // A temporary decoder that has loaded no file must be able to answer this.
    EXPECT_TRUE(FfmpegDecoder().LibrariesLoaded());
}

} // namespace
} // namespace velmora::media
