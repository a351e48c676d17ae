// SPDX-License-Identifier: GPL-3.0-or-later
// The icon files installed into the icon theme are the artwork's current drawing, at the size each
// folder names, with clear corners; the scalable picture is there too.

#include "ui/Artwork.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace velmora {
namespace {

// Gives the worst gap in one channel of one pixel, alpha included, rather than an average, so a
// single wrong pixel shows up. Pixels (10, 20, 30, 255) and (10, 25, 30, 250) give 5. The loops
// follow the size of a, so b must be at least as large.
int LargestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

TEST(ProgramIconTest, ShippedIconsAreTheCurrentDrawingAtEverySize)
{
    const QString theme = QStringLiteral(VELMORA_ICON_THEME);
    const QString name = QStringLiteral(VELMORA_APP_ID);
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(side);
        // One arg(side) fills both %2 places, so 16 gives 16x16/apps.
        const QImage shipped(QStringLiteral("%1/%2x%2/apps/%3.png").arg(theme).arg(side).arg(name));
        // A missing or undecodable file gives a null image; the assertion then ends the whole
        // test, leaving later sizes unchecked.
        ASSERT_FALSE(shipped.isNull());
        ASSERT_EQ(shipped.size(), QSize(side, side));
        const QImage drawn = artwork::ProgramIcon(side);
        const QImage shippedArgb = shipped.convertToFormat(QImage::Format_ARGB32);
        EXPECT_LT(qAlpha(shippedArgb.pixel(0, 0)), 16) << "the corners are clear (but for smoothing)";
        EXPECT_EQ(qAlpha(shippedArgb.pixel(side / 2, side / 2)), 255);
        // A gap of 2 in a channel passes and 3 fails.
        EXPECT_LE(LargestChannelDifference(shippedArgb, drawn.convertToFormat(QImage::Format_ARGB32)), 2)
            << "redraw them: cmake --build BUILD --target program-icon";
    }
    // Only the presence of the scalable picture is checked, not its content.
    EXPECT_TRUE(QFileInfo(QStringLiteral("%1/scalable/apps/%2.svg").arg(theme, name)).isFile());
}

} // namespace
} // namespace velmora
