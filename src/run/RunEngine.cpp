// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunEngine.h"

#include "imaging/FileOutput.h"

#include "frames/PictureEffect.h"
#include "imaging/MemoryHeadroom.h"
#include "imaging/AnimatedGif.h"
#include "imaging/AnimatedPictures.h"
#include "imaging/OutputFormats.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/FfmpegEncoder.h"
#include "media/VideoDecoder.h"
#include "run/ContentScan.h"
#include "run/PictureNames.h"
#include "video/ClockText.h"
#include "video/PlayerSeekBar.h"
#include "imaging/Rounding.h"
#include "video/VideoLoader.h"
#include "video/VideoState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;

constexpr double kSeekingRateLimit = 0.3; // at this many pictures per second or fewer, seek
constexpr std::int64_t kStreamEndSlackUs = 10'000'000;

std::int64_t RoundToInt64(double value)
{
    // Rates near zero give steps beyond what a time can hold; such a step passes every window.
    constexpr double kLimit = 9.0e18;
    if (!std::isfinite(value) || value >= kLimit) {
        return static_cast<std::int64_t>(kLimit);
    }
    if (value <= -kLimit) {
        return -static_cast<std::int64_t>(kLimit);
    }
    return RoundHalfEven(value);
}

bool IsAnimatedGif(const RunSettings& settings)
{
    return settings.Picture.FormatIndex == static_cast<int>(imaging::OutputFormat::AnimatedGif);
}

// The animated GIF, the animated WebP and the animated PNG: one file for the whole run.
bool IsAnimation(const RunSettings& settings)
{
    const imaging::OutputFormatInfo* format = imaging::FindOutputFormat(settings.Picture.FormatIndex);
    return format != nullptr && imaging::WritesOneFile(format->Format);
}

} // namespace

std::string PictureFolderOf(const RunSettings& settings)
{
    return imaging::WithTrailingSeparator(settings.OutputFolder) + kOutputSubfolder + settings.PictureSubfolder;
}

bool TakesEncoderPath(const RunSettings& settings)
{
    // Frames chosen one by one go into the animated GIF picture by picture, in the same palette.
    return IsAnimatedGif(settings) && settings.Picture.Gif == imaging::GifQuality::Windows256 &&
           settings.Choice.ByRate() && !settings.Choice.MeasuresContent();
}

RunEngine::RunEngine(IFrameSource& source, VideoState& state, imaging::PictureWriter& writer, IRunHost& host)
    : source_(source), state_(state), writer_(writer), host_(host)
{
}

RunEngine::~RunEngine() = default;

void RunEngine::cancel_runClick()
{
    if (Converting_) {
        CancelRequested_ = true;
    }
}

RunReport RunEngine::RUN_BUTTONClick(const RunSettings& requested)
{
    RunReport report;
    if (source_.VideoStreamCount() <= 0) {
        host_.ShowMessage(kInputVideoText);
        return report;
    }
    if (requested.VideoPath.empty()) {
        return report;
    }
    // A rate of zero (or one the front end could not read) ignores the request. A negative rate
    // cannot be typed; were it to arrive, it would walk backwards for ever, so it is ignored as
    // well. The rate stays fixed for the whole run.
    // A choice by frame takes no rate.
    const double picturesPerSecond = requested.Choice.ByRate() ? requested.Rate.PerSecond() : 1.0;
    if (!(picturesPerSecond > 0.0) || !std::isfinite(picturesPerSecond)) {
        return report;
    }
    if (Converting_) {
        CancelRequested_ = true;
        return report;
    }
    // Cleared only between runs: a RUN request during a run must not end the encoder's wait.
    EncoderRunning_ = false;

    const std::int64_t rememberedPositionUs = state_.PositionUs;
    // Pictures closer together than seeks go, and farther apart than the frames, are decoded on
    // to past the frames between them; told before the seek to the start, where the decoder may
    // take other threads for it. (A choice by content decodes every frame, as an every-frame run.)
    const bool plainRate = requested.Choice.ByRate() && !requested.Choice.ByContent();
    std::optional<ScopedLongStretches> longStretches;
    if (plainRate && picturesPerSecond > kSeekingRateLimit && PictureStepUs(picturesPerSecond) > state_.FrameDurationUs) {
        longStretches.emplace(source_);
    }
    if (plainRate) {
        source_.SeekTo(state_.StartPointUs);
    }
    // A choice by frame moves to its first frame itself: key frames are read without the
    // pictures before them.
    state_.CurrentFrame = FrameOfTime(state_.StartPointUs, state_.FramesPerSecond);

    host_.LockInterface();
    RunSettings settings = requested;
    try {
        try {
            main(settings, picturesPerSecond, report);
        } catch (const std::bad_alloc&) {
            // Wherever it ran short, the run cannot go on with the memory there is.
            throw imaging::NotEnoughMemory("the run");
        }
    } catch (const imaging::NotEnoughMemory& shortOfMemory) {
        CollectStillPictures(report);
        report.Outcome = RunOutcome::Failed;
        report.FailureText = std::string("The run stopped: ") + shortOfMemory.what() + ".";
        host_.ShowTips(RunProblemsText(report));
    } catch (const std::exception& error) {
        // Whatever ended the run is what the user is told, never an unrelated earlier text.
        CollectStillPictures(report);
        report.Outcome = RunOutcome::Failed;
        report.FailureText = error.what();
        host_.ShowTips(report.FailureText);
    }
    Converting_ = false;
    host_.UnlockInterface();
    host_.ProgressEnded(rememberedPositionUs);
    return report;
}

void RunEngine::main(RunSettings& settings, double picturesPerSecond, RunReport& report)
{
    Converting_ = true;
    SureYesToAll_ = false;
    SureCancel_ = false;
    // A run never writes a picture of an earlier run (of another video, perhaps).
    lastPicture_.reset();
    memoryShortage_.clear();
    ranDryAtUs_.reset();
    stamps_.reset();
    pendingRecords_.clear();
    const PictureNameTemplate names(settings.NameTemplate); // throws before anything is written
    // The sharpest frames of a rate's intervals are all different frames, as frames chosen by number are.
    const bool framesMayRepeat = settings.Choice.ByRate() && !settings.Choice.ByContent();
    if (const std::string refusal = NameTemplateRefusal(names, framesMayRepeat); !refusal.empty()) {
        throw std::invalid_argument("The names " + settings.NameTemplate + " cannot be used: " + refusal + ".");
    }
    recordFrames_ = settings.RecordFrames || names.NeedsFrames() || settings.Index != FrameIndexFormat::None ||
                    !settings.Choice.ByRate();

    if (settings.OutputFolder.empty()) {
        host_.ShowMessage(kSelectOutputFolderText);
        report.Outcome = RunOutcome::OutputFolderError;
        Converting_ = false;
        return;
    }
    if (settings.OutputFolder.back() != '/') {
        settings.OutputFolder = imaging::WithTrailingSeparator(settings.OutputFolder);
        host_.SetOutputFolderText(settings.OutputFolder);
    }
    // Only the subfolder is made: an output folder that does not exist is an error.
    const fs::path pictureFolder = PictureFolderOf(settings);
    std::error_code error;
    if (!fs::is_directory(pictureFolder, error)) {
        // OutputPics itself only where the output folder exists; a subfolder with its parents.
        const fs::path outputPics = settings.OutputFolder + kOutputSubfolder;
        const bool made = (fs::is_directory(outputPics, error) || fs::create_directory(outputPics, error)) && !error &&
                          (settings.PictureSubfolder.empty() || fs::create_directories(pictureFolder, error)) && !error;
        if (!made) {
            host_.ShowMessage(kPathDisabledText);
            report.Outcome = RunOutcome::OutputFolderError;
            report.FailureText = error ? error.message() : std::string{};
            Converting_ = false;
            return;
        }
    }

    // Pictures of a run that was killed between writing and renaming are whole but nameless;
    // nobody else would ever remove them. The files of runs still writing into the same folder
    // (another video, another process) are held by their writers and stay.
    imaging::RemoveLeftoverTemporaryFiles(pictureFolder, fs::file_time_type::clock::now());

    state_.PositionUs = state_.StartPointUs;
    CancelRequested_ = false;
    if (settings.Choice.ByContent()) {
        if (settings.Choice.ByRate()) {
            RecountOutputPictures(state_, picturesPerSecond);
        }
        source_.ProcessEvents();
        ContentLoop(settings, picturesPerSecond, report);
        return;
    }
    if (!settings.Choice.ByRate()) {
        source_.ProcessEvents();
        ChosenFramesLoop(settings, report);
        return;
    }

    RecountOutputPictures(state_, picturesPerSecond);
    report.PictureCount = state_.OutputPictureCount;
    source_.ProcessEvents();

    if (TakesEncoderPath(settings)) {
        EncoderPath(settings, report);
        return;
    }
    PictureLoop(settings, picturesPerSecond, report);
}

void RunEngine::Report(ProgressStage stage, std::int64_t done, std::int64_t total)
{
    if (host_.ShowProgress(RunProgress{stage, done, total})) {
        CancelRequested_ = true;
    }
}

void RunEngine::PictureLoop(RunSettings& settings, double picturesPerSecond, RunReport& report)
{
    // A list index outside the list names ".gif" files, and they are written as still GIFs, as
    // the format button says: the writer itself knows only the formats of the list.
    settings.Picture.FormatIndex = static_cast<int>(imaging::WrittenOutputFormat(settings.Picture.FormatIndex).Format);
    const bool animated = IsAnimation(settings);
    const std::string extension = OutputExtensionFor(settings.Picture.FormatIndex);
    const std::string base = PictureBaseName(settings.VideoPath);
    const std::int32_t count = state_.OutputPictureCount;
    const PictureNameTemplate names(settings.NameTemplate);
    if (names.NeedsFrames() || settings.Index != FrameIndexFormat::None) {
        Stamps(); // the names and the index cannot do without them
    } else if (recordFrames_) {
        // Only the report asks: a video whose frames cannot be counted goes without.
        stamps_ = source_.FrameStamps();
        recordFrames_ = stamps_.has_value();
    }
    const RunAnimation animation = MakeAnimation(settings);
    if (!animated) {
        PrepareStillEncodings(settings);
    }

    // The loop aims at the start and then one picture step after the other: the decoder may leave
    // out what none of those times takes, however late its threads hand pictures out.
    const ScopedTargetPlan plan(source_, media::TargetPlan{state_.StartPointUs, PictureStepUs(picturesPerSecond),
                                                           std::numeric_limits<std::int64_t>::max(), {}});
    std::optional<NearDuplicates> similar;
    if (settings.Choice.SkipSimilarBelow) {
        similar.emplace(*settings.Choice.SkipSimilarBelow);
    }
    Report(ProgressStage::Pictures, 0, count);
    std::int32_t passesStarted = 0;
    for (std::int32_t j = 0; j < count; ++j) {
        if (CancelRequested_) {
            break;
        }
        ++passesStarted;
        Report(ProgressStage::Pictures, passesStarted, count);
        source_.ProcessEvents();

        // A picture that looks like the last one written is left out; its number stays unused.
        if (KeepsCurrentPicture(similar, report)) {
            // The frame the decoder holds for this number: the names and the index say which it is.
            std::optional<ChosenFrame> frame;
            if (recordFrames_ && source_.HasPicture()) {
                frame = FrameAtTime(*stamps_, source_.DecodedTimeUs());
            }
            const std::string fileName =
                names.IsDefault() || animated
                    ? PictureFileNameIn(PictureFolderOf(settings), base, j, count, extension, animated)
                    : PictureFolderOf(settings) +
                          names.Render(base, j, count, frame ? frame->Number : 0, frame ? frame->TimeUs : 0) + "." +
                          extension;
            report.LastFile = fileName;

            const NameDecision decision = DecideOnName(fileName, animated, report);
            if (decision == NameDecision::StopRun) {
                break;
            }
            if (decision == NameDecision::Write && frame) {
                NotePicture(fileName, j, *frame, animated, report);
            }
            if (decision == NameDecision::SkipPicture && frame && settings.ListKeptPictures && !animated) {
                report.KeptPictures.push_back(
                    PictureRecord{j, FileNamePart(fileName), frame->Number, frame->TimeUs, frame->Key, std::nullopt});
            }
            if (decision == NameDecision::Write &&
                WritePicture(fileName, settings, animation.Target(), report) == imaging::GifFrameResult::StripFull) {
                break;
            }
            StopIfMemoryRanShort();
        }

        if (j + 1 == count) {
            // The last number is done. The position moves on as after any other, but looking for
            // the picture of a number that does not exist would only decode pictures nobody
            // takes, up to the end of the video.
            if (!MovePositionOn(picturesPerSecond)) {
                ++report.CompletedPasses;
            }
            break;
        }
        Advance advance = Advance::WindowDone;
        try {
            advance = AdvanceToNextPicture(picturesPerSecond);
        } catch (const std::bad_alloc&) {
            throw imaging::NotEnoughMemory("decoding the video");
        } catch (const std::exception&) {
            advance = Advance::WindowDone; // a fault while moving on ends the loop as if the window were done
        }
        if (advance == Advance::StreamEnded) {
            report.PastStreamEnd = count - (j + 1);
            // Where the pictures ran out in the run's count: their own time, or the position where
            // the run found no further picture when their times leapt ahead of it.
            report.StreamEndUs = std::min(source_.CurrentTimeUs(), ranDryAtUs_.value_or(source_.CurrentTimeUs()));
        }
        if (advance != Advance::Moved) {
            break;
        }
        ++report.CompletedPasses;
        if (CancelRequested_) {
            break;
        }
    }

    EndLoop(settings, animation, report);
}

void RunEngine::EndLoop(RunSettings& settings, const RunAnimation& animation, RunReport& report)
{
    const bool animated = animation.Gif != nullptr || animation.Frames != nullptr;
    imaging::AnimatedGif* gif = animation.Gif.get();
    // The last still picture is whole on the disk, under its name, before the run says anything.
    CollectStillPictures(report);
    StopIfMemoryRanShort();
    // The index lists the pictures on the disk, also of a run that was stopped.
    WriteFrameIndex(settings, report);
    if (gif && gif->FrameCount() > 0) {
        report.AniDelaySeconds = settings.Picture.AniDelaySeconds;
    }
    if (CancelRequested_) {
        report.Outcome = RunOutcome::Cancelled;
        return; // nothing more is written and nothing is asked
    }
    if (gif && report.Skipped == 0) {
        FinishAnimatedGif(*gif, settings, report);
        if (report.Outcome == RunOutcome::Cancelled) {
            return;
        }
    }
    if (animation.Frames && report.Skipped == 0) {
        FinishAnimation(*animation.Frames, settings, report);
    }
    report.Outcome = SureCancel_ ? RunOutcome::Cancelled : RunOutcome::Finished;
    if (animated && SureCancel_) {
        Converting_ = false;
        return;
    }
    TellOutcome(report);
}

RunEngine::NameDecision RunEngine::DecideOnName(const std::string& fileName, bool animated, RunReport& report)
{
    std::string existsFailure;
    if (!SureYesToAll_ && EntryExists(fileName, existsFailure)) {
        const OverwriteAnswer answer = host_.AskOverwrite(MakeOverwriteQuestion(fileName));
        source_.ProcessEvents();
        switch (answer) {
        case OverwriteAnswer::Cancel:
            SureCancel_ = true;
            ++report.Skipped;
            return NameDecision::StopRun;
        case OverwriteAnswer::Skip:
            ++report.Skipped;
            // A skipped animation leaves the existing file untouched and writes none.
            return animated ? NameDecision::StopRun : NameDecision::SkipPicture;
        case OverwriteAnswer::ReplaceAll:
            SureYesToAll_ = true;
            break;
        case OverwriteAnswer::Replace:
            // The one animation file is the whole run: replacing it answers for every frame.
            SureYesToAll_ = SureYesToAll_ || animated;
            break;
        }
    }
    if (!existsFailure.empty()) {
        // Whether the name is taken is unknown, so nothing may be written under it.
        CountFailure(report, existsFailure);
        return NameDecision::SkipPicture;
    }
    return NameDecision::Write;
}

void RunEngine::TellOutcome(RunReport& report)
{
    if (report.GifFramesKept > 0 && !report.LastWrittenFile.empty()) {
        // The GIF is shorter than the run asked for: say so rather than leave it to be found.
        source_.ProcessEvents();
        host_.TellGifFramesKept(report.GifFramesKept, report.PictureCount);
    }
    if (report.HasProblems()) {
        // Pictures are missing: say which and why instead of reporting a finished task.
        source_.ProcessEvents();
        host_.ShowTips(RunProblemsText(report));
    } else if (report.Skipped < report.CompletedPasses) {
        AskCompletion(report);
    }
    source_.ProcessEvents();
    Converting_ = false;
}

imaging::GifFrameResult RunEngine::WritePicture(const std::string& fileName, RunSettings& settings,
                                                AnimationTarget target, RunReport& report)
{
    // A decoder that gives no picture (one could not be decoded) leaves the number with the last
    // picture of this run, which it repeats. Before the first picture there is nothing to repeat:
    // the number has no picture.
    std::shared_ptr<const media::IHeldPicture> picture = source_.HoldCurrent();
    if (!picture) {
        picture = lastPicture_;
    }
    if (!picture) {
        ++report.NotDecoded;
        return imaging::GifFrameResult::Added;
    }
    lastPicture_ = picture;
    return WriteHeldPicture(std::move(picture), fileName, settings, target, report);
}

imaging::GifFrameResult RunEngine::WriteHeldPicture(std::shared_ptr<const media::IHeldPicture> picture,
                                                    const std::string& fileName, RunSettings& settings,
                                                    AnimationTarget target, RunReport& report)
{
    if (target.Gif == nullptr && target.Frames == nullptr) {
        // A still picture is converted, prepared and encoded on a thread of its own, beside the
        // pictures before it, while the decoder moves on to the next ones: converting, resizing,
        // effects and encoding take longer than decoding. Each encoding works in a writer of its
        // own; the files are then written one after the other in number order.
        const std::int32_t width = state_.VideoWidth;
        const std::int32_t height = state_.VideoHeight;
        auto encode = [writers = stillWriters_, number = stillsSubmitted_++, picture, settings, width, height] {
            try {
                WorkerPictureWriters::Loan loan = writers->Borrow(number);
                return EncodeStill(loan.Writer(), *picture, settings, width, height);
            } catch (const std::bad_alloc&) {
                throw imaging::NotEnoughMemory(PicturesOfTheRun(settings, width, height));
            }
        };
        CountStillOutcomes(stills_.Submit(fileName, std::move(encode)), report);
        return imaging::GifFrameResult::Added;
    }
    // An animation's frames go in one after the other, and whether an animated GIF's strip is
    // full must be known before the next picture.
    try {
        TakePicture(writer_, *picture);
        writer_.ResizeWorkingPicture(settings.Size, state_.VideoWidth, state_.VideoHeight);
        ApplyPictureEffect(settings.Effect, writer_.Working());
        source_.ProcessEvents();
        if (target.Frames != nullptr) {
            writer_.AddAnimationFrame(*target.Frames);
            ++report.Written;
            return imaging::GifFrameResult::Added;
        }
        const imaging::GifFrameResult result = writer_.WritePictureFile(fileName, settings.Picture, target.Gif);
        if (result == imaging::GifFrameResult::StripFull) {
            report.GifFramesKept = target.Gif->FrameCount();
        }
        if (result == imaging::GifFrameResult::Added) {
            ++report.Written;
        }
        return result;
    } catch (const std::bad_alloc&) {
        // Every picture after it would need the same memory: the run ends here.
        throw imaging::NotEnoughMemory(PicturesOfTheRun(settings));
    } catch (const std::exception& error) {
        // One picture that cannot be prepared or written is skipped; the run goes on.
        CountFailure(report, error.what());
        return imaging::GifFrameResult::Added;
    }
}

RunEngine::RunAnimation RunEngine::MakeAnimation(const RunSettings& settings)
{
    RunAnimation animation;
    if (!IsAnimation(settings)) {
        return animation;
    }
    const auto [width, height] = imaging::RequestedSize(settings.Size, state_.VideoWidth, state_.VideoHeight);
    try {
        if (IsAnimatedGif(settings)) {
            animation.Gif = imaging::CreateAnimatedGif(settings.Picture, width, height);
        } else {
            animation.Frames = imaging::CreateAnimation(settings.Picture, width, height);
        }
    } catch (const std::bad_alloc&) {
        throw imaging::NotEnoughMemory(AnimationName(settings) + " of " + SizeText(settings));
    }
    return animation;
}

const std::vector<media::FrameStamp>& RunEngine::Stamps()
{
    if (!stamps_) {
        stamps_ = source_.FrameStamps();
        if (!stamps_) {
            throw std::runtime_error("The frames of this video cannot be told apart: its file gives its pictures "
                                     "no times to count them by.");
        }
    }
    return *stamps_;
}

void RunEngine::NotePicture(const std::string& fileName, std::int32_t number, const ChosenFrame& frame, bool animated,
                            RunReport& report, std::optional<double> score)
{
    PictureRecord record{number, FileNamePart(fileName), frame.Number, frame.TimeUs, frame.Key, score};
    if (animated) {
        // Frames of the animated GIF are in it once added; the GIF itself is written at the end.
        report.Pictures.push_back(std::move(record));
    } else {
        pendingRecords_[fileName] = std::move(record);
    }
}

void RunEngine::WriteFrameIndex(const RunSettings& settings, const RunReport& report)
{
    if (settings.Index == FrameIndexFormat::None || IsAnimation(settings)) {
        return;
    }
    const std::string path = FrameIndexPath(PictureFolderOf(settings),
                                            PictureBaseName(settings.VideoPath), settings.Index);
    try {
        std::vector<PictureRecord> listed = report.Pictures;
        listed.insert(listed.end(), report.KeptPictures.begin(), report.KeptPictures.end());
        std::stable_sort(listed.begin(), listed.end(),
                         [](const PictureRecord& a, const PictureRecord& b) { return a.Number < b.Number; });
        imaging::WriteFileAtomically(path, FrameIndexBytes(listed, settings.Index));
    } catch (const std::exception& error) {
        throw std::runtime_error("The index of the pictures could not be written to " + path + ": " + error.what());
    }
}

bool RunEngine::MoveOntoChosenFrame(std::int64_t timeUs, bool first, bool keyFramesOnly)
{
    try {
        return MoveOntoFrame(timeUs, first, keyFramesOnly);
    } catch (const std::bad_alloc&) {
        throw imaging::NotEnoughMemory("decoding the video");
    } catch (const std::exception&) {
        return false;
    }
}

bool RunEngine::MoveOntoFrame(std::int64_t timeUs, bool first, bool keyFramesOnly)
{
    // Exact: the decoder's own time of the picture, never a counted one, must be the frame's.
    const bool behind = source_.HasPicture() && source_.DecodedTimeUs() > timeUs;
    // The key frame the decoder holds already (the first picture, which the load showed) is
    // taken as it is, and reading goes on from it: no seek back to decode it once more.
    const bool onItAlready = first && keyFramesOnly && source_.HasPicture() && source_.DecodedTimeUs() == timeUs &&
                             source_.GoOnFromCurrentKeyFrame();
    const bool seek = (first && !onItAlready) || behind ||
                      (!keyFramesOnly && source_.LandingOfSeek(timeUs) == media::SeekLanding::AheadOfReading);
    if (seek) {
        if (!source_.SeekTo(timeUs)) {
            return false;
        }
    } else {
        while (source_.DecodedTimeUs() < timeUs) {
            if (CancelRequested_ || !source_.StepToward(timeUs)) {
                break;
            }
            source_.KeepResponsive();
        }
    }
    return source_.HasPicture() && source_.DecodedTimeUs() == timeUs;
}

void RunEngine::ChosenFramesLoop(RunSettings& settings, RunReport& report)
{
    settings.Picture.FormatIndex = static_cast<int>(imaging::WrittenOutputFormat(settings.Picture.FormatIndex).Format);
    const bool animated = IsAnimation(settings);
    const std::string extension = OutputExtensionFor(settings.Picture.FormatIndex);
    const std::string base = PictureBaseName(settings.VideoPath);
    const std::string folder = PictureFolderOf(settings);
    const PictureNameTemplate names(settings.NameTemplate);

    const std::vector<ChosenFrame> frames =
        ChooseFrames(settings.Choice, Stamps(), state_.StartPointUs, state_.EndPointUs, state_.DurationUs);
    const auto count = static_cast<std::int32_t>(frames.size());
    report.PictureCount = count;
    const RunAnimation animation = MakeAnimation(settings);
    if (!animated) {
        PrepareStillEncodings(settings);
    }

    const bool keyFramesOnly = settings.Choice.Mode == FrameChoiceMode::KeyFrames;
    std::optional<ScopedKeyFramesOnly> keyFrames;
    if (keyFramesOnly) {
        keyFrames.emplace(source_);
    }
    media::TargetPlan planned;
    for (const ChosenFrame& frame : frames) {
        planned.Times.push_back(frame.TimeUs);
    }
    // Every picture between the chosen frames that nothing refers to may be left out.
    const ScopedTargetPlan plan(source_, planned);
    std::optional<NearDuplicates> similar;
    if (settings.Choice.SkipSimilarBelow) {
        similar.emplace(*settings.Choice.SkipSimilarBelow);
    }

    Report(ProgressStage::Pictures, 0, count);
    for (std::int32_t j = 0; j < count; ++j) {
        if (CancelRequested_) {
            break;
        }
        Report(ProgressStage::Pictures, j + 1, count);
        source_.ProcessEvents();
        const ChosenFrame& frame = frames[static_cast<std::size_t>(j)];
        const bool onFrame = MoveOntoChosenFrame(frame.TimeUs, j == 0, keyFramesOnly);
        if (CancelRequested_) {
            break;
        }
        ++report.CompletedPasses;
        if (!onFrame) {
            // Never another frame in its place: the picture would say it is a frame it is not.
            ++report.NotDecoded;
            continue;
        }
        state_.PositionUs = frame.TimeUs;
        if (!KeepsCurrentPicture(similar, report)) {
            continue;
        }
        const std::string fileName =
            animated ? PictureFileNameIn(folder, base, j, count, extension, true)
                     : folder + names.Render(base, j, count, frame.Number, frame.TimeUs) + "." + extension;
        report.LastFile = fileName;
        const NameDecision decision = DecideOnName(fileName, animated, report);
        if (decision == NameDecision::StopRun) {
            break;
        }
        if (decision == NameDecision::SkipPicture && settings.ListKeptPictures && !animated) {
            report.KeptPictures.push_back(PictureRecord{j, FileNamePart(fileName), frame.Number, frame.TimeUs, frame.Key, std::nullopt});
        }
        if (decision == NameDecision::Write) {
            NotePicture(fileName, j, frame, animated, report);
            lastPicture_.reset(); // the picture is the frame's own or none
            if (WritePicture(fileName, settings, animation.Target(), report) == imaging::GifFrameResult::StripFull) {
                break;
            }
        }
        StopIfMemoryRanShort();
    }
    EndLoop(settings, animation, report);
}

bool RunEngine::KeepsCurrentPicture(std::optional<NearDuplicates>& similar, RunReport& report)
{
    if (!similar) {
        return true;
    }
    const std::shared_ptr<const media::IHeldPicture> picture = source_.HoldCurrent();
    if (!picture) {
        return true; // no picture to compare: writing it counts it as not decoded
    }
    OfferedFrame measured;
    try {
        Measure(*picture, ContentNeeds{true, false}, measured);
    } catch (const std::runtime_error&) {
        return true; // writing it fails with the reason
    }
    if (similar->Keep(measured.Signature)) {
        return true;
    }
    report.LeftOutAsSimilar = similar->LeftOut();
    return false;
}

void RunEngine::ContentLoop(RunSettings& settings, double picturesPerSecond, RunReport& report)
{
    settings.Picture.FormatIndex = static_cast<int>(imaging::WrittenOutputFormat(settings.Picture.FormatIndex).Format);
    const bool animated = IsAnimation(settings);
    const std::string extension = OutputExtensionFor(settings.Picture.FormatIndex);
    const std::string base = PictureBaseName(settings.VideoPath);
    const std::string folder = PictureFolderOf(settings);
    const PictureNameTemplate names(settings.NameTemplate);

    // The same request a preview of the choice scans (ScanContent), so that both find the same frames.
    const ContentScanRequest request = ScanRequestFor(settings.Choice, state_, picturesPerSecond);
    const std::vector<media::FrameStamp>& stamps = Stamps();
    const std::vector<ChosenFrame> frames = FramesToOffer(request, stamps);
    const IntervalRule intervals = IntervalsOf(settings.Choice, stamps, request.StartUs, request.EndUs,
                                               request.PictureStepUs, request.PictureCount);
    ContentSelection selection(settings.Choice, request.FramesPerSecond, intervals);
    const auto total = static_cast<std::int32_t>(frames.size());
    // How many pictures there can be at most, for the digits of their numbers: the intervals, or
    // every frame for the shots.
    std::int32_t mostPictures = total;
    if (settings.Choice.Mode == FrameChoiceMode::EveryNthFrame) {
        mostPictures = static_cast<std::int32_t>((total + intervals.EveryN - 1) / intervals.EveryN);
    } else if (settings.Choice.Mode == FrameChoiceMode::PicturesPerSecond) {
        mostPictures = state_.OutputPictureCount;
    }
    const RunAnimation animation = MakeAnimation(settings);
    if (!animated) {
        PrepareStillEncodings(settings);
    }
    // Every frame is wanted: the plan lets the decoder leave none out.
    media::TargetPlan planned;
    for (const ChosenFrame& frame : frames) {
        planned.Times.push_back(frame.TimeUs);
    }
    const ScopedTargetPlan plan(source_, planned);

    std::int32_t number = 0;
    bool stopped = false;
    // Writes a chosen frame as the next picture; false when the run ends at it.
    const auto write = [&](ContentPick& pick) {
        ++report.CompletedPasses;
        const std::int32_t j = number++;
        const std::string fileName =
            animated ? PictureFileNameIn(folder, base, j, mostPictures, extension, true)
                     : folder + names.Render(base, j, mostPictures, pick.Frame.Number, pick.Frame.TimeUs) + "." +
                           extension;
        report.LastFile = fileName;
        const NameDecision decision = DecideOnName(fileName, animated, report);
        if (decision == NameDecision::StopRun) {
            return false;
        }
        if (decision == NameDecision::SkipPicture && settings.ListKeptPictures && !animated) {
            report.KeptPictures.push_back(
                PictureRecord{j, FileNamePart(fileName), pick.Frame.Number, pick.Frame.TimeUs, pick.Frame.Key, pick.Score});
        }
        if (decision == NameDecision::Write) {
            NotePicture(fileName, j, pick.Frame, animated, report, pick.Score);
            if (WriteHeldPicture(std::move(pick.Picture), fileName, settings, animation.Target(), report) ==
                imaging::GifFrameResult::StripFull) {
                return false;
            }
        }
        StopIfMemoryRanShort();
        return true;
    };
    const auto writeAll = [&](std::vector<ContentPick> picks) {
        for (ContentPick& pick : picks) {
            if (!stopped && !write(pick)) {
                stopped = true;
            }
        }
    };

    Report(ProgressStage::Pictures, 0, total);
    for (std::int32_t k = 0; k < total && !stopped; ++k) {
        if (CancelRequested_) {
            break;
        }
        Report(ProgressStage::Pictures, k + 1, total);
        source_.ProcessEvents();
        const ChosenFrame& frame = frames[static_cast<std::size_t>(k)];
        const bool onFrame = MoveOntoChosenFrame(frame.TimeUs, k == 0, false);
        if (CancelRequested_) {
            break;
        }
        // A frame the video gives no picture for is never chosen: nothing stands in for it.
        std::shared_ptr<const media::IHeldPicture> picture = onFrame ? source_.HoldCurrent() : nullptr;
        if (!picture) {
            continue;
        }
        state_.PositionUs = frame.TimeUs;
        OfferedFrame offered;
        offered.Frame = frame;
        offered.Picture = std::move(picture);
        try {
            Measure(*offered.Picture, selection.Needs(), offered);
        } catch (const std::runtime_error& error) {
            CountFailure(report, error.what());
            continue;
        }
        writeAll(selection.Offer(offered));
    }
    if (!CancelRequested_ && !stopped) {
        writeAll(selection.Finish());
    }
    report.PictureCount = number;
    report.LeftOutAsSimilar = selection.LeftOutAsSimilar();
    EndLoop(settings, animation, report);
}

void RunEngine::TakePicture(imaging::PictureWriter& writer, const media::IHeldPicture& picture)
{
    if (!picture.CopyTo(writer.Working())) {
        throw std::runtime_error("the decoded picture could not be converted");
    }
}

std::vector<std::uint8_t> RunEngine::EncodeStill(imaging::PictureWriter& writer, const media::IHeldPicture& picture,
                                                  const RunSettings& settings, std::int32_t videoWidth,
                                                  std::int32_t videoHeight)
{
    // A JPEG or AVIF of the video's own size and colours is encoded from the decoded planes:
    // converting them to RGB only for the encoder to convert them back costs as much as the
    // encoding (JPEG), and takes a little of the picture's detail on the way (AVIF).
    const auto format = static_cast<imaging::OutputFormat>(settings.Picture.FormatIndex);
    const bool plainPicture = (format == imaging::OutputFormat::Jpeg || format == imaging::OutputFormat::Avif) &&
                              settings.Effect == PictureEffect::None &&
                              imaging::RequestedSize(settings.Size, videoWidth, videoHeight) ==
                                  std::pair<int, int>(videoWidth, videoHeight);
    if (const auto planes = plainPicture ? picture.Yuv420() : std::nullopt;
        planes && planes->Width == videoWidth && planes->Height == videoHeight) {
        return format == imaging::OutputFormat::Jpeg ? writer.EncodeJpeg(*planes, settings.Picture)
                                                     : writer.EncodeAvif(*planes, settings.Picture);
    }
    // A 16-bit PNG or TIFF keeps the samples of a deeper video as they are, at its own size.
    const std::optional<imaging::DeepFormat> deepFormat = imaging::DeepFormatOf(settings.Picture);
    const bool deep = deepFormat && settings.Effect == PictureEffect::None &&
                      imaging::RequestedSize(settings.Size, videoWidth, videoHeight) ==
                          std::pair<int, int>(videoWidth, videoHeight);
    if (const auto deepPicture = deep ? picture.Deep() : std::nullopt) {
        imaging::SaveParameters parameters = writer.Parameters();
        parameters.TiffCompress = settings.Picture.TiffCompress;
        if (auto bytes = imaging::EncodeDeepPicture(*deepPicture, *deepFormat, parameters)) {
            return std::move(*bytes);
        }
    }
    TakePicture(writer, picture);
    writer.ResizeWorkingPicture(settings.Size, videoWidth, videoHeight);
    ApplyPictureEffect(settings.Effect, writer.Working());
    return writer.EncodePicture(settings.Picture);
}

void RunEngine::PrepareStillEncodings(const RunSettings& settings)
{
    std::size_t encodings = stillEncodingsAtOnce_;
    if (encodings == 0) {
        const auto [width, height] = imaging::RequestedSize(settings.Size, state_.VideoWidth, state_.VideoHeight);
        encodings = StillPictureEncodingsAtOnce(
            UsableProcessors(), AvailableMemoryBytes(),
            StillPictureBytes(state_.VideoWidth, state_.VideoHeight, width, height));
    }
    stills_.SetEncodingsAtOnce(encodings);
    stillWriters_ = std::make_shared<WorkerPictureWriters>(writer_.Parameters());
    stillsSubmitted_ = 0;
}

void RunEngine::CollectStillPictures(RunReport& report)
{
    CountStillOutcomes(stills_.Drain(), report);
    // The parameters carry over to the next run and the capture as after pictures written one
    // after the other in this writer.
    if (stillWriters_) {
        if (const std::optional<imaging::SaveParameters> left = stillWriters_->ParametersLeft()) {
            writer_.Parameters() = *left;
        }
        stillWriters_.reset();
    }
}

void RunEngine::CountStillOutcomes(const std::vector<StillPictureOutcome>& outcomes, RunReport& report)
{
    for (const StillPictureOutcome& outcome : outcomes) {
        if (!outcome.ShortOfMemoryFor.empty()) {
            // Not a picture that failed on its own: the run ends at the next picture (see
            // StopIfMemoryRanShort).
            memoryShortage_ = outcome.ShortOfMemoryFor;
        } else if (outcome.Written) {
            ++report.Written;
            report.LastWrittenFile = outcome.FileName;
            if (const auto pending = pendingRecords_.find(outcome.FileName); pending != pendingRecords_.end()) {
                report.Pictures.push_back(std::move(pending->second));
                pendingRecords_.erase(pending);
            }
        } else if (!outcome.Failure.empty()) {
            CountFailure(report, outcome.Failure);
        }
    }
}

void RunEngine::FinishAnimatedGif(imaging::AnimatedGif& gif, RunSettings& settings, RunReport& report)
{
    imaging::GifFinishHost finishHost;
    finishHost.PumpEvents = [this](std::chrono::milliseconds wait) {
        if (wait.count() > 0) {
            source_.Delay(static_cast<int>(wait.count()));
        } else {
            source_.ProcessEvents();
        }
    };
    finishHost.FrameProgress = [this](int frame, int frameCount) {
        Report(ProgressStage::GifFrames, frame, frameCount);
    };
    finishHost.WriteProgress = [this](imaging::GifWriteStage stage, int percentDone) {
        switch (stage) {
        case imaging::GifWriteStage::Starting:
            Report(ProgressStage::GifWrite, 0, 100);
            break;
        case imaging::GifWriteStage::Running:
            Report(ProgressStage::GifWrite, percentDone, 100);
            break;
        case imaging::GifWriteStage::Ending:
            Report(ProgressStage::GifWrite, 100, 100);
            break;
        }
    };
    // The cancel button (or Ctrl-C) reaches a long "Best Quality" finish too, also while it makes
    // its palette.
    finishHost.StopRequested = [this] { return CancelRequested_; };
    finishHost.PollDuringStep = [this] {
        source_.ProcessEvents();
        return CancelRequested_;
    };
    try {
        if (imaging::FinishAnimatedGif(gif, report.LastFile, settings.Picture, finishHost)) {
            report.LastWrittenFile = report.LastFile;
        }
    } catch (const imaging::GifFinishStopped&) {
        report.Outcome = RunOutcome::Cancelled;
    } catch (const std::bad_alloc&) {
        throw imaging::NotEnoughMemory("the animated GIF of " + SizeText(settings));
    }
}

void RunEngine::FinishAnimation(imaging::Animation& animation, RunSettings& settings, RunReport& report)
{
    // The frames are encoded as they come; what is left is putting the file together and writing
    // it whole under its name. A failure to write it ends the run with its reason.
    try {
        if (animation.Finish(report.LastFile)) {
            report.LastWrittenFile = report.LastFile;
        }
    } catch (const std::bad_alloc&) {
        throw imaging::NotEnoughMemory(AnimationName(settings) + " of " + SizeText(settings));
    }
}

std::string RunEngine::AnimationName(const RunSettings& settings)
{
    switch (static_cast<imaging::OutputFormat>(settings.Picture.FormatIndex)) {
    case imaging::OutputFormat::AnimatedWebp:
        return "the animated WebP";
    case imaging::OutputFormat::Apng:
        return "the animated PNG";
    default:
        return "the animated GIF";
    }
}

RunEngine::Advance RunEngine::AdvanceToNextPicture(double picturesPerSecond)
{
    if (MovePositionOn(picturesPerSecond)) {
        return Advance::WindowDone;
    }
    const media::SeekLanding landing = source_.LandingOfSeek(state_.PositionUs);
    if (picturesPerSecond <= kSeekingRateLimit) {
        // Sparse pictures are sought, unless the seek would only go back to a key frame already
        // passed: decoding on from here passes the same pictures for less.
        if (landing == media::SeekLanding::ReadAlready && source_.CurrentTimeUs() < state_.PositionUs) {
            return DecodeOnToNextPicture();
        }
        return SeekToNextPicture();
    }
    if (landing == media::SeekLanding::AheadOfReading) {
        // The next picture lies beyond the next key frame: the seek there skips what decoding on
        // would decode for nothing, and lands on the same picture.
        return SeekToNextPicture();
    }
    // Decode forward: at least one new picture per step, then on to the first picture whose time
    // reaches the position. The window keeps answering on the way. A decoder that runs dry keeps
    // the video's last picture, which the remaining numbers then repeat.
    bool ranDry = !source_.StepToward(state_.PositionUs);
    if (!ranDry) {
        while (source_.CurrentTimeUs() < state_.PositionUs) {
            if (CancelRequested_) {
                break;
            }
            if (!source_.StepToward(state_.PositionUs)) {
                ranDry = true;
                break;
            }
            source_.KeepResponsive();
        }
    }
    return OutcomeOfMove(ranDry);
}

RunEngine::Advance RunEngine::SeekToNextPicture()
{
    if (!source_.SeekTo(state_.PositionUs)) {
        // The user gave the seek up: the decoder holds no picture of this number, so the loop
        // ends as after any advance that fails.
        return Advance::WindowDone;
    }
    return OutcomeOfMove(source_.CurrentTimeUs() < state_.PositionUs);
}

RunEngine::Advance RunEngine::DecodeOnToNextPicture()
{
    if (!source_.DecodeOnTo(state_.PositionUs)) {
        return Advance::WindowDone; // given up, as a seek can be
    }
    return OutcomeOfMove(source_.CurrentTimeUs() < state_.PositionUs);
}

RunEngine::Advance RunEngine::OutcomeOfMove(bool ranDry)
{
    if (!ranDry) {
        return Advance::Moved;
    }
    if (!ranDryAtUs_) {
        ranDryAtUs_ = state_.PositionUs;
    }
    return StreamEndedLongBefore(state_.PositionUs) ? Advance::StreamEnded : Advance::Moved;
}

bool RunEngine::MovePositionOn(double picturesPerSecond)
{
    state_.PositionUs = RoundToInt64(static_cast<double>(state_.PositionUs) +
                                     static_cast<double>(PictureStepUs(picturesPerSecond)));
    return source_.CurrentTimeUs() > state_.EndPointUs || state_.PositionUs > state_.EndPointUs;
}

void RunEngine::AskCompletion(RunReport& report)
{
    source_.ProcessEvents();
    report.CompletionAsked = true;
    if (host_.AskCompletion()) {
        host_.OpenOutput(report.LastFile);
    }
}

bool RunEngine::StreamEndedLongBefore(std::int64_t positionUs) const
{
    // A stream that ends a little before the end its file declares has its last picture repeated
    // for the remaining numbers. No honest file ends 10 s (or a tenth of what it really holds,
    // when that is longer) before its declared end; a header that claims more would otherwise
    // have its last picture written without end.
    const std::int64_t lastPictureUs = source_.CurrentTimeUs();
    const std::int64_t slackUs = std::max<std::int64_t>(kStreamEndSlackUs, (lastPictureUs - state_.StartPointUs) / 10);
    if (positionUs - lastPictureUs > slackUs) {
        return true;
    }
    // Pictures whose times leap far ahead (a stream whose clock jumps by an hour) were taken one
    // per number, each the first at or after its time, until they ran out at a position long
    // before their own times: the repeats are bounded by the pictures the run had, as above.
    if (ranDryAtUs_) {
        const std::int64_t heldUs = *ranDryAtUs_ - state_.StartPointUs;
        return positionUs - *ranDryAtUs_ > std::max<std::int64_t>(kStreamEndSlackUs, heldUs / 10);
    }
    return false;
}

bool RunEngine::EntryExists(const std::string& fileName, std::string& failure) const
{
    // The directory entry itself: a link counts as an existing file, whether or not it leads
    // anywhere, and is never followed.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(fileName, error);
    if (status.type() == fs::file_type::not_found) {
        return false;
    }
    if (error) {
        failure = "cannot tell whether " + fileName + " exists: " + error.message();
        return false;
    }
    return true;
}

void RunEngine::StopIfMemoryRanShort()
{
    if (!memoryShortage_.empty()) {
        throw imaging::NotEnoughMemory(memoryShortage_);
    }
}

std::string RunEngine::SizeText(const RunSettings& settings) const
{
    return SizeText(settings, state_.VideoWidth, state_.VideoHeight);
}

std::string RunEngine::SizeText(const RunSettings& settings, std::int32_t videoWidth, std::int32_t videoHeight)
{
    const auto [width, height] = imaging::RequestedSize(settings.Size, videoWidth, videoHeight);
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string RunEngine::PicturesOfTheRun(const RunSettings& settings) const
{
    return "pictures of " + SizeText(settings);
}

std::string RunEngine::PicturesOfTheRun(const RunSettings& settings, std::int32_t videoWidth, std::int32_t videoHeight)
{
    return "pictures of " + SizeText(settings, videoWidth, videoHeight);
}

void RunEngine::CountFailure(RunReport& report, const std::string& reason)
{
    ++report.Failed;
    if (report.FirstPictureFailure.empty()) {
        report.FirstPictureFailure = reason;
    }
}

std::string LeftOutText(const RunReport& report)
{
    if (report.LeftOutAsSimilar <= 0) {
        return {};
    }
    return std::to_string(report.LeftOutAsSimilar) +
           (report.LeftOutAsSimilar == 1 ? " picture was" : " pictures were") +
           " left out as near-duplicates of the picture written before them.";
}

std::string GifFramesKeptText(int kept, int total)
{
    return "Kept " + std::to_string(kept) + " of " + std::to_string(total) +
           " frames: an animated GIF of this height holds at most " + std::to_string(kept) + ".";
}

std::string RunProblemsText(const RunReport& report)
{
    std::string text;
    const auto line = [&text](const std::string& sentence) {
        if (!text.empty()) {
            text += '\n';
        }
        text += sentence;
    };
    const std::string of = " of " + std::to_string(report.PictureCount) + " pictures ";
    if (report.Failed > 0) {
        line(std::to_string(report.Failed) + of + "could not be written" +
             (report.FirstPictureFailure.empty() ? std::string(".") : ": " + report.FirstPictureFailure));
    }
    if (report.NotDecoded > 0) {
        line(std::to_string(report.NotDecoded) + of + "could not be decoded: the video gave no picture for them.");
    }
    if (report.PastStreamEnd > 0) {
        line(std::to_string(report.PastStreamEnd) + of + "were not written: the video's pictures end at " +
             ClockText(report.StreamEndUs) + ", long before the end its file declares.");
    }
    if (report.Outcome == RunOutcome::Failed && !report.FailureText.empty()) {
        line(report.FailureText);
    }
    return text;
}

} // namespace velmora::run
