// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "video/PlaybackPacer.h"
#include "video/PlayerView.h"
#include "video/Preview.h"

namespace velmora {

enum class PlayerKey { Space, Escape, Other };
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
    bool Busy() const { return loopDepth_ > 0 || preview_.Busy(); }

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
    bool AtOrPastEndPoint() const;

    Preview& preview_;
    IPlayerView& view_;
    bool playerStopped_ = true;
    bool decoderPastEndPoint_ = false;
    bool sysCommandResize_ = false;
    // Set when playback ran out of pictures; cleared by the next seek from here.
    bool playbackExhausted_ = false;
    int loopDepth_ = 0;
    PlaybackPacer pacer_;
};

} // namespace velmora
