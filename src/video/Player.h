// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "video/PlaybackPacer.h"
#include "video/PlayerView.h"
#include "video/Preview.h"

#include <cstdint>
#include <optional>

namespace velmora {

// The keys the player answers. FrameBack and FrameForward step one picture, SecondBack and
// SecondForward one second; StartPoint and EndPoint go to the ends of the time window.
enum class PlayerKey {
    Space,
    Escape,
    FrameBack,
    FrameForward,
    SecondBack,
    SecondForward,
    StartPoint,
    EndPoint,
    Other
};
enum class SysCommandKind { Maximize, Minimize, Restore, Other };

// The preview player: the player buttons, the position timer, the seek bar, the player keys, the
// display's click and paint and the window's size changes. The window forwards its events to the
// handlers here and shows what the player asks of its view. Playback is a loop on the window's
// thread that decodes a picture, shows it, lets the window handle its events and waits, handling
// them, until the next picture is due by the pictures' times (PlaybackPacer), so other handlers
// (PAUSE, STOP, the markers, a dropped file, the timer) run inside it.
class Player {
public:
    Player(Preview& preview, IPlayerView& view);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void PLAY_BUTTONClick();
    void PAUSE_BUTTONClick();
    void STOP_BUTTONClick();
    // Moves the start point back by 0.8 s.
    void PREV_BUTTONClick();
    // Moves the end point on to the next decoded picture.
    void NEXT_BUTTONClick();
    // One tick of the 200 ms position timer.
    void Timer1Timer();
    // A press of any mouse button at x pixels from the seek bar's left end.
    void Image9MouseDown(int x);

    // The seek bar's grip, x in pixels from the bar's left end. A press seeks like a click on
    // the bar and starts a drag; each move while the button is held seeks again, so the picture
    // follows the pointer; the release seeks to the frame under the pointer. A move that comes
    // while a seek is under way only notes its frame: the seek takes the newest one when it has
    // finished, so pictures are never decoded for positions the pointer has left.
    void SeekBarPressed(int x);
    void SeekBarDragged(int x);
    void SeekBarReleased(int x);
    bool SeekBarDragging() const { return barDragging_; }
    // The time of the frame a pointer at x pixels from the bar's left end points at.
    std::int64_t TimeAtBarPixel(int x) const;

    // One frame back (count -1) or forward (+1) from the picture shown, exactly: a step back over
    // a key frame seeks to the key frame before it and decodes on. At the first and the last
    // picture a step past them does nothing. Playback pauses first.
    void StepFrames(int count);
    // The picture the given number of seconds before or after the one shown, within the video.
    void StepSeconds(int seconds);
    // The start and end points' pictures.
    void GoToStartPoint();
    void GoToEndPoint();
    // The time of the picture shown (0 for the first picture of the video).
    std::int64_t ShownPictureTimeUs() const;
    // The display needs painting; afterwards Preview::DisplayPicture holds what to paint.
    void DisplayPaint();
    void displayClick();
    void FormKeyDown(PlayerKey key);
    void FormKeyUp(PlayerKey key);
    // Before each size change of the window.
    void FormCanResize();
    // The window got a system command (maximize, minimize, restore or another).
    void SysCommand(SysCommandKind kind);
    void FormResize();

    // The window is closing: ends playback at its next test. The decoder may be released once
    // Busy() is false.
    void StopForClose();
    bool Busy() const { return loopDepth_ > 0 || barSeekDepth_ > 0 || stepDepth_ > 0 || preview_.Busy(); }

    // Timer1: the player's position timer, as the window and the marker handler switch it.
    bool Timer1Running() const { return preview_.PositionTimerRunning(); }
    void SetTimer1(bool running);

    bool PlayerStopped() const { return playerStopped_; }
    bool EscapeHeld() const { return preview_.EscapeHeld(); }
    bool DecoderPastEndPoint() const { return decoderPastEndPoint_; }
    // The end-marker release leaves the decoder just after the end point; the start-marker
    // release does not.
    void SetDecoderPastEndPoint(bool past) { decoderPastEndPoint_ = past; }
    bool SysCommandResize() const { return sysCommandResize_; }

    // Places the progress strip from PositionUs and both markers and the work-area strip from the
    // time window, as after a resize.
    void PlaceSeekBar();
    // Places the work-area strip between the markers where they are now.
    void PlaceWorkArea();

private:
    void SetProgressFromTime(std::int64_t timeUs);
    // Seeks to the frame at x, or notes it for the seek under way (see SeekBarPressed).
    void SeekToBarPixel(int x, bool dragging);
    // Frame steps, second steps and the point keys act only on a loaded video outside a run,
    // and pause playback first.
    bool ReadyToStep();
    void StepKeyDown(PlayerKey key);
    // After a step landed on the picture of timeUs: the position, the strip and the reading.
    void ShowSteppedTo(std::int64_t timeUs);
    bool AtOrPastEndPoint() const;

    Preview& preview_;
    IPlayerView& view_;
    bool playerStopped_ = true;
    bool decoderPastEndPoint_ = false;
    bool sysCommandResize_ = false;
    // Set when playback ran out of pictures; cleared by the next seek from here.
    bool playbackExhausted_ = false;
    int loopDepth_ = 0;
    bool closing_ = false;
    bool barDragging_ = false;
    int barSeekDepth_ = 0;
    // A step under way: the keys that come while it decodes (a held key repeats) are let go.
    int stepDepth_ = 0;
    std::optional<std::int64_t> pendingBarFrame_;
    // The frame the drag's last seek showed.
    std::optional<std::int64_t> barShownFrame_;
    PlaybackPacer pacer_;
};

} // namespace velmora
