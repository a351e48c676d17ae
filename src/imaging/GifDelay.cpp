// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/AnimatedGif.h"

#include "imaging/Rounding.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

namespace velmora::imaging {

int GifDelayHundredths(double seconds)
{
    // A GIF frame delay is an unsigned 16-bit count of hundredths; anything outside is held at
    // the nearest end rather than wrapped into a different delay.
    const double hundredths = std::clamp(seconds * 100.0, 0.0, 65535.0);
    return static_cast<int>(RoundHalfEven(hundredths));
}

GifDelay ParseGifDelay(std::string_view text) { return ParseGifDelay(text, QLocale::system()); }

GifDelay ParseGifDelay(std::string_view text, const QLocale& locale)
{
    // A number as the user types it: the locale's decimal separator, no digit grouping.
    QLocale reader = locale;
    reader.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    bool ok = false;
    double seconds = reader.toDouble(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), &ok);
    if (!ok || !std::isfinite(seconds)) {
        seconds = 0.1;
    }

    GifDelay delay;
    delay.Seconds = seconds;
    delay.Hundredths = GifDelayHundredths(seconds);
    delay.Text = reader.toString(seconds, 'g', 15).toStdString();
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
