// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

class QPainter;

// Where the pictures of a choice by content will fall, as thin ticks across the seek bar: each at
// the place the playhead takes at that picture's time, so that a tick and the picture shown there
// agree. The grip that covers the bar paints them under its playhead.
class SeekBarMarks {
public:
    // The pictures' times and the video's duration the bar spans; an empty list shows none.
    void Set(std::vector<std::int64_t> timesUs, std::int64_t durationUs);
    void Clear() { Set({}, 0); }
    const std::vector<std::int64_t>& TimesUs() const { return timesUs_; }

    // The ticks' x positions over a bar `barWidth` pixels wide, from the bar's left end.
    std::vector<int> BarPixels(int barWidth) const;
    // Paints the ticks over `bar` (the bar's own pixels inside the painter's widget), as high as
    // the band `bandHeight`.
    void Paint(QPainter& painter, const QRect& bar, int bandHeight) const;

private:
    std::vector<std::int64_t> timesUs_;
    std::int64_t durationUs_ = 0;
};
