// SPDX-License-Identifier: GPL-3.0-or-later
// The run's encoder path: the animated GIF in "Windows 256 Colors" written by one encoder task.
#include "run/RunEngine.h"

#include "frames/PictureEffect.h"
#include "media/EncoderOptions.h"
#include "media/FfmpegEncoder.h"
#include "run/GifTaskRequest.h"
#include "video/VideoState.h"

#include <chrono>
#include <stdexcept>

namespace velmora::run {
namespace {

// How long one turn of the wait sleeps when neither the front end nor the encoder has news:
// short enough that the cancel button answers at once, long enough not to spin a processor.
constexpr std::chrono::milliseconds kEncoderWaitTurn{10};

} // namespace

std::string EncoderPathRefusal(const RunSettings& settings, const VideoState& state)
{
    if (!TakesEncoderPath(settings)) {
        return {};
    }
    try {
        const media::GifTaskRequest request =
            GifTaskRequestFor(settings.Rate, settings.Size, state.StartPointUs, state.EndPointUs);
        return media::GifOutputRefusal(request, media::FrameSize{state.VideoWidth, state.VideoHeight});
    } catch (const std::invalid_argument& refused) {
        return refused.what();
    }
}

void RunEngine::FFEncoderVideoInputHook(PictureEffect effect, media::VideoHookInfo& info)
{
    ApplyPictureEffect(effect, info.Bitmap);
}

bool RunEngine::StartEncoderTask(const RunSettings& settings)
{
    if (!FFEncoder_) {
        FFEncoder_ = std::make_unique<media::FfmpegEncoder>();
        FFEncoder_->SetOnProgress([this](const media::EncoderProgressInfo& info) { FFEncoderProgress(info); });
        FFEncoder_->SetOnTerminate([this](const media::EncoderTerminateInfo& info) { FFEncoderTerminate(info); });
    }
    media::FfmpegEncoder& encoder = *FFEncoder_;
    auto failWith = [&](const std::string& why) {
        encoderFailure_ = why;
        host_.ShowMessage(kCannotConvertText + why);
        EncoderRunning_ = false;
        return false;
    };
    auto fail = [&] { return failWith(encoder.LastErrMsg()); };
    if (!encoder.ClearTasks()) {
        return fail();
    }
    // A rate or size that cannot be read is refused with the output, once the input has opened.
    media::GifTaskRequest request;
    std::string unreadable;
    try {
        request = GifTaskRequestFor(settings.Rate, settings.Size, state_.StartPointUs, state_.EndPointUs);
    } catch (const std::invalid_argument& refused) {
        unreadable = refused.what();
    }
    const int task = encoder.AddTask(settings.VideoPath, media::EncoderInputOptions{request.StartUs});
    if (task < 0) {
        return fail();
    }
    if (!unreadable.empty()) {
        encoder.ClearTasks(); // the refused task goes, as one whose output is refused
        return failWith(unreadable);
    }
    media::EncoderOutputOptions output;
    output.FileName = EncoderOutputNameIn(PictureFolderOf(settings), settings.VideoPath);
    output.DurationUs = request.DurationUs;
    output.FrameRate = request.FrameRate;
    output.Size = request.Size;
    output.VideoInputHook = settings.Effect != PictureEffect::None;
    output.ToneMap = settings.Picture.ToneMap;
    // The effect cannot change during the run: the hook keeps its own copy.
    const PictureEffect effect = settings.Effect;
    encoder.SetOnVideoInputHook([effect](media::VideoHookInfo& info) { FFEncoderVideoInputHook(effect, info); });
    if (encoder.SetOutput(task, output) < 0) {
        encoder.RemoveTask(task);
        return fail();
    }
    encoderFailure_.clear();
    if (!encoder.Start(1)) {
        return fail();
    }
    return true;
}

void RunEngine::FFEncoderProgress(const media::EncoderProgressInfo& info)
{
    encoderFramesWritten_ = info.FrameNumber;
    Report(ProgressStage::Encoding, info.CurrentDuration, info.TotalDuration);
}

void RunEngine::FFEncoderTerminate(const media::EncoderTerminateInfo& info)
{
    if (info.TaskIndex >= 0) {
        if (info.Exception) {
            encoderFailure_ = info.ExceptionMsg;
        }
        return;
    }
    EncoderRunning_ = false;
    // The whole bar. A stop asked for now would come too late to matter.
    host_.ShowProgress(RunProgress{ProgressStage::Encoding, 1, 1});
}

void RunEngine::EncoderPath(const RunSettings& settings, RunReport& report)
{
    if (report.PictureCount <= 0) {
        // A window that holds no picture at this rate writes nothing and asks nothing, as on the
        // picture loop's paths; the encoder would make a GIF of the window all the same.
        report.Outcome = RunOutcome::Finished;
        Converting_ = false;
        return;
    }
    encoderFramesWritten_ = 0;
    EncoderRunning_ = true;
    if (!StartEncoderTask(settings)) {
        report.Outcome = RunOutcome::Failed;
        report.FailureText = kCannotConvertText + encoderFailure_;
        Converting_ = false;
        return;
    }
    report.LastFile = EncoderOutputNameIn(PictureFolderOf(settings), settings.VideoPath);
    Report(ProgressStage::Encoding, 0, 0);
    while (EncoderRunning_) {
        source_.ProcessEvents();
        if (CancelRequested_) {
            FFEncoder_->Stop(true);
            FFEncoder_->DeliverEvents(); // the terminate events of the stopped task
            EncoderRunning_ = false;
            break;
        }
        FFEncoder_->WaitForEvents(kEncoderWaitTurn);
        FFEncoder_->DeliverEvents();
    }

    if (CancelRequested_) {
        report.Outcome = RunOutcome::Cancelled;
    } else if (!encoderFailure_.empty()) {
        // A task that failed wrote nothing: say why rather than offer to show a GIF.
        report.Outcome = RunOutcome::Failed;
        report.FailureText = "The animated GIF could not be written: " + encoderFailure_;
        source_.ProcessEvents();
        host_.ShowTips(report.FailureText);
        Converting_ = false;
        return;
    } else {
        report.Outcome = RunOutcome::Finished;
        report.LastWrittenFile = report.LastFile;
        report.Written = encoderFramesWritten_;
    }
    // Asked after a cancelled task as well; the output shows the GIF when it was written. The
    // task's last percentage (100 % once it has ended, even when stopped) is not left standing
    // beside the question.
    host_.HideProgressPercent();
    AskCompletion(report);
    source_.ProcessEvents();
    Converting_ = false;
}

} // namespace velmora::run
