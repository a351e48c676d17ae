// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frames/CaptureFlow.h"
#include "frames/TimeWindow.h"
#include "imaging/PictureWriter.h"
#include "media/FfmpegDecoder.h"
#include "run/FrameSource.h"
#include "run/RunEngine.h"
#include "session/UserChoices.h"
#include "video/PreviewHost.h"
#include "video/VideoLoader.h"
#include "video/VideoState.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora::session {

// One loaded video and everything that works on it: the decoder, the video's state, the source a
// run reads its pictures from, the picture writer and the run engine. A front end is a session
// plus its hosts: the display host given here (events, the display area), and for each run or
// capture the host that shows progress and asks the questions.
class Session {
public:
    explicit Session(IPreviewHost& display);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens and probes the video (see LoadVideo); the path is kept as given for the run.
    LoadResult Load(const std::string& path);
    // Why the last load failed, in the decoder's words; empty when it has none.
    std::string LoadFailureReason() const { return decoder_.LastErrMsg(); }
    bool Loaded() const { return loaded_; }
    const VideoState& State() const { return state_; }

    // Sets the time window the choices give (the whole video where a bound is missing) and moves
    // the position to its start, when it is one that can be used; otherwise changes nothing and
    // says what is wrong with it.
    frames::TimeWindowFault ApplyTimeWindow(const UserChoices& choices);

    // The settings a run with these choices reads.
    run::RunSettings RunSettingsFor(const UserChoices& choices) const;
    // Why the encoder cannot write the animated GIF these choices ask for; empty when it can or
    // when the choices do not take the encoder (see run::EncoderPathRefusal).
    std::string RunRefusal(const UserChoices& choices) const;
    // The conversion run over the time window already applied, with `host` as its front end.
    run::RunReport Run(const UserChoices& choices, run::IRunHost& host);
    // Asks a run under way to stop after the current picture (the cancel button, Ctrl-C).
    void CancelRun();
    bool Converting() const { return engine_ != nullptr && engine_->Converting(); }

    // Saves the first frame at or after atUs through the capture flow, made as the choices say.
    // Throws what preparing or writing the picture throws.
    frames::CaptureOutcome Capture(std::int64_t atUs, const UserChoices& choices, frames::ICaptureHost& host);

    // Lets the video go: the decoder closes its file and the state is that of no video.
    void Close();

private:
    void ForgetRun();

    IPreviewHost& display_;
    media::FfmpegDecoder decoder_;
    VideoState state_;
    std::string videoPath_;
    bool loaded_ = false;
    imaging::PictureWriter writer_;
    // Without a display, a run reads the decoder directly, through a source of its own; the
    // source and the engine of the last run are kept until the next one so that its state can be
    // asked (the engine is declared last: it goes before the source it reads).
    std::unique_ptr<run::DecoderFrameSource> source_;
    std::unique_ptr<run::RunEngine> engine_;
};

} // namespace velmora::session
