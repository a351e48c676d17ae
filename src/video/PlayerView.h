// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The controls of the main window that the player moves. The window implements it; the player
// never touches a widget itself.
class IPlayerView {
public:
    virtual ~IPlayerView() = default;

    // PLAY_BUTTON shown and PAUSE_BUTTON hidden (true), or the other way round (false).
    virtual void ShowPlayButton(bool play) = 0;
    // PREV_BUTTON, NEXT_BUTTON, RUN_BUTTON, CAP_BUTTON and the time-dialog button GlintButton8.
    virtual void EnableFrameButtons(bool enabled) = 0;
    // Starts or stops the window's 200 ms timer whose ticks call Player::Timer1Timer.
    virtual void SetPositionTimer(bool running) = 0;
    // A conversion run is under way (RUN_BUTTON hidden or the run flag set).
    virtual bool RunUnderWay() const = 0;

    // Seek bar Image9, progress strip Image_pro, markers Panel1 and Panel2, strip work_image.
    virtual int SeekBarWidth() const = 0;
    virtual void SetProgressWidth(int width) = 0;
    virtual int StartMarkerLeft() const = 0;
    virtual int EndMarkerLeft() const = 0;
    virtual void SetStartMarkerLeft(int left) = 0;
    virtual void SetEndMarkerLeft(int left) = 0;
    virtual void SetWorkArea(int left, int width) = 0;

    // The reading beside the seek bar: the position shown (the progress strip's end) and the
    // video's length.
    virtual void SetPositionTime(std::int64_t timeUs) = 0;

    // Label9 and Label12 of the bottom bar.
    virtual void SetStartPointText(const std::string& text) = 0;
    virtual void SetEndPointText(const std::string& text) = 0;

    // The start or end point moved: the count of pictures a run would write is shown afresh.
    virtual void TimeWindowChanged() = 0;

    // Asks for a repaint of the display; the paint calls Player::DisplayPaint.
    virtual void RepaintDisplay() = 0;
};

} // namespace velmora
