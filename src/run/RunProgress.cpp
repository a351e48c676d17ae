// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunProgress.h"

#include "imaging/AnimatedGif.h"
#include "imaging/Rounding.h"

#include <algorithm>

namespace velmora::run {

namespace {

// Reads the percentage back from the rounded strip, not from the counts, so it can differ from
// PercentOf: 1 picture of 3 on a bar 50 pixels wide gives a strip of 17 and so 34 percent, where
// PercentOf gives 33.
int PercentOfStrip(int width, int barWidth)
{
    return barWidth > 0 ? static_cast<int>(RoundHalfEven(static_cast<double>(width) / barWidth * 100.0)) : 0;
}

} // namespace

ProgressStrip StripOf(const RunProgress& progress, int barWidth)
{
    ProgressStrip strip;
    switch (progress.Stage) {
    case ProgressStage::Pictures:
        strip.Width = progress.Total > 0 ? static_cast<int>(RoundHalfEven(static_cast<double>(barWidth) /
                                                                          static_cast<double>(progress.Total) *
                                                                          static_cast<double>(progress.Done)))
                                         : 0;
        break;
    case ProgressStage::Encoding:
        // A task that cannot tell its length shows nothing until it ends.
        strip.Width = progress.Total > 0
                          ? static_cast<int>(RoundHalfEven(static_cast<double>(barWidth) *
                                                           (static_cast<double>(std::clamp(progress.Done, std::int64_t{0}, progress.Total)) /
                                                            static_cast<double>(progress.Total))))
                          : 0;
        break;
    case ProgressStage::GifFrames:
        strip.Width = imaging::GifFrameProgressWidth(barWidth, static_cast<int>(progress.Done),
                                                     static_cast<int>(progress.Total));
        break;
    // Below Total, Done is taken as a percentage of the bar whatever Total is: 40 on a bar of 250
    // gives 100 pixels. The early return leaves Percent at 0, so a caller has to look at
    // ShowsPercent before using it.
    case ProgressStage::GifWrite:
        strip.ShowsPercent = false;
        strip.Width = progress.Done >= progress.Total
                          ? barWidth
                          : static_cast<int>(RoundHalfEven(static_cast<double>(progress.Done) * (barWidth / 100.0)));
        return strip;
    }
    strip.Percent = PercentOfStrip(strip.Width, barWidth);
    return strip;
}

int PercentOf(const RunProgress& progress)
{
    if (progress.Total <= 0) {
        return 0;
    }
    // Done is clamped here because an encoder's time may pass the length: 1200000 of 1000000 gives
    // 100. Handing it on as Pictures means the second call skips this branch, and the check above
    // has already made Total positive, which std::clamp needs for its bounds.
    if (progress.Stage == ProgressStage::Encoding) {
        return PercentOf(RunProgress{ProgressStage::Pictures, std::clamp(progress.Done, std::int64_t{0}, progress.Total),
                                     progress.Total});
    }
    return static_cast<int>(RoundHalfEven(static_cast<double>(progress.Done) * 100.0 / static_cast<double>(progress.Total)));
}

} // namespace velmora::run
