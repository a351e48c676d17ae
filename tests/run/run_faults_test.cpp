// SPDX-License-Identifier: GPL-3.0-or-later
// What a run does when the disk, the folder or the video lets it down: a full disk, a failed
// sync, close or rename at any call of any writer, and OutputPics removed or made read-only while
// the run goes on leave only whole pictures and say why; links are never written through, a header
// that claims more than the file holds does not make pictures without end, a video without
// pictures never gets another video's picture, and a "Best Quality" finish can be cancelled.

#include "run_engine_fixture.h"
#include "support/FfmpegProgram.h"
#include "support/FileFaults.h"

#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace velmora::run {
namespace {

using imaging::OutputFormat;

// The picture a file holds, read by FFmpeg's image decoders (they read every format we write).
std::optional<imaging::Picture> DecodedFile(const fs::path& file)
{
    media::FfmpegDecoder decoder(1);
    imaging::Picture picture;
    if (!decoder.LoadFile(file.string()) || !decoder.Decode() ||
        !decoder.CopyToBitmap(picture, imaging::PixelLayout::Bgr24)) {
        return std::nullopt;
    }
    return picture;
}

void PatchBytes(const fs::path& file, const std::function<void(std::string&)>& patch)
{
    std::string bytes = ReadAll(file);
    patch(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void PutLittle32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
}

void PutBig32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>((value >> (8 * (3 - i))) & 0xFFU);
    }
}

std::size_t Find(const std::string& bytes, const char* tag)
{
    const std::size_t at = bytes.find(tag);
    if (at == std::string::npos) {
        throw std::runtime_error(std::string("no ") + tag + " in the clip");
    }
    return at;
}

class RunFaultsTest : public RunEngineTest {
protected:
    // Every picture in OutputPics is whole: it decodes at the video's size. Nothing else is there.
    void ExpectOnlyWholePictures(const fs::path& pictures, int expectedCount)
    {
        const auto names = FilesIn(pictures);
        EXPECT_EQ(static_cast<int>(names.size()), expectedCount);
        for (const std::string& name : names) {
            const auto picture = DecodedFile(pictures / name);
            ASSERT_TRUE(picture.has_value()) << name << " is not a whole picture";
            EXPECT_EQ(picture->Width(), spec_.Width) << name;
        }
    }

    // A 4-second clip whose bytes `patch` changes, loaded.
    void LoadPatchedClip(const char* name, const std::function<void(std::string&)>& patch)
    {
        spec_.FrameCount = 100; // 4 s
        video_ = folder_.File(name);
        testsupport::WriteClip(video_, spec_);
        PatchBytes(video_, patch);
        ASSERT_TRUE(LoadVideo(decoder_, video_.string(), state_).Ok());
    }
};

TEST_F(RunFaultsTest, AFullDiskLeavesOnlyWholePicturesAndSaysWhy)
{
    Load("clip.mp4", 4);
    testsupport::SmallDisk disk(folder_.Path(), 12);
    testsupport::FaultyFileCalls injected;
    const bool realDisk = disk.Mounted(); // else the same disk is played by the file calls
    for (const OutputFormat format : {OutputFormat::Jpeg, OutputFormat::Bmp, OutputFormat::StillGif, OutputFormat::Tga,
                                      OutputFormat::Tiff, OutputFormat::Pcx, OutputFormat::Png, OutputFormat::Ico}) {
        SCOPED_TRACE(static_cast<int>(format));
        const fs::path output = (realDisk ? disk.Path() : folder_.Path()) / "out-on-disk";
        fs::remove_all(output);
        fs::create_directory(output);
        injected.DiskBytesLeft = 12 * 1024;
        std::optional<imaging::ScopedFileCalls> scoped;
        if (!realDisk) {
            scoped.emplace(injected);
        }
        host_.Tips.clear();
        host_.CompletionQuestions = 0;

        RunSettings settings = Settings(5, format);
        settings.OutputFolder = output.string() + "/";
        settings.Picture.IcoSize = 160;
        settings.Picture.Ico = imaging::IcoColors::TrueColor32;
        const RunReport report = engine_.RUN_BUTTONClick(settings);

        EXPECT_EQ(report.PictureCount, 20);
        EXPECT_GT(report.Failed, 0);
        EXPECT_EQ(report.Written + report.Failed, 20);
        if (format != OutputFormat::Ico) {
            ExpectOnlyWholePictures(output / "OutputPics", report.Written);
        } else {
            EXPECT_EQ(static_cast<int>(FilesIn(output / "OutputPics").size()), report.Written);
        }
        ASSERT_EQ(host_.Tips.size(), 1u);
        EXPECT_NE(host_.Tips[0].find(std::to_string(report.Failed) + " of 20 pictures could not be written"),
                  std::string::npos)
            << host_.Tips[0];
        EXPECT_NE(host_.Tips[0].find(std::strerror(ENOSPC)), std::string::npos) << host_.Tips[0];
        EXPECT_EQ(host_.CompletionQuestions, 0);
        fs::remove_all(output);
    }
}

TEST_F(RunFaultsTest, AnAnimatedGifThatCannotBeWrittenIsNotLeftHalfWritten)
{
    Load("clip.mp4", 4);
    testsupport::FaultyFileCalls injected;
    injected.DiskBytesLeft = 2000;
    const imaging::ScopedFileCalls scoped(injected);
    RunSettings settings = Settings(5, OutputFormat::AnimatedGif);
    settings.Picture.Gif = imaging::GifQuality::Web216;
    const RunReport report = engine_.RUN_BUTTONClick(settings);
    EXPECT_EQ(report.Outcome, RunOutcome::Failed);
    EXPECT_TRUE(FilesIn(Pics()).empty());
    ASSERT_EQ(host_.Tips.size(), 1u);
    EXPECT_NE(host_.Tips[0].find(std::strerror(ENOSPC)), std::string::npos) << host_.Tips[0];
    EXPECT_EQ(host_.CompletionQuestions, 0);
}

TEST_F(RunFaultsTest, AFailedSyncIsAFailedPicture)
{
    Load("clip.mp4", 2);
    testsupport::FaultyFileCalls injected;
    injected.SyncError = EIO;
    const imaging::ScopedFileCalls scoped(injected);
    const RunReport report = engine_.RUN_BUTTONClick(Settings(1, OutputFormat::Jpeg));
    EXPECT_EQ(report.Failed, 2);
    EXPECT_EQ(report.Written, 0);
    EXPECT_EQ(injected.Renames, 0);
    EXPECT_TRUE(FilesIn(Pics()).empty());
    ASSERT_EQ(host_.Tips.size(), 1u);
    EXPECT_NE(host_.Tips[0].find("2 of 2 pictures could not be written"), std::string::npos) << host_.Tips[0];
    EXPECT_NE(host_.Tips[0].find(std::strerror(EIO)), std::string::npos) << host_.Tips[0];
}

TEST_F(RunFaultsTest, TheFirstPictureThatFailedIsTheOneNamed)
{
    // The second picture's rename fails; the third picture's file cannot even be made, which is
    // known before the second one's rename has been tried to its end.
    Load("clip.mp4", 2);
    testsupport::FaultyFileCalls injected;
    injected.Fault = testsupport::FileCallFault{testsupport::FileCallKind::Rename, 2, EIO};
    injected.BeforeCall = [&injected](testsupport::FileCallKind kind, int number) {
        if (kind == testsupport::FileCallKind::Create && number == 3) {
            injected.Fault = testsupport::FileCallFault{testsupport::FileCallKind::Create, 3, ENOSPC};
        }
    };
    const imaging::ScopedFileCalls scoped(injected);
    const RunReport report = engine_.RUN_BUTTONClick(Settings(2, OutputFormat::Jpeg));
    EXPECT_EQ(report.PictureCount, 4);
    EXPECT_EQ(report.Failed, 2);
    EXPECT_EQ(report.Written, 2);
    EXPECT_NE(report.FirstPictureFailure.find(std::strerror(EIO)), std::string::npos) << report.FirstPictureFailure;
    EXPECT_NE(report.FirstPictureFailure.find("clip1.jpg"), std::string::npos) << report.FirstPictureFailure;
    ASSERT_EQ(host_.Tips.size(), 1u);
    EXPECT_NE(host_.Tips[0].find("2 of 4 pictures could not be written: " + report.FirstPictureFailure),
              std::string::npos)
        << host_.Tips[0];
}

TEST_F(RunFaultsTest, LinksInOutputPicsAreReplacedNeverWrittenThrough)
{
    Load("clip.mp4", 2);
    fs::create_directories(Pics());
    const fs::path elsewhere = folder_.File("elsewhere");
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "existing.png", std::ios::binary) << "someone's file";
    fs::create_symlink(elsewhere / "created.png", Pics() / "clip0.png");  // leads nowhere
    fs::create_symlink(elsewhere / "existing.png", Pics() / "clip1.png");

    // A link is an existing file: the question is asked for both, and skipping keeps them.
    RunReport report = engine_.RUN_BUTTONClick(Settings(1));
    EXPECT_EQ(host_.Questions.size(), 2u);
    EXPECT_EQ(report.Written, 0);
    EXPECT_TRUE(fs::is_symlink(Pics() / "clip0.png"));

    host_.Answers = {OverwriteAnswer::ReplaceAll};
    report = engine_.RUN_BUTTONClick(Settings(1));
    EXPECT_EQ(report.Written, 2);
    EXPECT_FALSE(fs::exists(elsewhere / "created.png"));
    EXPECT_EQ(ReadAll(elsewhere / "existing.png"), "someone's file");
    for (const char* name : {"clip0.png", "clip1.png"}) {
        EXPECT_FALSE(fs::is_symlink(Pics() / name)) << name;
        EXPECT_GE(FrameIndexInFile(Pics() / name), 0) << name;
    }
}

TEST_F(RunFaultsTest, TemporaryFilesLeftByAKilledRunAreRemovedByTheNextRun)
{
    Load("clip.mp4", 2);
    fs::create_directories(Pics());
    const auto write = [&](const char* name, fs::file_time_type changed) {
        std::ofstream(Pics() / name, std::ios::binary) << "whole picture without a name";
        fs::last_write_time(Pics() / name, changed);
    };
    const auto now = fs::file_time_type::clock::now();
    write(".velmora-abcdefghij12.part", now - std::chrono::hours(1)); // left by a killed run
    write(".velmora-0123456789ab.part", now + std::chrono::hours(1)); // a write under way elsewhere
    write(".velmora-short.part", now - std::chrono::hours(1));        // not our pattern
    write("clip0.png.part", now - std::chrono::hours(1));
    fs::create_symlink(folder_.File("elsewhere"), Pics() / ".velmora-link00000000.part");

    const RunReport report = engine_.RUN_BUTTONClick(Settings(1));
    EXPECT_EQ(report.Written, 2);
    EXPECT_FALSE(fs::exists(Pics() / ".velmora-abcdefghij12.part"));
    for (const char* kept : {".velmora-0123456789ab.part", ".velmora-short.part", "clip0.png.part"}) {
        EXPECT_TRUE(fs::exists(Pics() / kept)) << kept;
    }
    EXPECT_TRUE(fs::is_symlink(Pics() / ".velmora-link00000000.part"));
}

TEST_F(RunFaultsTest, ANameWhoseExistenceCannotBeToldIsAFailedPicture)
{
    // 255 characters is the longest name a folder holds; the picture's name is one longer, so
    // even asking whether it exists fails.
    Load(std::string(251, 'v') + ".mp4", 2);
    const RunReport report = engine_.RUN_BUTTONClick(Settings(1));
    EXPECT_EQ(report.Failed, 2);
    EXPECT_EQ(report.Written, 0);
    EXPECT_TRUE(host_.Questions.empty());
    EXPECT_NE(report.FirstPictureFailure.find("cannot tell whether"), std::string::npos) << report.FirstPictureFailure;
    EXPECT_NE(report.FirstPictureFailure.find(std::strerror(ENAMETOOLONG)), std::string::npos)
        << report.FirstPictureFailure;
    ASSERT_EQ(host_.Tips.size(), 1u);
    EXPECT_EQ(host_.CompletionQuestions, 0);
}

TEST_F(RunFaultsTest, AHeaderThatClaimsFarMoreThanTheFileHoldsStopsTheRun)
{
    struct Lie {
        const char* Name;
        std::function<void(std::string&)> Patch;
    };
    const Lie lies[] = {
        {"frames.avi",
         [](std::string& b) {
             PutLittle32(b, Find(b, "avih") + 8 + 16, 0xFFFFFFFFU); // total frames
             PutLittle32(b, Find(b, "strh") + 8 + 32, 0xFFFFFFFFU); // stream length
         }},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.Name);
        ASSERT_NO_FATAL_FAILURE(LoadPatchedClip(lie.Name, lie.Patch));
        ASSERT_GT(state_.DurationUs, 1'000'000'000);
        preview_.ShowCurrentFrame();
        for (const double rate : {2.0, 0.2}) {
            SCOPED_TRACE(rate);
            fs::remove_all(Pics());
            host_.Tips.clear();
            const RunReport report = engine_.RUN_BUTTONClick(Settings(rate, OutputFormat::Bmp));
            const int written = static_cast<int>(FilesIn(Pics()).size());
            // The real 4 s, then the last picture repeated for at most 10 s more.
            EXPECT_GE(written, rate == 2.0 ? 8 : 1);
            EXPECT_LE(written, rate * 14.0 + 1.0);
            EXPECT_EQ(report.Written, written);
            EXPECT_EQ(report.PastStreamEnd, report.PictureCount - written);
            ASSERT_EQ(host_.Tips.size(), 1u);
            EXPECT_NE(host_.Tips[0].find("were not written: the video's pictures end at 00:00:03"), std::string::npos)
                << host_.Tips[0];
        }
    }
}

// Two transport streams joined byte by byte, the second starting back at the muxing delay while the
// first lay an hour later in the clock: read as a clock that ran over, the file claimed 25 hours and
// a run wrote the second piece's pictures one per number, then its last one for hours. The pieces
// play end to end instead: 8 s, each picture at its time.
TEST_F(RunFaultsTest, JoinedTransportStreamsAreAsLongAsTheirPieces)
{
    spec_.Codec = testsupport::ClipCodec::H264;
    spec_.BFrames = true;
    spec_.FrameCount = 100; // 4 s each
    ClipRecipe first = spec_;
    first.StartOffsetUs = 3'600'000'000;
    ClipRecipe second = spec_;
    second.FirstIndex = 100;
    video_ = folder_.File("joined.ts");
    testsupport::WriteJoinedClips(video_, {first, second});
    ASSERT_TRUE(LoadVideo(decoder_, video_.string(), state_).Ok());
    ASSERT_EQ(state_.DurationUs, 8'000'000); // a run of 25 hours would take far too long
    preview_.ShowCurrentFrame();
    for (const double rate : {1.0, 0.25}) {
        SCOPED_TRACE(rate);
        fs::remove_all(Pics());
        host_.Tips.clear();
        const RunReport report = engine_.RUN_BUTTONClick(Settings(rate, OutputFormat::Bmp));
        EXPECT_EQ(report.Outcome, RunOutcome::Finished);
        EXPECT_EQ(report.PastStreamEnd, 0);
        EXPECT_TRUE(host_.Tips.empty());
        const auto files = FilesIn(Pics());
        ASSERT_EQ(files.size(), rate == 1.0 ? 8u : 2u);
        for (std::size_t j = 0; j < files.size(); ++j) {
            EXPECT_EQ(FrameIndexInFile(Pics() / files[j]), std::lround(25.0 * static_cast<double>(j) / rate)) << files[j];
        }
    }
}

// A recording whose clock leaps an hour ahead after 2 s: its file claims an hour, and the pictures
// after the leap, taken one per number, run out 2 s later, an hour before their own times. The
// numbers after them repeat the last picture for no longer than after a stream that ends early.
TEST_F(RunFaultsTest, PicturesThatLeapAheadOfTheRunAndRunOutStopIt)
{
    spec_.Codec = testsupport::ClipCodec::H264;
    spec_.FrameCount = 100; // 4 s
    const fs::path plain = folder_.File("plain.mkv");
    testsupport::WriteClip(plain, spec_);
    video_ = folder_.File("leap.mkv");
    testsupport::CopyWithTimesLeapingAhead(plain, video_, 50, 3600);
    ASSERT_TRUE(LoadVideo(decoder_, video_.string(), state_).Ok());
    ASSERT_GT(state_.DurationUs, 3'600'000'000);
    preview_.ShowCurrentFrame();

    const RunReport report = engine_.RUN_BUTTONClick(Settings(1.0, OutputFormat::Bmp));
    // 2 s before the leap, the 50 pictures after it, then 10 s of repeats.
    const int written = static_cast<int>(FilesIn(Pics()).size());
    EXPECT_EQ(report.Written, written);
    EXPECT_GE(written, 52);
    EXPECT_LE(written, 64);
    EXPECT_EQ(report.PastStreamEnd, report.PictureCount - written);
    ASSERT_EQ(host_.Tips.size(), 1u);
    EXPECT_NE(host_.Tips[0].find("were not written: the video's pictures end at 00:00:5"), std::string::npos)
        << host_.Tips[0];
}

// The length of the movie as a whole gives way to the video's own, which its samples tell.
TEST_F(RunFaultsTest, AMovieHeaderThatClaimsFarMoreIsNotTheVideosLength)
{
    struct Lie {
        const char* Name;
        std::function<void(std::string&)> Patch;
    };
    const Lie lies[] = {
        {"duration.mp4", [](std::string& b) { PutBig32(b, Find(b, "mvhd") + 4 + 4 + 8 + 4, 0xFFFFFFFFU); }},
        {"timescale.mp4", [](std::string& b) { PutBig32(b, Find(b, "mvhd") + 4 + 4 + 8, 0); }},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(lie.Name);
        ASSERT_NO_FATAL_FAILURE(LoadPatchedClip(lie.Name, lie.Patch));
        EXPECT_EQ(state_.DurationUs, 4'000'000);
        preview_.ShowCurrentFrame();
        fs::remove_all(Pics());
        const RunReport report = engine_.RUN_BUTTONClick(Settings(2.0, OutputFormat::Bmp));
        EXPECT_EQ(report.PictureCount, 8);
        EXPECT_EQ(report.Written, 8);
        EXPECT_EQ(report.PastStreamEnd, 0);
    }
}

TEST_F(RunFaultsTest, AVideoWithoutPicturesNeverGetsTheLastVideosPicture)
{
    Load("clip.mp4", 2);
    ASSERT_EQ(engine_.RUN_BUTTONClick(Settings(1)).Written, 2);
    fs::remove_all(Pics());

    // A Matroska file cut just after its header: it loads, but no picture can be decoded.
    spec_.Codec = testsupport::ClipCodec::H264;
    const fs::path cut = folder_.File("cut.mkv");
    testsupport::WriteClip(cut, spec_);
    fs::resize_file(cut, Find(ReadAll(cut), "\x1F\x43\xB6\x75") + 16); // the first cluster
    video_ = cut;
    ASSERT_TRUE(LoadVideo(decoder_, cut.string(), state_).Ok());
    host_.Tips.clear();
    const RunReport report = engine_.RUN_BUTTONClick(Settings(1));
    EXPECT_GT(report.PictureCount, 0);
    EXPECT_EQ(report.NotDecoded, report.PictureCount);
    EXPECT_EQ(report.Written, 0);
    EXPECT_EQ(report.Failed, 0);
    EXPECT_TRUE(FilesIn(Pics()).empty());
    ASSERT_EQ(host_.Tips.size(), 1u);
    EXPECT_NE(host_.Tips[0].find("could not be decoded"), std::string::npos) << host_.Tips[0];
}

TEST_F(RunFaultsTest, CancelStopsABestQualityFinishAndWritesNoGif)
{
    Load("clip.mp4", 4);
    RunSettings settings = Settings(5, OutputFormat::AnimatedGif);
    settings.Picture.Gif = imaging::GifQuality::BestQuality;
    bool lastPictureBegun = false;
    int eventsAfterCollection = 0;
    host_.OnProcessEvents = [&] {
        // The 20 pictures are collected once the last has been begun; cancel inside the finish.
        lastPictureBegun = lastPictureBegun || (!host_.Percentages.empty() && host_.Percentages.back() == 100);
        if (lastPictureBegun && ++eventsAfterCollection == 6) {
            engine_.cancel_runClick();
        }
    };
    const RunReport report = engine_.RUN_BUTTONClick(settings);
    EXPECT_GE(eventsAfterCollection, 6);
    EXPECT_EQ(report.Outcome, RunOutcome::Cancelled);
    EXPECT_TRUE(FilesIn(Pics()).empty());
    EXPECT_EQ(host_.CompletionQuestions, 0);
    EXPECT_TRUE(host_.Tips.empty());
}

// The palette of a long "Best Quality" strip takes seconds: the cancel button pressed while it is
// made is heard then, before any frame is reduced, and not only once the palette is done.
TEST_F(RunFaultsTest, CancelDuringTheBestQualityPaletteIsHeardBeforeAnyFrameIsReduced)
{
    Load("clip.mp4", 4);
    RunSettings settings = Settings(25, OutputFormat::AnimatedGif);
    settings.Picture.Gif = imaging::GifQuality::BestQuality;
    int eventsInFinish = 0;
    host_.OnProcessEvents = [&] {
        const bool finishBegun = std::any_of(host_.Progress.begin(), host_.Progress.end(),
                                             [](const RunProgress& p) { return p.Stage == ProgressStage::GifFrames; });
        // The finish lets events run once as it begins; the next time is while the palette is made.
        if (finishBegun && ++eventsInFinish == 2) {
            engine_.cancel_runClick();
        }
    };
    const RunReport report = engine_.RUN_BUTTONClick(settings);
    EXPECT_EQ(report.Outcome, RunOutcome::Cancelled);
    EXPECT_TRUE(FilesIn(Pics()).empty());
    // The empty bar of the finish's start, and no frame's step after it.
    EXPECT_EQ(std::count_if(host_.Progress.begin(), host_.Progress.end(),
                            [](const RunProgress& p) { return p.Stage == ProgressStage::GifFrames; }),
              1);
}

// Esc held during the seek that brings the next picture on the sparse path gives the seek up: the
// loop ends there, as after any failing advance, instead of writing whatever picture the decoder
// was left with under the next number.
TEST_F(RunFaultsTest, AnAbandonedSeekEndsThePictureLoop)
{
    Load("clip.mp4", 10);
    Window(0, 10);
    host_.OnProcessEvents = [&] {
        // Esc is held from the first picture's pass on: its picture is written, the seek to the
        // second one meets Esc.
        const bool firstPassBegun = std::any_of(host_.Progress.begin(), host_.Progress.end(), [](const RunProgress& p) {
            return p.Stage == ProgressStage::Pictures && p.Done == 1;
        });
        if (firstPassBegun) {
            preview_.SetEscapeHeld(true);
        }
    };
    const RunReport report = engine_.RUN_BUTTONClick(Settings(0.3)); // three pictures, by seeking mid-interval
    preview_.SetEscapeHeld(false);
    EXPECT_EQ(report.Outcome, RunOutcome::Finished);
    EXPECT_EQ(report.Written, 1);
    EXPECT_EQ(FilesIn(Pics()), std::vector<std::string>{"clip0.png"});
    EXPECT_EQ(FrameIndexInFile(Pics() / "clip0.png"), 0);
}

// A front end without a cancel button (the command line) asks to stop through its progress call:
// heard while the pictures are taken and while the "Best Quality" GIF is reduced and written.
TEST_F(RunFaultsTest, AProgressCallThatAsksToStopEndsTheRunWithoutAGif)
{
    Load("clip.mp4", 4);
    struct Case {
        ProgressStage Stage;
        std::int64_t Done;
    };
    for (const Case& c : {Case{ProgressStage::Pictures, 3}, Case{ProgressStage::GifFrames, 2},
                          Case{ProgressStage::GifWrite, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.Stage));
        fs::remove_all(Pics());
        host_.Progress.clear();
        host_.StopAt = [&](const RunProgress& progress) { return progress.Stage == c.Stage && progress.Done == c.Done; };
        RunSettings settings = Settings(5, OutputFormat::AnimatedGif);
        settings.Picture.Gif = imaging::GifQuality::BestQuality;
        const RunReport report = engine_.RUN_BUTTONClick(settings);
        EXPECT_EQ(report.Outcome, RunOutcome::Cancelled);
        EXPECT_TRUE(FilesIn(Pics()).empty());
        // Nothing of a later stage was shown: the run stopped where it was asked to.
        for (const RunProgress& shown : host_.Progress) {
            EXPECT_LE(static_cast<int>(shown.Stage), static_cast<int>(c.Stage));
        }
    }
}

// The animated WebP and PNG are written only at the end of the run, like the animated GIF: a
// stop asked for at any picture, the last one too, leaves no file; a run that goes on writes it.
TEST_F(RunFaultsTest, AStopBeforeTheEndLeavesNoAnimatedWebpOrPng)
{
    Load("clip.mp4", 2);
    for (const OutputFormat format : {OutputFormat::AnimatedWebp, OutputFormat::Apng}) {
        for (const std::int64_t stopAt : {1, 5, 10}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " at " + std::to_string(stopAt));
            fs::remove_all(Pics());
            host_.CompletionQuestions = 0;
            host_.StopAt = [&](const RunProgress& progress) {
                return progress.Stage == ProgressStage::Pictures && progress.Done == stopAt;
            };
            const RunReport report = engine_.RUN_BUTTONClick(Settings(5, format));
            EXPECT_EQ(report.Outcome, RunOutcome::Cancelled);
            EXPECT_TRUE(FilesIn(Pics()).empty());
            EXPECT_EQ(report.LastWrittenFile, "");
            EXPECT_EQ(host_.CompletionQuestions, 0);
        }
        host_.StopAt = nullptr;
        fs::remove_all(Pics());
        const RunReport report = engine_.RUN_BUTTONClick(Settings(5, format));
        EXPECT_EQ(report.Outcome, RunOutcome::Finished);
        EXPECT_EQ(report.Written, 10);
        EXPECT_EQ(FilesIn(Pics()).size(), 1u);
        EXPECT_EQ(report.LastWrittenFile, report.LastFile);
    }
}

// ---- write faults at every file call of every writer ----

using testsupport::FaultyFileCalls;
using testsupport::FileCallFault;
using testsupport::FileCallKind;
using Files = std::map<std::string, std::string>; // name -> bytes

Files FileBytesIn(const fs::path& folder)
{
    Files files;
    for (const std::string& name : FilesIn(folder)) {
        files[name] = ReadAll(folder / name);
    }
    return files;
}

struct Writer {
    const char* Name;
    OutputFormat Format;
    imaging::GifQuality Gif = imaging::GifQuality::Web216;
};

// Each kind of call failing at each of its calls: a disk that fills up at a write and stays full,
// a folder that turns read-only at a create, and one sync, close or rename that fails.
struct CallFault {
    FileCallKind Kind;
    int Error;
    bool Lasting;
};
constexpr CallFault kCallFaults[] = {
    {FileCallKind::Write, ENOSPC, true},  {FileCallKind::Create, EROFS, true}, {FileCallKind::Sync, EIO, false},
    {FileCallKind::Close, EDQUOT, false}, {FileCallKind::Rename, EXDEV, false},
};

class RunWriteFaultsTest : public RunFaultsTest {
protected:
    // Small writes, so that every picture takes several of them.
    static constexpr std::size_t kPictureWriteChunk = 4096;

    void SetUp() override
    {
        RunFaultsTest::SetUp();
        Load("clip.mp4", 1);
    }

    RunReport RunWith(FaultyFileCalls& calls, const Writer& writer, double rate, std::size_t chunk)
    {
        fs::remove_all(Pics());
        host_.Tips.clear();
        host_.CompletionQuestions = 0;
        calls.WriteChunk = chunk;
        const imaging::ScopedFileCalls scoped(calls);
        RunSettings settings = Settings(rate, writer.Format);
        settings.Picture.Gif = writer.Gif;
        return engine_.RUN_BUTTONClick(settings);
    }

    // The run without a fault: its files, and how many calls of each kind it made.
    Files CleanRun(const Writer& writer, double rate, std::size_t chunk, FaultyFileCalls& counted)
    {
        const RunReport report = RunWith(counted, writer, rate, chunk);
        EXPECT_EQ(report.Outcome, RunOutcome::Finished) << writer.Name;
        EXPECT_TRUE(host_.Tips.empty()) << writer.Name;
        return FileBytesIn(Pics());
    }
};

// Every still format: with a fault at call k, the pictures before it are written whole, the
// picture it hits and (while the fault lasts) every later one are skipped and counted, the tip
// names the first of them with the system's reason, and no temporary file stays.
TEST_F(RunWriteFaultsTest, AFaultAtAnyFileCallOfAStillPictureSkipsAndCountsOnlyThePicturesItHits)
{
    const Writer writers[] = {{"jpg", OutputFormat::Jpeg}, {"bmp", OutputFormat::Bmp},
                              {"still gif", OutputFormat::StillGif}, {"tga", OutputFormat::Tga},
                              {"tif", OutputFormat::Tiff}, {"pcx", OutputFormat::Pcx},
                              {"png", OutputFormat::Png}, {"ico", OutputFormat::Ico},
                              {"webp", OutputFormat::Webp}, {"avif", OutputFormat::Avif},
                              {"jxl", OutputFormat::Jxl}};
    int faultsTried = 0;
    for (const Writer& writer : writers) {
        FaultyFileCalls counted;
        const Files clean = CleanRun(writer, 3.0, kPictureWriteChunk, counted);
        ASSERT_EQ(clean.size(), 3u) << writer.Name;
        if (writer.Format != OutputFormat::Ico) {
            ExpectOnlyWholePictures(Pics(), 3);
        }
        for (const CallFault& kind : kCallFaults) {
            for (int k = 1; k <= counted.Calls(kind.Kind); ++k) {
                SCOPED_TRACE(std::string(writer.Name) + ", call " + std::to_string(k) + " of kind " +
                             std::to_string(static_cast<int>(kind.Kind)));
                FaultyFileCalls calls;
                calls.Fault = FileCallFault{kind.Kind, k, kind.Error, kind.Lasting};
                const RunReport report = RunWith(calls, writer, 3.0, kPictureWriteChunk);
                ++faultsTried;

                const Files left = FileBytesIn(Pics());
                std::string firstMissing;
                for (const auto& [name, bytes] : clean) {
                    const auto kept = left.find(name);
                    if (kept == left.end()) {
                        firstMissing = firstMissing.empty() ? name : firstMissing;
                    } else {
                        EXPECT_EQ(kept->second, bytes) << name << " is not the whole picture";
                    }
                }
                for (const auto& [name, bytes] : left) {
                    EXPECT_TRUE(clean.count(name)) << name << " was left behind";
                }
                EXPECT_EQ(report.Outcome, RunOutcome::Finished);
                EXPECT_EQ(report.Written, static_cast<int>(left.size()));
                EXPECT_EQ(report.Written + report.Failed, 3);
                ASSERT_GE(report.Failed, 1);
                if (!kind.Lasting) {
                    EXPECT_EQ(report.Failed, 1);
                }
                ASSERT_EQ(host_.Tips.size(), 1u);
                const std::string& tip = host_.Tips[0];
                EXPECT_NE(tip.find(std::to_string(report.Failed) + " of 3 pictures could not be written: cannot"),
                          std::string::npos) << tip;
                EXPECT_NE(tip.find((Pics() / firstMissing).string()), std::string::npos) << tip;
                EXPECT_NE(tip.find(std::strerror(kind.Error)), std::string::npos) << tip;
                EXPECT_EQ(host_.CompletionQuestions, 0);
            }
        }
    }
    RecordProperty("faults", faultsTried);
}

// The animated GIF on both its paths (the GIF writer, and the encoder for "Windows 256 Colors"),
// the animated WebP and the APNG: with a fault at any call the run fails with the system's reason
// and leaves no file at all.
TEST_F(RunWriteFaultsTest, AFaultAtAnyFileCallOfAnAnimatedGifLeavesNoGifAndSaysWhy)
{
    const Writer writers[] = {{"gif writer", OutputFormat::AnimatedGif, imaging::GifQuality::Web216},
                              {"gif writer, best quality", OutputFormat::AnimatedGif, imaging::GifQuality::BestQuality},
                              {"encoder", OutputFormat::AnimatedGif, imaging::GifQuality::Windows256},
                              {"animated webp", OutputFormat::AnimatedWebp},
                              {"apng", OutputFormat::Apng}};
    int faultsTried = 0;
    for (const Writer& writer : writers) {
        FaultyFileCalls sized;
        const Files clean = CleanRun(writer, 10.0, 0, sized);
        ASSERT_EQ(clean.size(), 1u) << writer.Name;
        // About eight writes for the GIF, whatever its size.
        const std::size_t chunk = clean.begin()->second.size() / 8 + 1;
        FaultyFileCalls counted;
        EXPECT_EQ(CleanRun(writer, 10.0, chunk, counted), clean) << writer.Name;
        ASSERT_GT(counted.Calls(FileCallKind::Write), 1) << writer.Name;
        for (const CallFault& kind : kCallFaults) {
            for (int k = 1; k <= counted.Calls(kind.Kind); ++k) {
                SCOPED_TRACE(std::string(writer.Name) + ", call " + std::to_string(k) + " of kind " +
                             std::to_string(static_cast<int>(kind.Kind)));
                FaultyFileCalls calls;
                calls.Fault = FileCallFault{kind.Kind, k, kind.Error, kind.Lasting};
                const RunReport report = RunWith(calls, writer, 10.0, chunk);
                ++faultsTried;
                EXPECT_EQ(report.Outcome, RunOutcome::Failed);
                EXPECT_EQ(FilesIn(Pics()), std::vector<std::string>{});
                ASSERT_EQ(host_.Tips.size(), 1u);
                EXPECT_NE(host_.Tips[0].find("cannot"), std::string::npos) << host_.Tips[0];
                EXPECT_NE(host_.Tips[0].find(clean.begin()->first), std::string::npos) << host_.Tips[0];
                EXPECT_NE(host_.Tips[0].find(std::strerror(kind.Error)), std::string::npos) << host_.Tips[0];
                EXPECT_EQ(host_.CompletionQuestions, 0);
            }
        }
    }
    RecordProperty("faults", faultsTried);
}

// OutputPics taken away or made read-only while the run goes on, on every path: the pictures
// written before stay whole, nothing is written after, nothing is made again, and the run says why.
TEST_F(RunWriteFaultsTest, OutputPicsRemovedOrMadeReadOnlyMidRun)
{
    testsupport::SmallDisk disk(folder_.Path(), 4096);
    const fs::path output = disk.Mounted() ? disk.Path() : out_;
    const fs::path pictures = output / "OutputPics";
    struct Change {
        const char* Name;
        std::function<void(FaultyFileCalls&)> Apply;
        int Error;
    };
    const Change changes[] = {
        {"removed", [&](FaultyFileCalls&) { fs::remove_all(pictures); }, ENOENT},
        // A real read-only file system where this test may mount one; the same fault injected
        // where it may not (root writes into a folder whatever its mode).
        {"read-only",
         [&](FaultyFileCalls& calls) {
             if (disk.Mounted()) {
                 ASSERT_EQ(::mount(nullptr, disk.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
                     << std::strerror(errno);
             } else {
                 calls.Fault = FileCallFault{FileCallKind::Create, 1, EROFS, true};
             }
         },
         EROFS},
    };
    // The change comes as a file is about to be made: the second picture, the GIF at the end of
    // the collection, the encoder's file once it has its first frame.
    const std::pair<Writer, int> writers[] = {
        {{"png", OutputFormat::Png}, 2},
        {{"gif writer", OutputFormat::AnimatedGif, imaging::GifQuality::Web216}, 1},
        {{"encoder", OutputFormat::AnimatedGif, imaging::GifQuality::Windows256}, 1}};
    for (const Change& change : changes) {
        for (const auto& [writer, atCreate] : writers) {
            SCOPED_TRACE(std::string(change.Name) + ", " + writer.Name);
            if (disk.Mounted()) {
                ASSERT_EQ(::mount(nullptr, disk.Path().c_str(), nullptr, MS_REMOUNT, nullptr), 0) << std::strerror(errno);
            }
            fs::remove_all(pictures);
            host_.Tips.clear();
            host_.CompletionQuestions = 0;
            FaultyFileCalls calls;
            bool changed = false;
            calls.BeforeCall = [&, at = atCreate](FileCallKind kind, int number) {
                if (kind == FileCallKind::Create && number == at) {
                    changed = true;
                    change.Apply(calls);
                }
            };
            RunSettings settings = Settings(5, writer.Format);
            settings.OutputFolder = output.string() + "/";
            settings.Picture.Gif = writer.Gif;
            RunReport report;
            {
                const imaging::ScopedFileCalls scoped(calls);
                report = engine_.RUN_BUTTONClick(settings);
            }

            ASSERT_TRUE(changed);
            ASSERT_EQ(host_.Tips.size(), 1u);
            EXPECT_NE(host_.Tips[0].find(std::strerror(change.Error)), std::string::npos) << host_.Tips[0];
            EXPECT_EQ(host_.CompletionQuestions, 0);
            const std::vector<std::string> left = FilesIn(pictures);
            if (writer.Format != OutputFormat::AnimatedGif) {
                EXPECT_EQ(report.Written, 1);
                EXPECT_EQ(report.Failed, report.PictureCount - 1);
                EXPECT_EQ(left.size(), change.Error == ENOENT ? 0u : 1u);
                for (const std::string& name : left) {
                    EXPECT_EQ(FrameIndexInFile(pictures / name), 0) << name << " is not whole";
                }
            } else {
                EXPECT_EQ(report.Outcome, RunOutcome::Failed);
                EXPECT_EQ(left, std::vector<std::string>{});
            }
            for (const auto& entry : fs::directory_iterator(output)) {
                EXPECT_EQ(entry.path().filename(), "OutputPics") << "written beside OutputPics";
            }
        }
    }
    if (disk.Mounted()) {
        ::mount(nullptr, disk.Path().c_str(), nullptr, MS_REMOUNT, nullptr);
    }
}

} // namespace
} // namespace velmora::run
