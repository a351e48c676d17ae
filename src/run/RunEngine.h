// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frames/PictureEffect.h"
#include "imaging/AnimatedGif.h"
#include "imaging/AnimatedPictures.h"
#include "imaging/FileOutput.h"
#include "imaging/Picture.h"
#include "imaging/PictureOptions.h"
#include "imaging/PictureWriter.h"
#include "run/ContentSelection.h"
#include "run/FrameChoice.h"
#include "run/FrameIndex.h"
#include "run/FrameSource.h"
#include "run/OrderedPictureWriter.h"
#include "run/OutputNaming.h"
#include "run/PictureRate.h"
#include "run/RunProgress.h"
#include "run/StillPictureWorkers.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
struct VideoState;
namespace media {
class FfmpegEncoder;
struct EncoderProgressInfo;
struct EncoderTerminateInfo;
struct VideoHookInfo;
} // namespace media
} // namespace velmora

namespace velmora::run {

// Everything a run reads from the window's controls, taken once when RUN is pressed.
struct RunSettings {
    std::string OutputFolder;          // the output-folder box
    // A folder below OutputPics for this run's files ("day1/clip/", with its trailing "/"), made
    // by the run; empty: OutputPics itself, as always.
    std::string PictureSubfolder;
    std::string VideoPath;             // the path box: the loaded video's full name
    // Pictures per second, as each front end read it from its own text (the window in the
    // user's locale, the command line with "."); a run with a rate of 0 or less does nothing.
    PictureRate Rate;
    imaging::PictureOptions Picture; // format and its options
    imaging::SizeOptions Size;       // output size and interpolation
    PictureEffect Effect = PictureEffect::None;
    // Which frames the run takes: by the rate above (the default), or by frame.
    FrameChoice Choice;
    // The numbered files' names (see PictureNameTemplate) and the index written beside them.
    std::string NameTemplate = "{base}{n}";
    FrameIndexFormat Index = FrameIndexFormat::None;
    // Whether the report lists the frame of every picture written (RunReport::Pictures) also
    // where neither the names nor an index need it.
    bool RecordFrames = false;
    // Whether a picture left as it was because its file exists is listed in the index beside the
    // ones written (RunReport::KeptPictures): a run that goes on where an earlier one of the same
    // settings stopped keeps that run's pictures, and its index lists them all.
    bool ListKeptPictures = false;
};

enum class OverwriteAnswer {
    Replace,
    ReplaceAll,
    Skip,  // also what closing the question without a button means
    Cancel,
};

// What the run needs from its front end besides its frame source (which seeks and pumps events).
// The window implements it with its controls and message boxes, the command line with its options.
// "Kept 87 of 300 frames: an animated GIF of this height holds at most 87."
std::string GifFramesKeptText(int kept, int total);

class IRunHost {
public:
    virtual ~IRunHost() = default;

    // Disable every control but the cancel button / enable them again.
    virtual void LockInterface() = 0;
    virtual void UnlockInterface() = 0;
    // The output folder with its trailing separator, as the window shows it from now on.
    virtual void SetOutputFolderText(const std::string& folder) = 0;

    // How far the run has come. Returns true to ask the run to stop (as the cancel button does),
    // which a long "Best Quality" finish heeds too.
    virtual bool ShowProgress(const RunProgress& progress) = 0;
    // The run is over: its progress goes, and the seek bar shows `positionUs` again.
    virtual void ProgressEnded(std::int64_t positionUs) = 0;
    // The percentage goes while the strip stays as it is: the encoder path's completion question
    // comes after it, whether the task ended or was stopped.
    virtual void HideProgressPercent() = 0;

    virtual OverwriteAnswer AskOverwrite(const OverwriteQuestion& question) = 0;
    // A plain message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // The "Tips" box with an OK button that reports a failure which ended the run.
    virtual void ShowTips(const std::string& text) = 0;
    // "Task has been finished. Do you want to open output folder?" - true for Yes.
    virtual bool AskCompletion() = 0;
    // A "Best Quality" GIF was written with only `kept` of the run's `total` pictures: its strip
    // was full (GifFramesKeptText). Said before the completion question.
    virtual void TellGifFramesKept(int kept, int total) { ShowMessage(GifFramesKeptText(kept, total)); }
    // Show the output: the file selected in its folder when it exists, else the folder.
    virtual void OpenOutput(const std::string& lastFile) = 0;
};

enum class RunOutcome {
    NotStarted,        // a check before the run failed (no video, no rate, ...)
    Finished,          // the picture loop ran out or the window was passed
    Cancelled,         // the cancel button, or Cancel at the overwrite question
    OutputFolderError, // no output folder, or OutputPics could not be made
    Failed,            // a failure ended the run (the animated GIF could not be written, ...)
};

struct RunReport {
    RunOutcome Outcome = RunOutcome::NotStarted;
    std::int32_t PictureCount = 0;    // pictures the window asked for
    std::int32_t Written = 0;         // pictures written (or frames added to the animated GIF)
    std::int32_t Skipped = 0;         // declined at the overwrite question
    std::int32_t Failed = 0;          // pictures that could not be prepared or written
    std::int32_t NotDecoded = 0;      // numbers for which the video gave no picture at all
    // Numbers left unwritten because the video's stream ended long before them (a header that
    // claims far more than the file holds).
    std::int32_t PastStreamEnd = 0;
    std::int64_t StreamEndUs = 0;     // the time of the last picture the stream gave, then
    std::int32_t CompletedPasses = 0; // passes of the picture loop that ran to their end
    // Pictures not written because they differed too little from the last one written (a choice
    // with SkipSimilarBelow): left out as asked, no problem of the run.
    std::int32_t LeftOutAsSimilar = 0;
    std::string LastFile;             // the last file name of the run
    // The last file this run wrote under its name; empty when it wrote none (every picture
    // skipped, failed, or the run stopped before its first).
    std::string LastWrittenFile;
    std::string FailureText;          // what ended a failed run, or why OutputPics could not be made
    std::string FirstPictureFailure;  // why the first picture that failed could not be written
    // The delay the frames of the animated GIF carry, when the run added any: the window shows
    // it again in its shortest form.
    std::optional<double> AniDelaySeconds;
    // The frames a "Best Quality" GIF's strip held when it was full and ended the picture loop;
    // 0 when it never was.
    std::int32_t GifFramesKept = 0;
    bool CompletionAsked = false;
    // The pictures written with their frames, in the order of their numbers, when the run knew
    // its frames (a choice by frame, names or an index that need them, or RecordFrames).
    std::vector<PictureRecord> Pictures;
    // The pictures whose existing files were kept, with their frames, when the settings ask for
    // them (RunSettings::ListKeptPictures).
    std::vector<PictureRecord> KeptPictures;

    // True when some numbers of the run have no whole picture (failed, not decoded, past the end
    // of the stream) or a failure ended the run.
    bool HasProblems() const
    {
        return Outcome == RunOutcome::Failed || Failed > 0 || NotDecoded > 0 || PastStreamEnd > 0;
    }
};

// The folder a run's files go into: OutputPics under the output folder, and the run's subfolder
// below it; with a trailing separator.
std::string PictureFolderOf(const RunSettings& settings);

// Whether a run with these settings writes its animated GIF through the encoder ("Windows 256
// Colors") rather than picture by picture.
bool TakesEncoderPath(const RunSettings& settings);

// Why the encoder cannot write the animated GIF these settings ask for from the loaded video
// (a rate faster than a GIF shows, a size the encoder does not take), in the words its task
// set-up would refuse it with; empty when it can, and for settings that do not take the encoder.
// A front end may ask before the run instead of letting it fail.
std::string EncoderPathRefusal(const RunSettings& settings, const VideoState& state);

// What went wrong in a run, one sentence a line ("3 of 20 pictures could not be written: ..."),
// as the window's "Tips" box and the command line show it; empty when nothing did.
std::string RunProblemsText(const RunReport& report);

// "3 pictures were left out as near-duplicates of the picture written before them." for a run
// that left pictures out as near-duplicates; empty when it left none out.
std::string LeftOutText(const RunReport& report);

// The conversion run: takes pictures from the time window of the loaded video at the chosen rate
// and writes them as numbered files, or as one animated GIF, into OutputPics under the output
// folder. It reads pictures through a frame source and works on the caller's thread, letting
// pending events run at fixed points through the source, so a window stays responsive and its
// cancel button reaches CancelRequested. `state` is the loaded video's (its time window, counts).
class RunEngine {
public:
    RunEngine(IFrameSource& source, VideoState& state, imaging::PictureWriter& writer, IRunHost& host);
    // Stops an encoder task still under way and waits for it.
    ~RunEngine();
    RunEngine(const RunEngine&) = delete;
    RunEngine& operator=(const RunEngine&) = delete;

    // RUN pressed: checks, locks the interface, runs, unlocks. Pressed again during a run it asks
    // the run to stop.
    RunReport RUN_BUTTONClick(const RunSettings& settings);
    // The cancel button: asks a run under way to stop after the current picture.
    void cancel_runClick();

    bool Converting() const { return Converting_; }
    bool CancelRequested() const { return CancelRequested_; }
    bool EncoderRunning() const { return EncoderRunning_; }

    // How many still pictures a run encodes side by side; 0 (the default): as many as the
    // processors and the memory allow (StillPictureEncodingsAtOnce). Set between runs.
    void SetStillEncodingsAtOnce(std::size_t encodings) { stillEncodingsAtOnce_ = encodings; }
    // Called on the writing thread with each still picture's name once it stands there whole.
    void SetStillCommittedHook(std::function<void(const std::string& fileName)> committed)
    {
        stills_.Committed = std::move(committed);
    }

    // The encoder's per-frame hook: the run's effect applied to the decoded frame in place (the
    // 32-bit variant of the effects). Called on the encoder's worker thread.
    static void FFEncoderVideoInputHook(PictureEffect effect, media::VideoHookInfo& info);

private:
    void main(RunSettings& settings, double picturesPerSecond, RunReport& report);
    void PictureLoop(RunSettings& settings, double picturesPerSecond, RunReport& report);
    // The loop of a choice by frame: each chosen frame in turn, exactly.
    void ChosenFramesLoop(RunSettings& settings, RunReport& report);
    // The loop of a choice by content: every frame of the time window decoded in turn and offered
    // to the selection, which says which of them are written.
    void ContentLoop(RunSettings& settings, double picturesPerSecond, RunReport& report);
    // False when the decoder's picture is to be left out as a near-duplicate of the last one
    // written (a choice with SkipSimilarBelow, not by content); counts it then.
    bool KeepsCurrentPicture(std::optional<NearDuplicates>& similar, RunReport& report);
    // The frames of the video as its container lists them; throws when they cannot be counted.
    const std::vector<media::FrameStamp>& Stamps();
    // Moves the decoder onto the picture whose own time is timeUs; false when it cannot be had.
    bool MoveOntoFrame(std::int64_t timeUs, bool first, bool keyFramesOnly);
    // MoveOntoFrame for a run's loop: a decoding fault is a frame not had, running short of memory
    // ends the run (imaging::NotEnoughMemory).
    bool MoveOntoChosenFrame(std::int64_t timeUs, bool first, bool keyFramesOnly);
    // Where the frames of a run that writes one file go: the animated GIF, or the animated WebP or
    // PNG; both null for numbered still pictures.
    struct AnimationTarget {
        imaging::AnimatedGif* Gif = nullptr;
        imaging::Animation* Frames = nullptr;
    };
    // The one file of an animated run while its frames come in; both empty for still pictures.
    struct RunAnimation {
        std::unique_ptr<imaging::AnimatedGif> Gif;
        std::unique_ptr<imaging::Animation> Frames;
        AnimationTarget Target() const { return {Gif.get(), Frames.get()}; }
    };
    // The animated GIF, WebP or PNG that the run's frames go into, or nothing for still pictures.
    RunAnimation MakeAnimation(const RunSettings& settings);
    // The end of both loops: the last pictures, the index, the animation file, the outcome.
    void EndLoop(RunSettings& settings, const RunAnimation& animation, RunReport& report);
    // What the index and the report say of the picture about to be written as fileName.
    void NotePicture(const std::string& fileName, std::int32_t number, const ChosenFrame& frame, bool animated,
                     RunReport& report, std::optional<double> score = std::nullopt);
    void WriteFrameIndex(const RunSettings& settings, const RunReport& report);

    // The animated GIF in "Windows 256 Colors": one task of the encoder writes it while the run
    // waits, handling the front end's events and the encoder's.
    void EncoderPath(const RunSettings& settings, RunReport& report);
    // Sets up and starts the task; on failure tells the user once and clears EncoderRunning.
    bool StartEncoderTask(const RunSettings& settings);
    void FFEncoderProgress(const media::EncoderProgressInfo& info);
    void FFEncoderTerminate(const media::EncoderTerminateInfo& info);
    // Prepares the decoder's picture and writes it (or adds it to the GIF); a failure is counted
    // in the report and the run goes on.
    imaging::GifFrameResult WritePicture(const std::string& fileName, RunSettings& settings,
                                         AnimationTarget target, RunReport& report);
    // The same for a picture held apart from the decoder.
    imaging::GifFrameResult WriteHeldPicture(std::shared_ptr<const media::IHeldPicture> picture,
                                             const std::string& fileName, RunSettings& settings,
                                             AnimationTarget target, RunReport& report);
    void FinishAnimatedGif(imaging::AnimatedGif& gif, RunSettings& settings, RunReport& report);
    // Writes the animated WebP or PNG under the run's one file name.
    void FinishAnimation(imaging::Animation& animation, RunSettings& settings, RunReport& report);
    // "the animated GIF", "the animated WebP", "the animated PNG": what the run's one file is.
    static std::string AnimationName(const RunSettings& settings);
    // Converts the picture into the writer's working picture; throws when it cannot.
    static void TakePicture(imaging::PictureWriter& writer, const media::IHeldPicture& picture);
    // Prepares and encodes the picture in `writer`: the bytes of its still picture file.
    static std::vector<std::uint8_t> EncodeStill(imaging::PictureWriter& writer, const media::IHeldPicture& picture,
                                                 const RunSettings& settings, std::int32_t videoWidth,
                                                 std::int32_t videoHeight);
    // Sets up the still pictures' encodings of a run: how many at once, and their writers.
    void PrepareStillEncodings(const RunSettings& settings);
    // Waits for every still picture of the run and counts what became of them.
    void CollectStillPictures(RunReport& report);
    void CountStillOutcomes(const std::vector<StillPictureOutcome>& outcomes, RunReport& report);
    // Throws imaging::NotEnoughMemory when a still picture failed for want of memory.
    void StopIfMemoryRanShort();
    // The size of the run's pictures, "640 x 360", and "pictures of 640 x 360".
    std::string SizeText(const RunSettings& settings) const;
    static std::string SizeText(const RunSettings& settings, std::int32_t videoWidth, std::int32_t videoHeight);
    std::string PicturesOfTheRun(const RunSettings& settings) const;
    static std::string PicturesOfTheRun(const RunSettings& settings, std::int32_t videoWidth,
                                        std::int32_t videoHeight);

    enum class Advance {
        Moved,       // the decoder holds the picture for the next number
        WindowDone,  // the next time lies past the end point
        StreamEnded, // the stream ended long before the next time: the header claims too much
    };
    Advance AdvanceToNextPicture(double picturesPerSecond);
    Advance SeekToNextPicture();
    Advance DecodeOnToNextPicture();
    // Moved, unless the pictures ran out long before the position: the header claims too much.
    Advance OutcomeOfMove(bool ranDry);
    // The completion question, and the output shown when the user wants it.
    void AskCompletion(RunReport& report);
    // Moves the position on by one picture step; true when the window is done with it.
    bool MovePositionOn(double picturesPerSecond);
    // What happens at a picture's name: asks the overwrite question when the name is taken.
    enum class NameDecision {
        Write,       // write the picture (a free name, or one to be replaced)
        SkipPicture, // leave this name alone and go on
        StopRun,     // Cancel, or a skipped animated GIF: the loop ends here
    };
    NameDecision DecideOnName(const std::string& fileName, bool animated, RunReport& report);
    // The end of a run that was not cancelled: the problems, or the completion question.
    void TellOutcome(RunReport& report);
    bool StreamEndedLongBefore(std::int64_t positionUs) const;
    // The position of the first advance of this run that found no further picture; the numbers
    // after it repeat the last one.
    std::optional<std::int64_t> ranDryAtUs_;
    // Whether a directory entry of that name exists; sets `failure` when that cannot be told.
    bool EntryExists(const std::string& fileName, std::string& failure) const;
    static void CountFailure(RunReport& report, const std::string& reason);
    // Shows the progress; a host that asks to stop is heard as the cancel button.
    void Report(ProgressStage stage, std::int64_t done, std::int64_t total);

    IFrameSource& source_;
    VideoState& state_;
    imaging::PictureWriter& writer_;
    IRunHost& host_;
    // The decoder's last picture in this run: a number without a picture of its own repeats it.
    std::shared_ptr<const media::IHeldPicture> lastPicture_;
    // The writers of the still pictures encoded side by side; they outlive the encodings.
    std::shared_ptr<WorkerPictureWriters> stillWriters_;
    std::int64_t stillsSubmitted_ = 0;
    std::size_t stillEncodingsAtOnce_ = 0;
    // The still pictures, prepared and written while the next ones are decoded, each in a writer
    // of its own (stillWriters_).
    OrderedPictureWriter stills_;
    std::unique_ptr<media::FfmpegEncoder> FFEncoder_;
    std::string encoderFailure_; // why the last encoder task failed, empty when it did not
    std::int32_t encoderFramesWritten_ = 0; // frames of the encoder's GIF, as its progress last said
    // The stamps of the video, read once per run when it needs them.
    std::optional<std::vector<media::FrameStamp>> stamps_;
    // Still pictures submitted but not yet known to be written, by file name.
    std::map<std::string, PictureRecord> pendingRecords_;
    bool recordFrames_ = false;
    // What memory ran short for while a still picture of this run was made; empty when it did not.
    std::string memoryShortage_;

    bool Converting_ = false;
    bool CancelRequested_ = false;
    bool SureYesToAll_ = false;
    bool SureCancel_ = false;
    bool EncoderRunning_ = false;
};

} // namespace velmora::run
