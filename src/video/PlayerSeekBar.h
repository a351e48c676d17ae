// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velmora {

// Geometry of the seek bar in the bottom bar: the bar itself, the progress strip over it, the
// start and end markers and the work-area strip between them. All positions are pixels relative
// to the bottom bar except where said otherwise; k = bar width / frame count.
inline constexpr int kMarkerWidth = 10;
inline constexpr int kStartMarkerOffset = 8;
inline constexpr int kEndMarkerOffset = 18;
// Clicks in the first pixels of the bar are not seeks.
inline constexpr int kSeekBarDeadZone = 6;

// Frame number of a time: round(time / 1,000,000 x frames per second).
std::int64_t FrameOfTime(std::int64_t timeUs, std::int64_t framesPerSecond);

// Progress strip width for a time: round(time / duration x bar width), never wider than the bar
// (and 0 without a duration).
int ProgressStripWidth(std::int64_t timeUs, std::int64_t durationUs, int barWidth);

// Marker lefts for a frame: round(frame x k) + 8 for the start marker, + 18 for the end marker.
int StartMarkerLeft(std::int64_t frame, int barWidth, std::int64_t frameCount);
int EndMarkerLeft(std::int64_t frame, int barWidth, std::int64_t frameCount);

struct WorkAreaPlacement {
    int Left = 0;
    int Width = 0;
    bool operator==(const WorkAreaPlacement&) const = default;
};

// The strip between the markers: left = start marker left + 10, width = end marker left - start
// marker left - marker width.
WorkAreaPlacement WorkArea(int startMarkerLeft, int endMarkerLeft);

// A click at x pixels from the bar's left end: the frame it points at, round((x - 6) / k).
std::int64_t FrameAtBarPixel(int x, int barWidth, std::int64_t frameCount);

// Time of a frame: round(frame / frames per second x 1,000,000).
std::int64_t TimeOfFrame(std::int64_t frame, std::int64_t framesPerSecond);

} // namespace velmora
