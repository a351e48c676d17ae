// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velmora::run {

// How far a run has come, as counts: each front end draws it its own way.
enum class ProgressStage {
    Pictures,  // pictures of the run begun: 0 before the first, then at the start of each
    GifFrames, // frames of a "Best Quality" animated GIF being reduced: frame Done of Total
    GifWrite,  // the animated GIF being written: Done percent of Total (100)
    Encoding,  // the encoder's task: Done microseconds of the video converted of Total (0: unknown)
};

struct RunProgress {
    ProgressStage Stage = ProgressStage::Pictures;
    std::int64_t Done = 0;
    std::int64_t Total = 0;
};

// The window's drawing of a progress: the width of the strip over a seek bar `barWidth` pixels
// wide, and the percentage shown beside it, read from the strip so that the two always agree.
// Writing the GIF moves the strip only; the percentage then stays as it was (ShowsPercent false).
struct ProgressStrip {
    int Width = 0;
    int Percent = 0;
    bool ShowsPercent = true;
};
ProgressStrip StripOf(const RunProgress& progress, int barWidth);

// The share done in whole percent (half to even), for a front end without a strip.
int PercentOf(const RunProgress& progress);

} // namespace velmora::run
