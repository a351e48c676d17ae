// SPDX-License-Identifier: GPL-3.0-or-later
// The seek bar and the time window in the main window, driven by mouse events that reach the
// window as a user's do: through the window, to whatever widget lies under the pointer.

#include "controls/PictureBox.h"
#include "mainwindow_fixture.h"
#include "video/Rounding.h"

#include <QWindow>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;

class MainWindowTimeWindowTest : public MainWindowTest {
protected:
    fs::path clip = scratch.File("clip.mp4");

    void LoadClip(const testsupport::ClipSpec& spec)
    {
        testsupport::WriteClip(clip, spec);
        LoadThroughDialog(Q(clip));
        ASSERT_TRUE(window->Video().HasVideo());
    }

    // A point of a widget in the window's coordinates.
    QPoint InWindow(const QWidget* widget, QPoint local) const { return widget->mapTo(window.get(), local); }

    void PressAt(QPoint at) const { QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at); }
    void MoveTo(QPoint at) const { QTest::mouseMove(window->windowHandle(), at); }
    void ReleaseAt(QPoint at) const { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at); }
    void ClickAt(QPoint at) const { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at); }

    // A click on the seek bar at x pixels from its left end.
    void ClickSeekBar(int x) const
    {
        const auto* bar = Child<TImage>("Image9");
        ClickAt(InWindow(bar, QPoint(x, bar->height() / 2)));
    }
};

TEST_F(MainWindowTimeWindowTest, SeekBarClicksSeekForwardAndBack)
{
    LoadClip({.FrameCount = 100}); // 4 s at 25 fps
    const auto* bar = Child<TImage>("Image9");
    const int width = bar->width();
    // Forward, back behind the current position (over the progress strip), forward again.
    for (const int percent : {75, 25, 50, 10}) {
        const int x = width * percent / 100;
        ClickSeekBar(x);
        EXPECT_EQ(window->Video().CurrentFrame, RoundHalfEven((x - 6) / (static_cast<double>(width) / 100.0)))
            << percent << " %";
        EXPECT_NEAR(Child<TImage>("Image_pro")->width(), x, 1.0 + width / 100.0) << percent << " %";
    }
}

} // namespace
} // namespace velmora::windowtest
