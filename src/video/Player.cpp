// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/Player.h"

#include "media/VideoDecoder.h"
#include "video/ClockText.h"
#include "video/PlayerSeekBar.h"
#include "video/ScopedCount.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace velmora {
namespace {

// Turns button, key, seek-bar and timer events into seeks and decodes on the preview, then mirrors
// the resulting time in the view's strip, markers and texts. Playback is a loop inside
// PLAY_BUTTONClick; other handlers run nested in it while it handles events, and they end it by
// setting playerStopped_. The position and time window live in the VideoState shared with the
// preview, so a value read before a call that handles events may be out of date after it. The
// depth counters mark work still on the stack, which lets nested requests be dropped or noted and
// keeps Busy() true until that work has returned.
constexpr std::int64_t kPrevStepUs = 800000;
constexpr std::int64_t kMicrosecondsPerSecond = 1000000;

// The place in `stamps` of the picture at timeUs: the stamp nearest to it.
std::size_t NearestStamp(const std::vector<media::FrameStamp>& stamps, std::int64_t timeUs)
{
    // The search needs the stamps in ascending time order. With stamps at 0, 40,000 and 80,000 and
    // a time of 50,000 it finds 80,000; the one before is nearer (10,000 against 30,000), so the
    // result is place 1.
    const auto later = std::lower_bound(stamps.begin(), stamps.end(), timeUs,
                                        [](const media::FrameStamp& stamp, std::int64_t t) { return stamp.TimeUs < t; });
    if (later == stamps.end()) {
        // Relies on a list that is not empty, which StepFrames checks before it calls; with no
        // stamps the subtraction would wrap around.
        return stamps.size() - 1;
    }
    // The strict comparison gives a tie to the later stamp: 60,000 between 40,000 and 80,000
    // yields the place of 80,000.
    if (later != stamps.begin() && timeUs - std::prev(later)->TimeUs < later->TimeUs - timeUs) {
        return static_cast<std::size_t>(std::prev(later) - stamps.begin());
    }
    return static_cast<std::size_t>(later - stamps.begin());
}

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
    view_.SetPositionTime(timeUs);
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
        // Must come before the flags are set below, because STOP sets playerStopped_ and would end
        // the loop before its first round. It also clears playbackExhausted_ and seeks to the
        // start point.
        STOP_BUTTONClick();
    }
    decoderPastEndPoint_ = false;
    SetTimer1(true);
    view_.EnableFrameButtons(false);
    view_.ShowPlayButton(false);
    playerStopped_ = false;
    pacer_.Restart();

    {
        // Keeps Busy() true for as long as the loop is on the stack, so that the decoder it refers
        // to is not released under it.
        const ScopedCount loop(loopDepth_);
        media::IVideoDecoder& decoder = preview_.Decoder();
        const VideoState& state = preview_.State();
        // Handlers that run inside the loop change the flags, the time window and even the video;
        // everything is read afresh on each round.
        while (!playerStopped_) {
            // A decoder time of 0 says nothing about the end point, so the preview's own position
            // decides in that case.
            if (decoder.PTS() == 0 && state.PreviewPositionUs >= state.EndPointUs) {
                break;
            }
            if (decoder.PTS() >= state.EndPointUs) {
                break;
            }
            if (!preview_.ShowCurrentFrame()) {
                // The last picture may lie before the end point, where AtOrPastEndPoint() would
                // not notice the end; the flag makes the next play start over.
                playbackExhausted_ = true;
                break;
            }
            // Events come before the wait is worked out, so once a count is running their time is
            // taken off it. With the count started by picture 0 at 1,000 ms and 40 ms frames,
            // picture 40,000 shown at 1,050 ms makes the next one due at 1,080 ms and is held for
            // 30 ms.
            preview_.ProcessEvents();
            // The picture stays until the next one is due by the pictures' times.
            preview_.Delay(pacer_.HoldMs(preview_.PictureTimeUs(), preview_.TickCountMs(), state.FrameDurationUs));
        }
    }

    // Every way out of the loop passes here, including the breaks, where no handler has reset the
    // buttons. If an event started a second playback inside this one, playerStopped_ set at its
    // end stops the outer loop too.
    SetTimer1(false);
    playerStopped_ = true;
    view_.ShowPlayButton(true);
    view_.EnableFrameButtons(true);
}

// Only raises the flag: a running loop leaves at its next test, and its closing lines enable the
// frame buttons again.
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
    // Position, frame and strip all take the start point itself, not the time of the picture that
    // the seek reached.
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
    // With a start point of 0 the step counts from the preview position: from 2,000,000 the new
    // start point is 1,200,000. A start point of 500,000 would give -300,000, and nothing moves.
    const std::int64_t base = state.StartPointUs != 0 ? state.StartPointUs : state.PreviewPositionUs;
    const std::int64_t t = base - kPrevStepUs;
    if (t < 0) {
        return;
    }
    playbackExhausted_ = false;
    // The start point changes only after a successful seek to a time before the end point, so the
    // time window never becomes empty or reversed here.
    if (!preview_.MYSeek(t) || t >= state.EndPointUs) {
        return;
    }
    state.StartPointUs = t;
    state.CurrentFrame = FrameOfTime(t, state.FramesPerSecond);
    view_.SetStartMarkerLeft(StartMarkerLeft(state.CurrentFrame, view_.SeekBarWidth(), state.FrameCount));
    // Must follow the marker's move, since the strip is measured from where the view's markers are
    // now.
    PlaceWorkArea();
    SetProgressFromTime(t);
    view_.SetStartPointText("Start point: " + ClockText(state.StartPointUs));
    view_.TimeWindowChanged();
}

void Player::NEXT_BUTTONClick()
{
    VideoState& state = preview_.State();
    media::IVideoDecoder& decoder = preview_.Decoder();
    // The first press seeks to the end point; further presses decode on from there, one picture
    // each, until another action clears the flag.
    if (!decoderPastEndPoint_) {
        decoder.Seek(state.EndPointUs);
        playbackExhausted_ = false;
    }
    decoderPastEndPoint_ = true;
    preview_.DecodeNextAndShow();

    // Pictures from the key frame before the end point are shown but do not move it.
    const std::int64_t p = decoder.PTS();
    // With the end point at 2,000,000, a picture of 1,960,000 leaves it alone, and a later press
    // that decodes 2,040,000 moves it there.
    if (p >= state.StartPointUs && p >= state.EndPointUs) {
        state.EndPointUs = p;
        state.CurrentFrame = FrameOfTime(p, state.FramesPerSecond);
        view_.SetEndMarkerLeft(EndMarkerLeft(state.CurrentFrame, view_.SeekBarWidth(), state.FrameCount));
        PlaceWorkArea();
        SetProgressFromTime(p);
        view_.SetEndPointText("End point: " + ClockText(state.EndPointUs));
        view_.TimeWindowChanged();
    }
}

void Player::Timer1Timer()
{
    VideoState& state = preview_.State();
    const std::int64_t pts = preview_.Decoder().PTS();
    // A decoder time of 0 counts as no time, and the preview position stands in. If that is 0 as
    // well, the tick leaves the position and strip as they are.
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
    // On a bar of 600 pixels with 300 frames, k is 2: pixel 106 gives frame (106 - 6) / 2 = 50,
    // which at 25 frames per second is 2,000,000 us.
    state.CurrentFrame = FrameAtBarPixel(x, barWidth, state.FrameCount);
    const std::int64_t t = TimeOfFrame(state.CurrentFrame, state.FramesPerSecond);
    playbackExhausted_ = false;
    if (preview_.MYSeek(t)) {
        SetProgressFromTime(t);
    }
}

std::int64_t Player::TimeAtBarPixel(int x) const
{
    const VideoState& state = preview_.State();
    const int barWidth = view_.SeekBarWidth();
    if (state.FrameCount <= 0 || barWidth <= 0) {
        return 0;
    }
    // Moves no decoder, so it can be asked at any time. Pixels in the dead zone read as frame 0,
    // and pixels beyond the bar's end as the last frame.
    const std::int64_t frame =
        std::clamp<std::int64_t>(FrameAtBarPixel(std::max(x, kSeekBarDeadZone), barWidth, state.FrameCount), 0,
                                 state.FrameCount - 1);
    return TimeOfFrame(frame, state.FramesPerSecond);
}

void Player::SeekBarPressed(int x)
{
    if (view_.RunUnderWay() || !preview_.State().HasVideo() || view_.SeekBarWidth() <= 0) {
        return;
    }
    // The first pixels of the bar are no place to seek to by a click; a drag from elsewhere
    // through them reaches the first frame.
    if (x < kSeekBarDeadZone) {
        return;
    }
    barDragging_ = true;
    // Forgets the frame of the previous drag, so that a press decodes even if it points at that
    // same frame: the picture may have moved on since.
    barShownFrame_.reset();
    SeekToBarPixel(x, false);
}

void Player::SeekBarDragged(int x)
{
    if (!barDragging_) {
        return;
    }
    SeekToBarPixel(std::max(x, kSeekBarDeadZone), true);
}

void Player::SeekBarReleased(int x)
{
    if (!barDragging_) {
        return;
    }
    // The last seek must come before the drag ends, because SeekBarDragged ignores moves once
    // barDragging_ is false.
    SeekBarDragged(x);
    barDragging_ = false;
}

void Player::SeekToBarPixel(int x, bool dragging)
{
    VideoState& state = preview_.State();
    const int barWidth = view_.SeekBarWidth();
    if (view_.RunUnderWay() || !state.HasVideo() || barWidth <= 0) {
        // A run that starts or a video that goes away in the middle of a drag ends the drag, so
        // later moves are ignored until a new press.
        barDragging_ = false;
        return;
    }
    const std::int64_t frame =
        std::clamp<std::int64_t>(FrameAtBarPixel(x, barWidth, state.FrameCount), 0, state.FrameCount - 1);
    if (dragging) {
        // The playhead follows the pointer at once; the picture as fast as it can be decoded.
        SetProgressFromTime(TimeOfFrame(frame, state.FramesPerSecond));
    }
    // Noted before the depth test, so that a nested call hands its frame to the loop already
    // running below. If frames 60 and 75 arrive while 50 is being sought, 75 replaces 60 and only
    // 75 is decoded next.
    pendingBarFrame_ = frame;
    if (barSeekDepth_ > 0) {
        return;
    }
    const ScopedCount seeking(barSeekDepth_);
    while (pendingBarFrame_ && !closing_) {
        const std::int64_t wanted = *pendingBarFrame_;
        // Emptied before the seek, not after it, or a frame noted during the seek would be lost.
        pendingBarFrame_.reset();
        // A move within the pixels of the frame shown decodes nothing again.
        if (wanted == barShownFrame_) {
            continue;
        }
        state.CurrentFrame = wanted;
        const std::int64_t t = TimeOfFrame(wanted, state.FramesPerSecond);
        playbackExhausted_ = false;
        if (preview_.MYSeek(t)) {
            SetProgressFromTime(t);
            barShownFrame_ = wanted;
        } else {
            // After a failed seek the picture shown is unknown, so the same frame is tried again
            // when the pointer next asks for it.
            barShownFrame_.reset();
        }
    }
    // Closing can end the loop with a frame still noted; it must not be left for later.
    pendingBarFrame_.reset();
}

std::int64_t Player::ShownPictureTimeUs() const
{
    const std::int64_t pts = preview_.Decoder().PTS();
    return pts > 0 ? pts : 0;
}

bool Player::ReadyToStep()
{
    if (!preview_.State().HasVideo() || view_.RunUnderWay() || closing_) {
        return false;
    }
    if (!playerStopped_) {
        // When the key arrived from inside the playback loop, that loop is still on the stack: it
        // ends only after the step has returned to it.
        PAUSE_BUTTONClick();
    }
    return true;
}

void Player::ShowSteppedTo(std::int64_t timeUs)
{
    VideoState& state = preview_.State();
    state.PositionUs = timeUs;
    state.CurrentFrame = FrameOfTime(timeUs, state.FramesPerSecond);
    SetProgressFromTime(timeUs);
}

void Player::StepFrames(int count)
{
    if (count == 0 || !ReadyToStep()) {
        return;
    }
    VideoState& state = preview_.State();
    media::IVideoDecoder& decoder = preview_.Decoder();
    const std::int64_t shownUs = ShownPictureTimeUs();
    playbackExhausted_ = false;
    decoderPastEndPoint_ = false;
    if (const std::optional<std::vector<media::FrameStamp>> stamps = decoder.FrameStamps(); stamps && !stamps->empty()) {
        // The pictures' own times: the step lands on exactly the neighbour, whatever the rate.
        const auto last = static_cast<std::int64_t>(stamps->size()) - 1;
        // A decoder time of 0 or less is taken as the first picture, whatever time its stamp
        // carries.
        const auto shown = static_cast<std::int64_t>(decoder.PTS() > 0 ? NearestStamp(*stamps, shownUs) : 0);
        const std::int64_t wanted = std::clamp<std::int64_t>(shown + count, 0, last);
        if (wanted == shown) {
            return;
        }
        const std::int64_t targetUs = (*stamps)[static_cast<std::size_t>(wanted)].TimeUs;
        // Decoding on spares a seek for the common step forward. The loop passes over pictures
        // before the target, and a seek is the way out when decoding fails first.
        if (count == 1) {
            // The decoder stands on the picture shown: the next one is one decode away.
            bool decoded = true;
            while (decoded && decoder.PTS() < targetUs) {
                decoded = preview_.DecodeNextAndShow();
            }
            if (!decoded && !preview_.MYSeek(targetUs)) {
                return;
            }
        } else if (!preview_.MYSeek(targetUs)) {
            return;
        }
        // Reports the stamp's time, which is the neighbour's exact time.
        ShowSteppedTo(targetUs);
        return;
    }
    // Pictures without times of their own: a step of one frame duration, with a quarter of one
    // to spare, so that a duration rounded to whole microseconds still reaches the neighbour.
    if (count > 0) {
        if (preview_.DecodeNextAndShow()) {
            ShowSteppedTo(ShownPictureTimeUs());
        }
        return;
    }
    if (shownUs <= 0) {
        return;
    }
    // From 400,000 with frames of 40,000, a step back aims at 400,000 - 40,000 - 10,000 = 350,000,
    // just before the neighbour at 360,000. The target is early on purpose, so the time reported
    // afterwards is the decoder's, not the target.
    const std::int64_t targetUs =
        std::max<std::int64_t>(0, shownUs + count * state.FrameDurationUs - state.FrameDurationUs / 4);
    if (preview_.MYSeek(targetUs)) {
        ShowSteppedTo(ShownPictureTimeUs());
    }
}

void Player::StepSeconds(int seconds)
{
    if (seconds == 0 || !ReadyToStep()) {
        return;
    }
    const VideoState& state = preview_.State();
    const std::int64_t shownUs = ShownPictureTimeUs();
    // The last picture begins one frame duration before the end: 10,000,000 - 40,000 = 9,960,000.
    // The lower limit of 0 keeps the clamp's bounds in order for a very short video.
    const std::int64_t lastUs = std::max<std::int64_t>(0, state.DurationUs - state.FrameDurationUs);
    const std::int64_t targetUs = std::clamp<std::int64_t>(shownUs + seconds * kMicrosecondsPerSecond, 0, lastUs);
    // Without this test, a step forward from a picture later than lastUs would be clamped and go
    // backwards.
    if ((seconds < 0 && shownUs <= 0) || (seconds > 0 && shownUs >= lastUs)) {
        return;
    }
    playbackExhausted_ = false;
    decoderPastEndPoint_ = false;
    if (preview_.MYSeek(targetUs)) {
        ShowSteppedTo(ShownPictureTimeUs());
    }
}

void Player::GoToStartPoint()
{
    if (!ReadyToStep()) {
        return;
    }
    const std::int64_t startUs = preview_.State().StartPointUs;
    playbackExhausted_ = false;
    decoderPastEndPoint_ = false;
    if (preview_.MYSeek(startUs)) {
        ShowSteppedTo(startUs);
    }
}

void Player::GoToEndPoint()
{
    if (!ReadyToStep()) {
        return;
    }
    const std::int64_t endUs = preview_.State().EndPointUs;
    playbackExhausted_ = false;
    if (preview_.MYSeek(endUs)) {
        // As after a release of the end marker: the next frame button decodes on from here.
        decoderPastEndPoint_ = true;
        ShowSteppedTo(endUs);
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
    switch (key) {
    case PlayerKey::Space:
        displayClick();
        break;
    case PlayerKey::Escape:
        preview_.SetEscapeHeld(true);
        break;
    case PlayerKey::Other:
        break;
    default:
        StepKeyDown(key);
        break;
    }
}

void Player::StepKeyDown(PlayerKey key)
{
    // Keys are dropped, not queued: a nested step would move the decoder in the middle of the seek
    // or decode beneath it.
    if (stepDepth_ > 0 || barSeekDepth_ > 0) {
        return;
    }
    const ScopedCount stepping(stepDepth_);
    switch (key) {
    case PlayerKey::FrameBack:
        StepFrames(-1);
        break;
    case PlayerKey::FrameForward:
        StepFrames(1);
        break;
    case PlayerKey::SecondBack:
        StepSeconds(-1);
        break;
    case PlayerKey::SecondForward:
        StepSeconds(1);
        break;
    case PlayerKey::StartPoint:
        GoToStartPoint();
        break;
    case PlayerKey::EndPoint:
        GoToEndPoint();
        break;
    default:
        break;
    }
}

void Player::FormKeyUp(PlayerKey key)
{
    // Has no test for a video or a run, unlike the key press, so that an Escape released during a
    // run does not stay held.
    if (key == PlayerKey::Escape) {
        preview_.SetEscapeHeld(false);
    }
}

void Player::FormCanResize()
{
    // Counterpart of FormResize, which stops the timer after a border drag: each new size change
    // of a playing video starts it again first.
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
    // The exemption covers one resize only; the next one counts as a border drag unless another
    // system command comes first.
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
    // Ends the bar's seek loop at its next test and refuses further steps. Nothing is waited for
    // here: calls on the stack return by themselves, and Busy() tells when they have.
    closing_ = true;
    barDragging_ = false;
    pendingBarFrame_.reset();
    playerStopped_ = true;
    SetTimer1(false);
}

} // namespace velmora
