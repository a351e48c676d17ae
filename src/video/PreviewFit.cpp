// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/PreviewFit.h"

#include "imaging/Rounding.h"

namespace velmora {

imaging::PixelRect FitRect(int pictureWidth, int pictureHeight, const imaging::PixelRect& display)
{
    // Also keeps a and b above zero, since both serve as divisors below.
    if (pictureWidth <= 0 || pictureHeight <= 0 || display.Width() <= 0 || display.Height() <= 0) {
        return imaging::PixelRect{display.Left, display.Top, display.Left, display.Top};
    }
    const double w = pictureWidth;
    const double h = pictureHeight;
    const double displayWidth = display.Width();
    const double displayHeight = display.Height();
    const double a = w / displayWidth;
    const double b = h / displayHeight;

    imaging::PixelRect fitted = display;
    if (a >= b) {
        // For 1920 x 1080 in 800 x 600, a = 2.4 and b = 1.8, so the height is 450 and c = 75: rows
        // 75 to 525. As a >= b, h / a never exceeds the display height and c is not negative.
        const int c = static_cast<int>(RoundHalfEven((displayHeight - h / a) / 2.0));
        fitted.Top = display.Top + c;
        fitted.Bottom = display.Bottom - c;
    } else {
        // For 1080 x 1920 in 800 x 600, w / b = 337.5 and c = 231.25 becomes 231, leaving a width
        // of 338.
        const int c = static_cast<int>(RoundHalfEven((displayWidth - w / b) / 2.0));
        fitted.Left = display.Left + c;
        fitted.Right = display.Right - c;
    }
    return fitted;
}

} // namespace velmora
