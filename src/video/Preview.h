// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "video/DecoderCursor.h"
#include "video/PreviewHost.h"
#include "video/VideoState.h"

#include <cstdint>
#include <functional>

namespace velmora {
namespace media {
class IVideoDecoder;
}

// The preview decoder's picture in the display: fitting, drawing, seeking and waiting. Shared by
// the player, the time window and the run, which all move the same decoder.
//
// FBitmap keeps the decoder's picture at its own size (or the start-up picture); every draw scales
// it afresh into the display-sized off-screen picture, so the effect is never applied twice and
// repeated redraws of a picture the decoder no longer holds do not blur it.
class Preview {
public:
    using EffectHook = std::function<void(imaging::Picture&)>;

    Preview(media::IVideoDecoder& decoder, VideoState& state, IPreviewHost& host);
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    // Applied to the whole display-sized picture, bars included, before it is shown.
    void SetEffectHook(EffectHook hook);
    // The picture shown while no video is loaded; 32-bit BGRX (throws std::invalid_argument else).
    void SetStartupPicture(imaging::Picture picture);
    // FBitmap becomes a copy of the start-up picture (not drawn).
    void UseStartupPicture();

    // Fits FBitmap into the display, fills the bars black, applies the effect and presents the
    // result. Does nothing when FBitmap or the display area is empty.
    void FitDraw();

    // While the position timer runs (playing), decodes the next picture and shows it; false when
    // none comes. Otherwise copies the decoder's current picture again (or the start-up picture
    // when no video is loaded) and shows it.
    bool ShowCurrentFrame();

    // Copies the decoder's current picture into FBitmap again (or the start-up picture when no
    // video is loaded) and draws it, whether or not playback runs: a new effect is shown on a
    // fresh copy of the picture.
    void Redraw();

    // Moves the decoder to the first picture at or after targetUs and shows it; past the end of
    // the video, the last picture. A landing on the very start is searched forward like any other
    // (a picture there without a time of its own counts one frame duration per picture). Handles
    // the window's events while it decodes (see KeepResponsive); returns false, without
    // redrawing, when it sees EscapeHeld.
    bool MYSeek(std::int64_t targetUs);
    // Decodes on, without seeking, to the first picture at or after targetUs and shows it; when the
    // pictures run out first, shows the last one. Handles events and gives up like MYSeek.
    bool DecodeOnTo(std::int64_t targetUs);

    // Handles pending events until ms milliseconds have passed on the millisecond tick counter,
    // waiting for events in between; handles them at least once.
    void Delay(int ms);
    // Handles the window's pending events once.
    void ProcessEvents();
    // The host's millisecond tick counter, which Delay counts on.
    std::int64_t TickCountMs() const { return host_.TickCountMs(); }
    // Between decoded pictures: handles the window's pending events when a few milliseconds have
    // passed since they last were, so that the window answers without slowing the decoding.
    void KeepResponsive();

    // Decodes the next picture and advances PreviewPositionUs by one frame when one comes.
    bool DecodeNext();
    // The same, for a caller that wants the first picture at or after targetUs: pictures before it
    // that no other picture refers to may be left out.
    bool DecodeNextToward(std::int64_t targetUs);
    // DecodeNext, and on success copies the picture into FBitmap and draws it.
    bool DecodeNextAndShow();
    // The decoder's picture time, or PreviewPositionUs when the decoder reports 0 or less.
    std::int64_t PictureTimeUs() const;

    // The player's 200 ms position timer: ShowCurrentFrame decodes only while it runs.
    bool PositionTimerRunning() const { return positionTimerRunning_; }
    void SetPositionTimerRunning(bool running) { positionTimerRunning_ = running; }

    bool EscapeHeld() const { return escapeHeld_; }
    void SetEscapeHeld(bool held) { escapeHeld_ = held; }

    // True while a seek runs (events handled inside it must not release the decoder).
    bool Busy() const { return seekDepth_ > 0; }

    const imaging::Picture& Bitmap() const { return FBitmap; }
    const imaging::Picture& DisplayPicture() const { return display_; }
    media::IVideoDecoder& Decoder() { return decoder_; }
    const media::IVideoDecoder& Decoder() const { return decoder_; }
    VideoState& State() { return state_; }

private:
    bool CopyDecoderPicture();

    media::IVideoDecoder& decoder_;
    VideoState& state_;
    IPreviewHost& host_;
    DecoderCursor cursor_{decoder_, state_};
    EventPacer pacer_{host_};
    EffectHook effectHook_;
    imaging::Picture startup_;
    imaging::Picture FBitmap;
    imaging::Picture display_;
    bool positionTimerRunning_ = false;
    bool escapeHeld_ = false;
    int seekDepth_ = 0;
};

} // namespace velmora
