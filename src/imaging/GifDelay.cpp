// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/AnimatedGif.h"

#include "imaging/NumberText.h"
#include "imaging/Rounding.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

namespace velmora::imaging {

int GifDelayHundredths(double seconds)
{
    // A GIF frame delay is an unsigned 16-bit count of hundredths; anything outside is held at
    // the nearest end rather than wrapped into a different delay, and nothing is shorter than the
    // shortest delay that viewers play as written.
    const double hundredths = std::clamp(seconds * 100.0, double{kShortestGifDelayHundredths}, 65535.0);
    return static_cast<int>(RoundHalfEven(hundredths));
}

GifDelay ParseGifDelay(std::string_view text) { return ParseGifDelay(text, QLocale()); }

GifDelay ParseGifDelay(std::string_view text, const QLocale& locale)
{
    const double seconds = ReadTypedNumber(text, locale).value_or(0.1);

    GifDelay delay;
    delay.Seconds = seconds;
    delay.Hundredths = GifDelayHundredths(seconds);
    delay.Text = ShortNumberText(seconds, locale).toStdString();
    return delay;
}

int GifFrameProgressWidth(int barWidth, int frame, int frameCount)
{
    if (frameCount <= 1) {
        return 0;
    }
    return static_cast<int>(RoundHalfEven(static_cast<double>(barWidth) / (frameCount - 1) * frame));
}

} // namespace velmora::imaging
