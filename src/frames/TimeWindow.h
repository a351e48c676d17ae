// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "video/Player.h"
#include "video/PlayerView.h"
#include "video/Preview.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::frames {

// "hh:mm:ss" as typed in the time dialog: three fields joined by ":", each a number in the user's
// locale, at least 8 characters in all. Fields are not limited to 59 ("00:90:00" is 90 minutes).
// The time in microseconds, or -1 when the text is not such a time (or does not fit).
std::int64_t ParseClockText(std::string_view text);

// What keeps a time window from being used, checked in this order; None: 0 <= start < end <=
// duration. A time of -1 is one that could not be read.
enum class TimeWindowFault { None, NotATime, StartPastEnd, EndPastEnd, EndNotAfterStart };
TimeWindowFault TimeWindowFaultOf(std::int64_t startUs, std::int64_t endUs, std::int64_t durationUs);

// A window the time dialog and the command line accept: one without a fault.
bool AcceptableTimeWindow(std::int64_t startUs, std::int64_t endUs, std::int64_t durationUs);

// The three lines of the time dialog's error box, separated by a carriage return.
extern const char* const kTimeErrorText;
// The same lines separated by newlines, as a message box or a terminal shows them.
std::string TimeErrorLines();

enum class Marker { Start, End };

// What moving the time window needs from the main window beyond the player's view.
class ITimeWindowHost {
public:
    virtual ~ITimeWindowHost() = default;
    // PLAY_BUTTON's enabled flag: markers act only while the player's buttons do.
    virtual bool PlayButtonEnabled() const = 0;
    // Width of the bottom bar's background (Image8): the end marker's right-hand limit.
    virtual int BottomBarWidth() const = 0;
    // The hourglass cursor over the main window while a marker's seek runs.
    virtual void ShowBusyCursor(bool busy) = 0;
    // RecountOutputPictures and the count on the frames button GlintButton7.
    virtual void RecountPictures() = 0;
};

// The time window of the loaded video, moved by dragging the start and end markers along the
// seek bar or set from the time dialog. A drag only moves the marker; its point is set from the
// marker's pixel position when the button comes up.
class TimeWindow {
public:
    TimeWindow(Player& player, Preview& preview, IPlayerView& view, ITimeWindowHost& host);
    TimeWindow(const TimeWindow&) = delete;
    TimeWindow& operator=(const TimeWindow&) = delete;

    // The left button went down on a marker, at screen x. Starts a drag even without a video.
    void MarkerPressed(int screenX);
    // The mouse moved to screen x while the button is held on `marker`.
    void MarkerMoved(Marker marker, int screenX);
    // The left button came up on `marker`: sets the point from where the marker stands.
    void MarkerReleased(Marker marker);
    bool MarkerDragging() const { return markerDragging_; }

    // The time dialog's OK with an acceptable window: seeks to the start, places both markers and
    // the strips, recounts and rewrites both labels.
    void SetFromDialog(std::int64_t startUs, std::int64_t endUs);

    // "Set start here" and "Set end here": the point at the picture the preview shows, its marker
    // moved there within the markers' limits (at least 10 pixels apart, inside the bar), the label
    // and the count shown afresh. A start at or after the end point, or an end at or before the
    // start point, is refused (false) and nothing changes. Not during a run or without a video.
    bool SetStartAtShownPicture();
    bool SetEndAtShownPicture();

private:
    // The marker's point from its pixel position, within 1 .. duration - 1.
    std::int64_t PointOfMarker(int markerLeft, int offset);
    void ShowProgress();

    Player& player_;
    Preview& preview_;
    IPlayerView& view_;
    ITimeWindowHost& host_;
    bool markerDragging_ = false;
    int dragLastX_ = 0;
};

} // namespace velmora::frames
