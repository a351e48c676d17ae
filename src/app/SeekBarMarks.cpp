// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SeekBarMarks.h"

#include "ui/Artwork.h"
#include "video/PlayerSeekBar.h"

#include <QPainter>

namespace {

// Ticks stand a little above and below the 2 px bar, well inside the band, so that the knob
// covers the one it stands on.
constexpr int kTickWidth = 2;
constexpr int kTickHeight = 8;

} // namespace

void SeekBarMarks::Set(std::vector<std::int64_t> timesUs, std::int64_t durationUs)
{
    timesUs_ = std::move(timesUs);
    durationUs_ = durationUs;
}

std::vector<int> SeekBarMarks::BarPixels(int barWidth) const
{
    std::vector<int> pixels;
    pixels.reserve(timesUs_.size());
    for (const std::int64_t time : timesUs_) {
        pixels.push_back(velmora::ProgressStripWidth(time, durationUs_, barWidth));
    }
    return pixels;
}

void SeekBarMarks::Paint(QPainter& painter, const QRect& bar, int bandHeight) const
{
    if (timesUs_.empty() || durationUs_ <= 0) {
        return;
    }
    QColor tick = QColor::fromRgb(velmora::artwork::kInkLight);
    tick.setAlphaF(0.75);
    const int height = std::min(kTickHeight, bandHeight);
    const int top = bar.center().y() - height / 2 + 1;
    int lastLeft = -1;
    for (const int x : BarPixels(bar.width())) {
        const int left = bar.x() + x - kTickWidth / 2;
        if (left == lastLeft) {
            continue; // pictures closer than a pixel share their tick
        }
        painter.fillRect(QRect(left, top, kTickWidth, height), tick);
        lastLeft = left;
    }
}
