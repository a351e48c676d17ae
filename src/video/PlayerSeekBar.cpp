// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/PlayerSeekBar.h"

#include "imaging/Rounding.h"

#include <algorithm>

namespace velmora {
namespace {

// Converts between times, frame numbers and seek-bar pixels without keeping any state; results are
// rounded to whole numbers by RoundHalfEven. Markers and clicks share one scale, pixels per frame,
// which is 0 for a video without frames: markers then rest at their offsets and each click means
// frame 0.
double PixelsPerFrame(int barWidth, std::int64_t frameCount)
{
    return frameCount > 0 ? static_cast<double>(barWidth) / static_cast<double>(frameCount) : 0.0;
}

} // namespace

std::int64_t FrameOfTime(std::int64_t timeUs, std::int64_t framesPerSecond)
{
    // Halves go to the even frame: 500,000 us at 25 frames per second is 12.5 and gives frame 12.
    return RoundHalfEven(static_cast<double>(timeUs) / 1000000.0 * static_cast<double>(framesPerSecond));
}

int ProgressStripWidth(std::int64_t timeUs, std::int64_t durationUs, int barWidth)
{
    if (durationUs <= 0 || barWidth <= 0) {
        return 0;
    }
    const std::int64_t width = RoundHalfEven(static_cast<double>(timeUs) / static_cast<double>(durationUs) *
                                             static_cast<double>(barWidth));
    return static_cast<int>(std::clamp<std::int64_t>(width, 0, barWidth));
}

int StartMarkerLeft(std::int64_t frame, int barWidth, std::int64_t frameCount)
{
    return static_cast<int>(RoundHalfEven(static_cast<double>(frame) * PixelsPerFrame(barWidth, frameCount))) +
           kStartMarkerOffset;
}

int EndMarkerLeft(std::int64_t frame, int barWidth, std::int64_t frameCount)
{
    return static_cast<int>(RoundHalfEven(static_cast<double>(frame) * PixelsPerFrame(barWidth, frameCount))) +
           kEndMarkerOffset;
}

WorkAreaPlacement WorkArea(int startMarkerLeft, int endMarkerLeft)
{
    // Markers on the same frame are 18 - 8 = 10 pixels apart, exactly one marker width, so the
    // strip between them is 0 wide.
    return WorkAreaPlacement{startMarkerLeft + kMarkerWidth, endMarkerLeft - startMarkerLeft - kMarkerWidth};
}

std::int64_t FrameAtBarPixel(int x, int barWidth, std::int64_t frameCount)
{
    const double k = PixelsPerFrame(barWidth, frameCount);
    if (k <= 0.0) {
        return 0;
    }
    // The result is not limited to the video: x below 6 gives a negative frame, so callers
    // restrict x or clamp the frame.
    return RoundHalfEven(static_cast<double>(x - kSeekBarDeadZone) / k);
}

std::int64_t TimeOfFrame(std::int64_t frame, std::int64_t framesPerSecond)
{
    if (framesPerSecond <= 0) {
        return 0;
    }
    return RoundHalfEven(static_cast<double>(frame) / static_cast<double>(framesPerSecond) * 1000000.0);
}

} // namespace velmora
