// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Session.h"

#include "media/FfmpegDecoder.h"

#include <optional>
#include <stdexcept>

namespace velmora::session {

// Ties a decoder, the video's state, an optional preview and the run engine together, and governs
// when each is made, replaced or let go. Load fills the state, ApplyTimeWindow sets the window in
// it, and Run works on the result. EngineFor builds the engine over a source that reads through
// the preview if there is one, else straight from the decoder, and keeps it for later runs with
// the same host. Events handled during a load or run can call back in, hence the checks on Loading
// and Converting. Release leaves the decoder null, after which loading, running and capturing
// throw.
Session::Session(IPreviewHost& display, std::unique_ptr<media::IVideoDecoder> decoder)
    : display_(display), decoder_(decoder ? std::move(decoder) : std::make_unique<media::FfmpegDecoder>())
{
}

LoadResult Session::Load(const std::string& path, LoadReading reading)
{
    if (!decoder_) {
        throw std::logic_error("the session's decoder was released");
    }
    // The scope counts down again even when LoadVideo throws, so Loading() cannot stay true by
    // mistake. It is a count because a front end may already hold a scope around this call: the
    // depth is then 2 here and 1 afterwards.
    const LoadScope underWay(*this);
    const LoadResult result = LoadVideo(*decoder_, path, state_, reading);
    // A failed load leaves no path behind, so VideoPath() is empty whenever Loaded() is false.
    loaded_ = result.Ok();
    videoPath_ = loaded_ ? path : std::string{};
    return result;
}

Preview& Session::ShowPreview()
{
    if (!preview_) {
        if (engine_) {
            // A run made before reads the decoder directly; the next one reads through the preview.
            engine_.reset();
            // The source goes after the engine that reads it. With both gone, the next run makes
            // EngineFor build a new pair.
            source_.reset();
            engineHost_ = nullptr;
        }
        preview_ = std::make_unique<Preview>(*decoder_, state_, display_);
    }
    return *preview_;
}

frames::TimeWindowFault Session::ApplyTimeWindow(const UserChoices& choices)
{
    // With a video of 10 s and only a start of 4 s given, the window is 4000000 to 10000000 and
    // the position becomes 4000000.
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

// The path comes from the session, not from the choices. The time window is not among the
// settings: it lives in state_, so ApplyTimeWindow has to come before Run.
run::RunSettings Session::RunSettingsFor(const UserChoices& choices) const
{
    run::RunSettings settings;
    settings.OutputFolder = choices.OutputFolder;
    settings.VideoPath = videoPath_;
    settings.Rate = choices.Rate;
    settings.Picture = choices.Picture;
    settings.Size = choices.Size;
    settings.Effect = choices.Effect;
    settings.Choice = choices.Frames;
    settings.NameTemplate = choices.NameTemplate;
    settings.Index = choices.Index;
    settings.RecordFrames = choices.RecordFrames;
    return settings;
}

std::string Session::FrameChoiceRefusal(const UserChoices& choices) const
{
    // Only the choices by frame and by content count the frames.
    if (choices.Frames.ByRate() && !choices.Frames.ByContent()) {
        return {};
    }
    // A released decoder is answered like a video whose frames cannot be counted.
    const std::optional<std::vector<media::FrameStamp>> stamps = decoder_ ? decoder_->FrameStamps() : std::nullopt;
    if (!stamps) {
        return "the frames of this video cannot be counted: its file gives its pictures no times";
    }
    try {
        // Called only for its checks: the chosen frames are dropped, and the message of what it
        // throws becomes the refusal.
        run::ChooseFrames(choices.Frames, *stamps, state_.StartPointUs, state_.EndPointUs, state_.DurationUs);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return {};
}

std::optional<std::vector<media::FrameStamp>> Session::FrameStamps() const
{
    if (!decoder_ || !loaded_) {
        return std::nullopt;
    }
    return decoder_->FrameStamps();
}

std::string Session::RunRefusal(const UserChoices& choices) const
{
    return run::EncoderPathRefusal(RunSettingsFor(choices), state_);
}

run::RunReport Session::Run(const UserChoices& choices, run::IRunHost& host)
{
    return Run(RunSettingsFor(choices), host);
}

run::RunReport Session::Run(const run::RunSettings& settings, run::IRunHost& host)
{
    run::RunEngine& engine = EngineFor(host);
    // During a run this call only asks that run to stop, so the decoder's tone mapping must not
    // change under the pictures still being made.
    if (!engine.Converting()) {
        SetToneMapping(settings.Picture.ToneMap);
    }
    return engine.RUN_BUTTONClick(settings);
}

void Session::SetToneMapping(const imaging::ToneMapChoice& mode)
{
    if (decoder_) {
        decoder_->SetToneMapping(mode);
    }
}

media::VideoColour Session::Colour() const
{
    // Without a loaded video the answer is a default VideoColour.
    return decoder_ && loaded_ ? decoder_->FirstVideoStreamInfo().Colour : media::VideoColour{};
}

run::RunEngine& Session::EngineFor(run::IRunHost& host)
{
    if (!decoder_) {
        throw std::logic_error("the session's decoder was released");
    }
    // The engine of a run under way is never replaced: asked again, it stops that run.
    if (engine_ && (engineHost_ == &host || engine_->Converting())) {
        // During a run the given host may be another one; the running engine keeps the host it was
        // made with.
        return *engine_;
    }
    // Assigning source_ below destroys the old source, so the engine reading it has to go first.
    engine_.reset();
    if (preview_) {
        source_ = std::make_unique<run::PreviewFrameSource>(*preview_);
    } else {
        source_ = std::make_unique<run::DecoderFrameSource>(*decoder_, state_, display_);
    }
    engine_ = std::make_unique<run::RunEngine>(*source_, state_, writer_, host);
    // Both values may have been set before any engine existed; the session keeps them and hands
    // them to each engine it makes.
    engine_->SetStillEncodingsAtOnce(stillEncodingsAtOnce_);
    engine_->SetStillCommittedHook(stillCommitted_);
    engineHost_ = &host;
    return *engine_;
}

void Session::SetStillEncodingsAtOnce(std::size_t encodings)
{
    stillEncodingsAtOnce_ = encodings;
    if (engine_ != nullptr && !engine_->Converting()) {
        engine_->SetStillEncodingsAtOnce(encodings);
    }
}

void Session::SetStillCommittedHook(std::function<void(const std::string& fileName)> committed)
{
    stillCommitted_ = std::move(committed);
    if (engine_ != nullptr && !engine_->Converting()) {
        // The stored hook is passed on, as the parameter has been moved from.
        engine_->SetStillCommittedHook(stillCommitted_);
    }
}

void Session::CancelRun()
{
    if (engine_ != nullptr) {
        engine_->cancel_runClick();
    }
}

frames::CaptureOutcome Session::Capture(std::int64_t atUs, const UserChoices& choices, frames::ICaptureHost& host)
{
    if (!decoder_) {
        throw std::logic_error("the session's decoder was released");
    }
    // The capture takes the picture the preview would show at that time; without a shown video, a
    // preview of its own seeks for it.
    SetToneMapping(choices.Picture.ToneMap);
    std::optional<Preview> ownPreview;
    // A preview made here lives in ownPreview until the capture is done and is not kept as the
    // session's preview, so later runs still read the decoder directly.
    Preview& preview = preview_ ? *preview_ : ownPreview.emplace(*decoder_, state_, display_);
    // CaptureCurrent takes the picture the decoder holds, so the seek must come before it, and the
    // tone mapping before the seek.
    preview.MYSeek(atUs);
    return CaptureCurrent(frames::CaptureLook{choices.Size, choices.Effect, choices.Picture.Depth}, host);
}

frames::CaptureOutcome Session::CaptureCurrent(const frames::CaptureLook& look, frames::ICaptureHost& host)
{
    if (!decoder_) {
        throw std::logic_error("the session's decoder was released");
    }
    return frames::CaptureToFile(writer_, *decoder_, state_, look, host);
}

void Session::Close()
{
    if (decoder_) {
        decoder_->Close();
    }
    // The state is reset in place, because the preview, source and engine were made with this same
    // object. The decoder object also stays, unlike in Release, so another Load can follow.
    state_ = VideoState{};
    videoPath_.clear();
    loaded_ = false;
}

bool Session::ReleaseWhenIdle(bool playerBusy, const std::function<void()>& beforeRelease)
{
    // A load, a seek or a playback loop still under way (the close came in while it handled
    // events) lets the machinery go when it returns.
    if (!closing_ || InUse(playerBusy)) {
        return false;
    }
    // The front end's player has to be gone before Release destroys the preview. After a release,
    // another call runs this again and still returns true.
    if (beforeRelease) {
        beforeRelease();
    }
    Release();
    return true;
}

void Session::Release()
{
    // Users go before what they use: the engine reads the source, the source may read the preview,
    // and the preview was made on the decoder. Another order would leave one of them referring to
    // a destroyed object. Resetting an empty pointer does nothing, so a second Release is
    // harmless.
    engine_.reset();
    engineHost_ = nullptr;
    source_.reset();
    preview_.reset();
    decoder_.reset();
}

} // namespace velmora::session
