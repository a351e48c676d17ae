// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frames/CaptureFlow.h"
#include "frames/TimeWindow.h"
#include "imaging/PictureWriter.h"
#include "media/VideoDecoder.h"
#include "run/FrameSource.h"
#include "run/RunEngine.h"
#include "session/UserChoices.h"
#include "video/Preview.h"
#include "video/PreviewHost.h"
#include "video/VideoLoader.h"
#include "video/VideoState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora::session {

// One loaded video and everything that works on it: the decoder, the video's state, the preview
// when the video is shown, the source a run reads its pictures from, the picture writer and the
// run engine. A front end is a session plus its hosts: the display host given here (events, the
// display area), and the host of a run or a capture that shows progress and asks the questions.
class Session {
public:
    // `decoder` null: the FFmpeg decoder.
    explicit Session(IPreviewHost& display, std::unique_ptr<media::IVideoDecoder> decoder = nullptr);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens and probes the video (see LoadVideo); the path is kept as given for the run. The load
    // counts as under way (Loading) while it runs.
    LoadResult Load(const std::string& path, LoadReading reading = LoadReading::EveryFrame);
    // The video's path as it was loaded; empty without a video.
    const std::string& VideoPath() const { return videoPath_; }

    // A front end's whole load (naming the file, handling events, the load itself, showing the
    // video) counts as under way for as long as one of these lives; a load inside it is refused.
    class LoadScope {
    public:
        explicit LoadScope(Session& session) : count_(session.loadDepth_) { ++count_; }
        ~LoadScope() { --count_; }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        int& count_;
    };
    // True while a load is under way (its events are being handled).
    bool Loading() const { return loadDepth_ > 0; }
    bool Loaded() const { return loaded_; }
    // False once Release let the decoder go: nothing can be loaded, run or captured any more.
    bool HasDecoder() const { return decoder_ != nullptr; }
    const VideoState& State() const { return state_; }
    // The window keeps its presentation of the video (the current frame, the markers' points) here.
    VideoState& State() { return state_; }

    // Shows the video on the display host: from now on a run reads its pictures through this
    // preview, which shows where the run is. Made once; later calls give the same preview.
    Preview& ShowPreview();

    // Sets the time window the choices give (the whole video where a bound is missing) and moves
    // the position to its start, when it is one that can be used; otherwise changes nothing and
    // says what is wrong with it.
    frames::TimeWindowFault ApplyTimeWindow(const UserChoices& choices);

    // The settings a run with these choices reads.
    run::RunSettings RunSettingsFor(const UserChoices& choices) const;
    // Why the encoder cannot write the animated GIF these choices ask for; empty when it can or
    // when the choices do not take the encoder (see run::EncoderPathRefusal).
    std::string RunRefusal(const UserChoices& choices) const;
    // Why the frames these choices name cannot be taken from the loaded video over the time window
    // already applied (a list past its last frame, a video whose frames cannot be counted); empty
    // when they can, and for a choice by rate.
    std::string FrameChoiceRefusal(const UserChoices& choices) const;
    // Every picture of the loaded video in presentation order (see media::IVideoDecoder::FrameStamps,
    // read once per video); nullopt without a video or when its pictures cannot be counted so.
    std::optional<std::vector<media::FrameStamp>> FrameStamps() const;
    // The conversion run over the time window already applied, with `host` as its front end.
    // Asked again during a run (from its events), it asks that run to stop.
    run::RunReport Run(const UserChoices& choices, run::IRunHost& host);
    // The same with the settings a front end read from its controls.
    run::RunReport Run(const run::RunSettings& settings, run::IRunHost& host);
    // How many still pictures a run encodes side by side (see run::RunEngine::SetStillEncodingsAtOnce);
    // 0, the default: as many as the processors and the memory allow. Several sessions running at
    // once share the processors this way.
    void SetStillEncodingsAtOnce(std::size_t encodings);
    // Called on the writing thread with each still picture's file name once it stands there whole
    // (see run::RunEngine::SetStillCommittedHook), for the runs from now on.
    void SetStillCommittedHook(std::function<void(const std::string& fileName)> committed);
    // Asks a run under way to stop after the current picture (the cancel button, Ctrl-C).
    void CancelRun();
    bool Converting() const { return engine_ != nullptr && engine_->Converting(); }

    // Saves the first frame at or after atUs through the capture flow, made as the choices say.
    // Throws what preparing or writing the picture throws.
    frames::CaptureOutcome Capture(std::int64_t atUs, const UserChoices& choices, frames::ICaptureHost& host);
    // Saves the picture the decoder holds now (the one the preview shows).
    frames::CaptureOutcome CaptureCurrent(const frames::CaptureLook& look, frames::ICaptureHost& host);

    // The front end is closing: nothing new may start, and the machinery goes as soon as nothing
    // uses it any more (ReleaseWhenIdle).
    void BeginClosing() { closing_ = true; }
    bool Closing() const { return closing_; }
    // True while a load, a run or (as the front end tells) its player uses the decoder and the
    // preview.
    bool InUse(bool playerBusy) const { return Loading() || playerBusy || Converting(); }
    // Once closing and nothing is in use: `beforeRelease` lets the front end's own users of the
    // preview go (its player), then Release. Called again when whatever was in use returns. True
    // when the machinery is gone.
    bool ReleaseWhenIdle(bool playerBusy, const std::function<void()>& beforeRelease);
    // Whether pictures of a high dynamic range are tone mapped, from now on: in the preview, the
    // capture and runs (a run and a capture with choices set it from them).
    void SetToneMapping(const imaging::ToneMapChoice& mode);

    // The loaded video's colour description (transfer, primaries, matrix, range, light metadata).
    media::VideoColour Colour() const;

    // Lets the video go: the decoder closes its file and the state is that of no video.
    void Close();
    // Lets the machinery go for good, the run engine first, then the preview, then the decoder (the
    // window's close, once nothing uses them). A player on the preview must be gone before.
    void Release();

private:
    // The engine that runs with `host`, made with its frame source the first time.
    run::RunEngine& EngineFor(run::IRunHost& host);

    IPreviewHost& display_;
    std::unique_ptr<media::IVideoDecoder> decoder_;
    VideoState state_;
    std::string videoPath_;
    bool loaded_ = false;
    // The working picture and its save parameters live as long as the session.
    imaging::PictureWriter writer_;
    std::unique_ptr<Preview> preview_;
    // The preview's source when the video is shown; the decoder's otherwise. The engine is
    // declared last: it goes before the source it reads.
    std::unique_ptr<run::IFrameSource> source_;
    std::unique_ptr<run::RunEngine> engine_;
    run::IRunHost* engineHost_ = nullptr; // the host engine_ was made with
    std::size_t stillEncodingsAtOnce_ = 0;
    std::function<void(const std::string&)> stillCommitted_;
    int loadDepth_ = 0;
    bool closing_ = false;
};

} // namespace velmora::session
