// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Session.h"

#include "video/Preview.h"

namespace velmora::session {

Session::Session(IPreviewHost& display) : display_(display) {}

LoadResult Session::Load(const std::string& path)
{
    ForgetRun();
    const LoadResult result = LoadVideo(decoder_, path, state_);
    loaded_ = result.Ok();
    videoPath_ = loaded_ ? path : std::string{};
    return result;
}

frames::TimeWindowFault Session::ApplyTimeWindow(const UserChoices& choices)
{
    const std::int64_t start = choices.StartUs.value_or(0);
    const std::int64_t end = choices.EndUs.value_or(state_.DurationUs);
    const frames::TimeWindowFault fault = frames::TimeWindowFaultOf(start, end, state_.DurationUs);
    if (fault == frames::TimeWindowFault::None) {
        state_.StartPointUs = start;
        state_.EndPointUs = end;
        state_.PositionUs = start;
    }
    return fault;
}

run::RunSettings Session::RunSettingsFor(const UserChoices& choices) const
{
    run::RunSettings settings;
    settings.OutputFolder = choices.OutputFolder;
    settings.VideoPath = videoPath_;
    settings.Rate = choices.Rate;
    settings.Picture = choices.Picture;
    settings.Size = SizeOptionsOf(choices.Size);
    settings.Effect = choices.Effect;
    return settings;
}

std::string Session::RunRefusal(const UserChoices& choices) const
{
    return run::EncoderPathRefusal(RunSettingsFor(choices), state_);
}

run::RunReport Session::Run(const UserChoices& choices, run::IRunHost& host)
{
    engine_.reset();
    source_ = std::make_unique<run::DecoderFrameSource>(decoder_, state_, display_);
    engine_ = std::make_unique<run::RunEngine>(*source_, state_, writer_, host);
    return engine_->RUN_BUTTONClick(RunSettingsFor(choices));
}

void Session::CancelRun()
{
    if (engine_ != nullptr) {
        engine_->cancel_runClick();
    }
}

frames::CaptureOutcome Session::Capture(std::int64_t atUs, const UserChoices& choices, frames::ICaptureHost& host)
{
    // The capture takes the picture the preview would show at that time.
    Preview preview(decoder_, state_, display_);
    preview.MYSeek(atUs);
    return frames::CaptureToFile(writer_, decoder_, state_,
                                 frames::CaptureLook{SizeOptionsOf(choices.Size), choices.Effect}, host);
}

void Session::ForgetRun()
{
    engine_.reset();
    source_.reset();
}

void Session::Close()
{
    ForgetRun();
    decoder_.Close();
    state_ = VideoState{};
    videoPath_.clear();
    loaded_ = false;
}

} // namespace velmora::session
