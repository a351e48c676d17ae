// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/TerminalProgress.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora::cli {

// Where a run of many videos stands.
struct BatchStanding {
    std::size_t VideosDone = 0;
    std::size_t Videos = 0;
    std::int64_t PicturesDone = 0;  // of the videos under way and done
    std::int64_t PicturesKnown = 0; // the totals of the videos begun so far
    // Every video has begun: PicturesKnown is the total. Until then it is not shown.
    bool AllBegun = false;
    double ShareDone = 0.0;         // 0 to 1: the videos done and the shares of those under way
};

// The total line: "videos 3/30  pictures 120/400  00:00:12 elapsed  00:00:40 left", the time left
// once a share is done to reckon it by; the parts dropped from the end to fit `width`.
std::string BatchProgressText(const BatchStanding& standing, std::int64_t elapsedSeconds, std::size_t width);

// The total line on a terminal, redrawn in place at most ten times a second (a plain line every
// few seconds on a terminal that cannot move its cursor). Nothing when disabled.
class BatchProgressLine {
public:
    BatchProgressLine(std::FILE* terminal, bool enabled);

    void Update(const BatchStanding& standing, bool force = false);
    // Removes the line, so that a line of a finished video starts on a clean line.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;

    TerminalLine line_;
    bool enabled_;
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastDrawn_{};
};

} // namespace velmora::cli
