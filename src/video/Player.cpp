// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/Player.h"

#include "media/VideoDecoder.h"
#include "video/ClockText.h"
#include "video/PlayerSeekBar.h"
#include "video/ScopedCount.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr std::int64_t kPrevStepUs = 800000;

} // namespace

Player::Player(Preview& preview, IPlayerView& view) : preview_(preview), view_(view) {}

void Player::SetTimer1(bool running)
{
    preview_.SetPositionTimerRunning(running);
    view_.SetPositionTimer(running);
}

void Player::SetProgressFromTime(std::int64_t timeUs)
{
    view_.SetProgressWidth(ProgressStripWidth(timeUs, preview_.State().DurationUs, view_.SeekBarWidth()));
}

bool Player::AtOrPastEndPoint() const
{
    const VideoState& state = preview_.State();
    return state.PreviewPositionUs >= state.EndPointUs || preview_.Decoder().PTS() >= state.EndPointUs;
}

void Player::PLAY_BUTTONClick()
{
    // At the end of the time window, or after playback ran out of pictures, play starts again
    // from the start point.
    if (AtOrPastEndPoint() || playbackExhausted_) {
        STOP_BUTTONClick();
    }
    decoderPastEndPoint_ = false;
    SetTimer1(true);
    view_.EnableFrameButtons(false);
    view_.ShowPlayButton(false);
    playerStopped_ = false;
    pacer_.Restart();

    {
        const ScopedCount loop(loopDepth_);
        media::IVideoDecoder& decoder = preview_.Decoder();
        const VideoState& state = preview_.State();
        // Handlers that run inside the loop change the flags, the time window and even the video;
        // everything is read afresh on each round.
        while (!playerStopped_) {
            if (decoder.PTS() == 0 && state.PreviewPositionUs >= state.EndPointUs) {
                break;
            }
            if (decoder.PTS() >= state.EndPointUs) {
                break;
            }
            if (!preview_.ShowCurrentFrame()) {
                playbackExhausted_ = true;
                break;
            }
            preview_.ProcessEvents();
            // The picture stays until the next one is due by the pictures' times.
            preview_.Delay(pacer_.HoldMs(preview_.PictureTimeUs(), preview_.TickCountMs(), state.FrameDurationUs));
        }
    }

    SetTimer1(false);
    playerStopped_ = true;
    view_.ShowPlayButton(true);
    view_.EnableFrameButtons(true);
}

void Player::PAUSE_BUTTONClick()
{
    playerStopped_ = true;
    SetTimer1(false);
    view_.ShowPlayButton(true);
}

void Player::STOP_BUTTONClick()
{
    playerStopped_ = true;
    SetTimer1(false);
    VideoState& state = preview_.State();
    state.PositionUs = state.StartPointUs;
    playbackExhausted_ = false;
    preview_.MYSeek(state.StartPointUs);
    state.CurrentFrame = FrameOfTime(state.StartPointUs, state.FramesPerSecond);
    SetProgressFromTime(state.StartPointUs);
    view_.ShowPlayButton(true);
}

void Player::PREV_BUTTONClick()
{
    decoderPastEndPoint_ = false;
    VideoState& state = preview_.State();
    const std::int64_t base = state.StartPointUs != 0 ? state.StartPointUs : state.PreviewPositionUs;
    const std::int64_t t = base - kPrevStepUs;
    if (t < 0) {
        return;
    }
    playbackExhausted_ = false;
    if (!preview_.MYSeek(t) || t >= state.EndPointUs) {
        return;
    }
    state.StartPointUs = t;
    state.CurrentFrame = FrameOfTime(t, state.FramesPerSecond);
    view_.SetStartMarkerLeft(StartMarkerLeft(state.CurrentFrame, view_.SeekBarWidth(), state.FrameCount));
    PlaceWorkArea();
    SetProgressFromTime(t);
    view_.SetStartPointText("Start point: " + ClockText(state.StartPointUs));
}

void Player::NEXT_BUTTONClick()
{
    VideoState& state = preview_.State();
    media::IVideoDecoder& decoder = preview_.Decoder();
    if (!decoderPastEndPoint_) {
        decoder.Seek(state.EndPointUs);
        playbackExhausted_ = false;
    }
    decoderPastEndPoint_ = true;
    preview_.DecodeNextAndShow();

    // Pictures from the key frame before the end point are shown but do not move it.
    const std::int64_t p = decoder.PTS();
    if (p >= state.StartPointUs && p >= state.EndPointUs) {
        state.EndPointUs = p;
        state.CurrentFrame = FrameOfTime(p, state.FramesPerSecond);
        view_.SetEndMarkerLeft(EndMarkerLeft(state.CurrentFrame, view_.SeekBarWidth(), state.FrameCount));
        PlaceWorkArea();
        SetProgressFromTime(p);
        view_.SetEndPointText("End point: " + ClockText(state.EndPointUs));
    }
}

void Player::Timer1Timer()
{
    VideoState& state = preview_.State();
    const std::int64_t pts = preview_.Decoder().PTS();
    const std::int64_t t = pts != 0 ? pts : state.PreviewPositionUs;
    if (t > 0) {
        state.CurrentFrame = FrameOfTime(t, state.FramesPerSecond);
        SetProgressFromTime(t);
        state.PositionUs = t;
    }
}

void Player::Image9MouseDown(int x)
{
    VideoState& state = preview_.State();
    const int barWidth = view_.SeekBarWidth();
    // During a run the bar shows its progress; a seek would move the decoder the run reads from.
    if (view_.RunUnderWay() || state.FrameCount == 0 || x < kSeekBarDeadZone || barWidth <= 0) {
        return;
    }
    state.CurrentFrame = FrameAtBarPixel(x, barWidth, state.FrameCount);
    const std::int64_t t = TimeOfFrame(state.CurrentFrame, state.FramesPerSecond);
    playbackExhausted_ = false;
    if (preview_.MYSeek(t)) {
        SetProgressFromTime(t);
    }
}

void Player::DisplayPaint()
{
    // While playing, the playback loop draws; a repaint must never move the video on.
    if (playerStopped_ || !preview_.PositionTimerRunning()) {
        preview_.ShowCurrentFrame();
    }
}

void Player::displayClick()
{
    if (view_.RunUnderWay() || !preview_.State().HasVideo()) {
        return;
    }
    if (playerStopped_) {
        PLAY_BUTTONClick();
    } else {
        PAUSE_BUTTONClick();
    }
}

void Player::FormKeyDown(PlayerKey key)
{
    if (!preview_.State().HasVideo() || view_.RunUnderWay()) {
        return;
    }
    if (key == PlayerKey::Space) {
        displayClick();
    } else if (key == PlayerKey::Escape) {
        preview_.SetEscapeHeld(true);
    }
}

void Player::FormKeyUp(PlayerKey key)
{
    if (key == PlayerKey::Escape) {
        preview_.SetEscapeHeld(false);
    }
}

void Player::FormCanResize()
{
    if (!playerStopped_) {
        SetTimer1(true);
    }
}

void Player::SysCommand(SysCommandKind kind)
{
    if (kind != SysCommandKind::Other) {
        sysCommandResize_ = true;
    }
}

void Player::FormResize()
{
    if (preview_.State().HasVideo()) {
        PlaceSeekBar();
    } else {
        preview_.UseStartupPicture();
    }
    // Dragging the border holds playback on its picture; maximize, minimize and restore do not.
    if (preview_.PositionTimerRunning() && !sysCommandResize_) {
        SetTimer1(false);
    }
    sysCommandResize_ = false;
    view_.RepaintDisplay();
}

void Player::PlaceSeekBar()
{
    const VideoState& state = preview_.State();
    const int barWidth = view_.SeekBarWidth();
    SetProgressFromTime(state.PositionUs);
    view_.SetStartMarkerLeft(
        StartMarkerLeft(FrameOfTime(state.StartPointUs, state.FramesPerSecond), barWidth, state.FrameCount));
    view_.SetEndMarkerLeft(
        EndMarkerLeft(FrameOfTime(state.EndPointUs, state.FramesPerSecond), barWidth, state.FrameCount));
    PlaceWorkArea();
}

void Player::PlaceWorkArea()
{
    const WorkAreaPlacement area = WorkArea(view_.StartMarkerLeft(), view_.EndMarkerLeft());
    view_.SetWorkArea(area.Left, area.Width);
}

void Player::StopForClose()
{
    playerStopped_ = true;
    SetTimer1(false);
}

} // namespace velmora
