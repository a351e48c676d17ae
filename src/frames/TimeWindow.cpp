// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/TimeWindow.h"

#include "video/ClockText.h"
#include "video/PlayerSeekBar.h"
#include "imaging/Rounding.h"
#include "video/VideoLoader.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velmora::frames {

// Turns typed clock text into microseconds, judges a start and end pair against the duration, and
// keeps the two points of the work area in step with their markers on the seek bar. A drag runs
// press, move, release: moves shift only the marker in the view, and the release turns its pixel
// position into a time, stores it and seeks. The dialog and the shown picture work the other way,
// from a time to a marker position. All of these paths write the preview's shared VideoState and
// then have the host recount the pictures.
const char* const kTimeErrorText = "Time Error: It may cause by the reasons below.\r"
                                   "1. Incorrect time format.\r"
                                   "2. Start point shouldn't be longer than End point.";

std::string TimeErrorLines()
{
    std::string lines = kTimeErrorText;
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    return lines;
}

// Adds up hours, minutes and seconds in microseconds, or returns -1 for text that is no time:
// "00:01:30" gives 0 + 60,000,000 + 30,000,000 = 90,000,000.
std::int64_t ParseClockText(std::string_view text)
{
    // Beyond this a field's microseconds no longer fit the count (2^63).
    constexpr double kLargestTime = 9223372036854775808.0;
    // "0:01:30" has seven characters and is refused; the hours need their leading zero.
    if (text.size() < 8) {
        return -1;
    }
    constexpr double kMicrosecondsPerUnit[] = {60.0 * 60.0 * 1'000'000.0, 60.0 * 1'000'000.0, 1'000'000.0};
    std::int64_t total = 0;
    std::size_t fieldStart = 0;
    for (int field = 0; field < 3; ++field) {
        const std::size_t colon = text.find(':', fieldStart);
        const bool last = field == 2;
        // Exactly three fields: the last one runs to the end, the others end at a colon.
        if (last != (colon == std::string_view::npos)) {
            return -1;
        }
        const std::string_view part = text.substr(fieldStart, last ? std::string_view::npos : colon - fieldStart);
        const double value = ParsePicturesPerSecond(std::string(part), -1.0);
        if (value == -1.0) {
            return -1;
        }
        // A field too large for the microsecond count (a typed time, not a file's) is no time.
        const double microseconds = value * kMicrosecondsPerUnit[field];
        // Tested before rounding, while the value is still a double. The bound itself is refused
        // too, since the largest signed 64-bit count is 2^63 - 1.
        if (std::fabs(microseconds) >= kLargestTime) {
            return -1;
        }
        // Each field fits by itself here, but the sum of the three may still overflow.
        if (__builtin_add_overflow(total, RoundHalfEven(microseconds), &total)) {
            return -1;
        }
        // After the last field colon is npos and this wraps to 0, which is harmless because the
        // loop ends.
        fieldStart = colon + 1;
    }
    return total;
}

// The first fault found wins, so the order decides what is reported: with a 10 s duration, start
// 12 s and end 5 s give StartPastEnd, not EndNotAfterStart. The negative test comes first and
// catches the -1 of ParseClockText. An end equal to the duration is accepted; a start equal to it
// passes its own test but then always fails one of the last two.
TimeWindowFault TimeWindowFaultOf(std::int64_t startUs, std::int64_t endUs, std::int64_t durationUs)
{
    if (startUs < 0 || endUs < 0) {
        return TimeWindowFault::NotATime;
    }
    if (startUs > durationUs) {
        return TimeWindowFault::StartPastEnd;
    }
    if (endUs > durationUs) {
        return TimeWindowFault::EndPastEnd;
    }
    if (endUs <= startUs) {
        return TimeWindowFault::EndNotAfterStart;
    }
    return TimeWindowFault::None;
}

bool AcceptableTimeWindow(std::int64_t startUs, std::int64_t endUs, std::int64_t durationUs)
{
    return TimeWindowFaultOf(startUs, endUs, durationUs) == TimeWindowFault::None;
}

TimeWindow::TimeWindow(Player& player, Preview& preview, IPlayerView& view, ITimeWindowHost& host)
    : player_(player), preview_(preview), view_(view), host_(host)
{
}

void TimeWindow::MarkerPressed(int screenX)
{
    dragLastX_ = screenX;
    markerDragging_ = true;
}

void TimeWindow::MarkerMoved(Marker marker, int screenX)
{
    if (!markerDragging_ || !preview_.State().HasVideo() || !host_.PlayButtonEnabled()) {
        return;
    }
    const int startLeft = view_.StartMarkerLeft();
    const int endLeft = view_.EndMarkerLeft();
    if (marker == Marker::Start) {
        int left = startLeft + (screenX - dragLastX_);
        left = std::max(left, kStartMarkerOffset);
        // The limit set by the other marker is applied last, so it wins over the bar's edge when
        // both cannot hold.
        left = std::min(left, endLeft - kMarkerWidth);
        view_.SetStartMarkerLeft(left);
    } else {
        int left = endLeft + (screenX - dragLastX_);
        left = std::min(left, host_.BottomBarWidth() - kEndMarkerOffset);
        left = std::max(left, startLeft + kMarkerWidth);
        view_.SetEndMarkerLeft(left);
    }
    // Updated even when the marker was held at a limit, so it moves back as soon as the pointer
    // turns round.
    dragLastX_ = screenX;
    player_.PlaceWorkArea();
}

// Also sets CurrentFrame. The bar must have a width above zero, as k divides below; MarkerReleased
// checks that first. With 500 pixels for 1000 frames k is 0.5, so a marker 100 pixels past its
// offset means frame 200.
std::int64_t TimeWindow::PointOfMarker(int markerLeft, int offset)
{
    VideoState& state = preview_.State();
    const double k = static_cast<double>(view_.SeekBarWidth()) / static_cast<double>(state.FrameCount);
    state.CurrentFrame = RoundHalfEven(static_cast<double>(markerLeft - offset) / k);
    std::int64_t t = TimeOfFrame(state.CurrentFrame, state.FramesPerSecond);
    // Keeps the time within 1 .. DurationUs - 1; the lower limit comes last and therefore wins for
    // a tiny duration.
    if (t >= state.DurationUs) {
        t = state.DurationUs - 1;
    }
    if (t <= 0) {
        t = 1;
    }
    return t;
}

void TimeWindow::MarkerReleased(Marker marker)
{
    if (!markerDragging_) {
        return;
    }
    // Cleared first: the seek below lets events run, and a move or release handled then must
    // find no drag.
    markerDragging_ = false;
    VideoState& state = preview_.State();
    if (!state.HasVideo() || !host_.PlayButtonEnabled() || view_.SeekBarWidth() <= 0) {
        return;
    }
    if (marker == Marker::Start) {
        const std::int64_t t = PointOfMarker(view_.StartMarkerLeft(), kStartMarkerOffset);
        // Stored before the seek, so that events handled during it already find the new point.
        state.PositionUs = t;
        state.StartPointUs = t;
        host_.ShowBusyCursor(true);
        preview_.MYSeek(state.StartPointUs);
        player_.SetDecoderPastEndPoint(false);
        host_.ShowBusyCursor(false);
        if (!player_.PlayerStopped()) {
            // Playing goes on from the new start point.
            player_.SetTimer1(true);
        }
        ShowProgress();
        view_.SetStartPointText("Start point: " + ClockText(t));
    } else {
        const std::int64_t t = PointOfMarker(view_.EndMarkerLeft(), kEndMarkerOffset);
        state.EndPointUs = t;
        state.PositionUs = t;
        host_.ShowBusyCursor(true);
        preview_.MYSeek(state.EndPointUs);
        player_.SetDecoderPastEndPoint(true);
        host_.ShowBusyCursor(false);
        ShowProgress();
        view_.SetEndPointText("End point: " + ClockText(t));
    }
    host_.RecountPictures();
}

// Takes both times as given, without checking order or range; AcceptableTimeWindow is the test for
// that.
void TimeWindow::SetFromDialog(std::int64_t startUs, std::int64_t endUs)
{
    VideoState& state = preview_.State();
    // The seek's outcome does not matter: an abandoned seek keeps the picture it had, and the
    // window is set all the same.
    preview_.MYSeek(startUs);
    state.PositionUs = startUs;
    state.StartPointUs = startUs;
    state.CurrentFrame = FrameOfTime(startUs, state.FramesPerSecond);
    const int barWidth = view_.SeekBarWidth();
    view_.SetStartMarkerLeft(StartMarkerLeft(state.CurrentFrame, barWidth, state.FrameCount));
    ShowProgress();
    state.EndPointUs = endUs;
    // The end's frame serves only to place the marker; CurrentFrame and the position stay at the
    // start point.
    view_.SetEndMarkerLeft(EndMarkerLeft(FrameOfTime(endUs, state.FramesPerSecond), barWidth, state.FrameCount));
    player_.PlaceWorkArea();
    host_.RecountPictures();
    view_.SetStartPointText("Start point: " + ClockText(state.StartPointUs));
    view_.SetEndPointText("End point: " + ClockText(state.EndPointUs));
}

bool TimeWindow::SetStartAtShownPicture()
{
    VideoState& state = preview_.State();
    if (!state.HasVideo() || view_.RunUnderWay() || view_.SeekBarWidth() <= 0) {
        return false;
    }
    const std::int64_t t = player_.ShownPictureTimeUs();
    // Equality is refused as well, so the window never becomes empty; nothing has been changed at
    // this point.
    if (t >= state.EndPointUs) {
        return false;
    }
    state.StartPointUs = t;
    state.PositionUs = t;
    state.CurrentFrame = FrameOfTime(t, state.FramesPerSecond);
    const int placed = StartMarkerLeft(state.CurrentFrame, view_.SeekBarWidth(), state.FrameCount);
    // Only the marker gives way to the limits. The stored point stays exact even when the two
    // points lie closer together than a marker's width.
    view_.SetStartMarkerLeft(std::min(std::max(placed, kStartMarkerOffset), view_.EndMarkerLeft() - kMarkerWidth));
    player_.PlaceWorkArea();
    ShowProgress();
    view_.SetStartPointText("Start point: " + ClockText(t));
    host_.RecountPictures();
    return true;
}

bool TimeWindow::SetEndAtShownPicture()
{
    VideoState& state = preview_.State();
    if (!state.HasVideo() || view_.RunUnderWay() || view_.SeekBarWidth() <= 0) {
        return false;
    }
    const std::int64_t t = player_.ShownPictureTimeUs();
    if (t <= state.StartPointUs) {
        return false;
    }
    state.EndPointUs = t;
    state.PositionUs = t;
    state.CurrentFrame = FrameOfTime(t, state.FramesPerSecond);
    const int placed = EndMarkerLeft(state.CurrentFrame, view_.SeekBarWidth(), state.FrameCount);
    view_.SetEndMarkerLeft(
        std::max(std::min(placed, host_.BottomBarWidth() - kEndMarkerOffset), view_.StartMarkerLeft() + kMarkerWidth));
    // The decoder holds the end point's picture: the next frame button decodes on from it.
    player_.SetDecoderPastEndPoint(true);
    player_.PlaceWorkArea();
    ShowProgress();
    view_.SetEndPointText("End point: " + ClockText(t));
    host_.RecountPictures();
    return true;
}

// Reads the position from the state, so callers set PositionUs first.
void TimeWindow::ShowProgress()
{
    const VideoState& state = preview_.State();
    view_.SetProgressWidth(ProgressStripWidth(state.PositionUs, state.DurationUs, view_.SeekBarWidth()));
    view_.SetPositionTime(state.PositionUs);
}

} // namespace velmora::frames
