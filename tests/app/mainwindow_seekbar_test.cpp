// SPDX-License-Identifier: GPL-3.0-or-later
// The seek bar's playhead and the frame keys in the main window, driven by real mouse and key
// events, with clips whose frames show their own index, read back from the display.

#include "controls/PictureBox.h"
#include "dialogs/FramesDialog.h"
#include "imaging/Rounding.h"
#include "media/FfmpegDecoder.h"
#include "mainwindow_fixture.h"
#include "ui/PictureImage.h"
#include "video/PlayerSeekBar.h"
#include "video/PreviewFit.h"

#include <QMenu>
#include <QToolTip>
#include <QWindow>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;
using testsupport::ClipRecipe;

class MainWindowSeekBarTest : public MainWindowTest {
protected:
    fs::path clip = scratch.File("clip.mp4");
    std::unique_ptr<dialogs::TForm_frames> framesDialog;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        framesDialog = std::make_unique<dialogs::TForm_frames>(window->FramesButton(), window->State(), window.get());
        window->AttachDialogs({.Frames = framesDialog.get()});
    }

    void TearDown() override { window->AttachDialogs({}); }

    void LoadClip(const ClipRecipe& spec)
    {
        testsupport::WriteClip(clip, spec);
        LoadThroughDialog(Q(clip));
        ASSERT_TRUE(window->Video().HasVideo());
    }

    // The frame index the display shows, read from the fitted picture.
    int ShownFrame() const
    {
        const QImage shown = Child<TPaintBox>("Display")->Picture().convertToFormat(QImage::Format_RGB32);
        const VideoState& video = window->Video();
        const imaging::PixelRect fit = FitRect(video.VideoWidth, video.VideoHeight, {0, 0, shown.width(), shown.height()});
        return testsupport::FrameIndexOf(ui::PictureFromImage(shown.copy(fit.Left, fit.Top, fit.Width(), fit.Height())));
    }

    int BarWidth() const { return Child<TImage>("Image9")->width(); }
    // The frame a pointer at x pixels from the bar's left end points at.
    std::int64_t FrameUnder(int x) const
    {
        const std::int64_t frames = window->Video().FrameCount;
        return std::clamp<std::int64_t>(FrameAtBarPixel(std::max(x, kSeekBarDeadZone), BarWidth(), frames), 0, frames - 1);
    }
    // Where the pointer is for frame f, a few pixels above the slim bar: in its hit area.
    QPoint AtFrame(std::int64_t frame) const
    {
        const double k = static_cast<double>(BarWidth()) / static_cast<double>(window->Video().FrameCount);
        return AtBarX(static_cast<int>(RoundHalfEven(kSeekBarDeadZone + frame * k)));
    }
    QPoint AtBarX(int x) const { return Child<TImage>("Image9")->mapTo(window.get(), QPoint(x, -4)); }

    void PressAt(QPoint at) const { QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at); }
    void MoveTo(QPoint at) const { QTest::mouseMove(window->windowHandle(), at); }
    void ReleaseAt(QPoint at) const { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at); }
    int BarXOf(QPoint inWindow) const { return Child<TImage>("Image9")->mapFrom(window.get(), inWindow).x(); }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(window.get(), key, modifiers);
    }
    QString Position() const { return LabelText("PositionTime"); }
};

// A press in the band over the slim bar seeks; while the button is held every move shows the
// frame under the pointer, beyond the ends the first and the last frame, and the release lands
// on the frame under the pointer. Behind the playhead the bar seeks too.
TEST_F(MainWindowSeekBarTest, DraggingThePlayheadShowsTheFrameUnderThePointer)
{
    LoadClip({.FrameCount = 100, .GopSize = 12}); // 4 s at 25 fps
    ASSERT_EQ(ShownFrame(), 0);
    PressAt(AtFrame(10));
    EXPECT_EQ(ShownFrame(), 10);
    for (const std::int64_t frame : {17, 23, 38, 61, 60, 47, 85}) {
        SCOPED_TRACE(frame);
        const QPoint at = AtFrame(frame);
        MoveTo(at);
        ASSERT_EQ(FrameUnder(BarXOf(at)), frame);
        EXPECT_EQ(ShownFrame(), frame);
        EXPECT_EQ(window->Video().CurrentFrame, frame);
    }
    MoveTo(AtBarX(BarWidth() + 12));
    EXPECT_EQ(ShownFrame(), 99);
    MoveTo(AtBarX(-30));
    EXPECT_EQ(ShownFrame(), 0);
    ReleaseAt(AtFrame(42));
    EXPECT_EQ(ShownFrame(), 42);
    EXPECT_EQ(Child<TImage>("Image_pro")->width(), ProgressStripWidth(1'680'000, 4'000'000, BarWidth()));
    EXPECT_EQ(Position(), "00:00:01.680 / 00:00:04.000");

    // Moves without the button held only tell the time under the pointer.
    MoveTo(AtFrame(75));
    EXPECT_EQ(ShownFrame(), 42);
    auto* grip = Child<QWidget>("SeekBarGrip");
    EXPECT_EQ(grip->toolTip(), "00:00:03.000");
    // A click behind the playhead goes back.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, AtFrame(5));
    EXPECT_EQ(ShownFrame(), 5);
    // Where a marker overlaps the band, the marker takes the press: its release sets the start
    // point from its pixel (the first microsecond) and shows that point, frame 1.
    const QWidget* start = Child<QWidget>("Panel1");
    PressAt(start->mapTo(window.get(), QPoint(5, 2)));
    ReleaseAt(start->mapTo(window.get(), QPoint(5, 2)));
    EXPECT_EQ(window->Video().StartPointUs, 1);
    EXPECT_EQ(ShownFrame(), 1);
}

// Left and Right step exactly one frame, over key frames both ways, in clips with and without
// reordered frames; at the first and the last frame a step further changes nothing.
TEST_F(MainWindowSeekBarTest, ArrowKeysStepOneFrameAcrossKeyFramesAndStopAtTheEnds)
{
    for (const ClipRecipe& recipe : {ClipRecipe{.FrameCount = 30, .GopSize = 5},
                                     ClipRecipe{.FrameCount = 30, .GopSize = 5, .Codec = testsupport::ClipCodec::H264,
                                                .BFrames = true}}) {
        SCOPED_TRACE(recipe.Codec == testsupport::ClipCodec::H264 ? "H.264 with B-frames" : "MPEG-4");
        LoadClip(recipe);
        ASSERT_EQ(ShownFrame(), 0);
        Key(Qt::Key_Left);
        EXPECT_EQ(ShownFrame(), 0);
        for (int frame = 1; frame <= 12; ++frame) {
            Key(Qt::Key_Right);
            ASSERT_EQ(ShownFrame(), frame);
        }
        // Back over the key frames at 10 and 5.
        for (int frame = 11; frame >= 3; --frame) {
            Key(Qt::Key_Left);
            ASSERT_EQ(ShownFrame(), frame);
            EXPECT_EQ(window->Video().CurrentFrame, frame);
        }
        EXPECT_EQ(Position(), "00:00:00.120 / 00:00:01.200");
        Key(Qt::Key_End);
        EXPECT_EQ(ShownFrame(), 29);
        Key(Qt::Key_Right);
        EXPECT_EQ(ShownFrame(), 29);
        Key(Qt::Key_Left);
        EXPECT_EQ(ShownFrame(), 28);
        Key(Qt::Key_Right);
        EXPECT_EQ(ShownFrame(), 29);
        Key(Qt::Key_Home);
        EXPECT_EQ(ShownFrame(), 0);
        Key(Qt::Key_Right);
        EXPECT_EQ(ShownFrame(), 1);
    }
}

// A recording of pieces joined one after the other gives its pictures no list of times to step
// by: the steps go by the frame duration, exactly all the same, over the join too.
TEST_F(MainWindowSeekBarTest, ArrowKeysStepOneFrameInAJoinedRecordingToo)
{
    const fs::path joined = scratch.File("joined.ts");
    std::vector<ClipRecipe> pieces;
    for (const int first : {0, 15}) {
        pieces.push_back({.FrameCount = 15, .GopSize = 5, .Codec = testsupport::ClipCodec::H264, .FirstIndex = first});
    }
    testsupport::WriteJoinedClips(joined, pieces);
    media::FfmpegDecoder probe;
    ASSERT_TRUE(probe.LoadFile(joined.string()));
    ASSERT_FALSE(probe.FrameStamps().has_value());
    LoadThroughDialog(Q(joined));
    ASSERT_TRUE(window->Video().HasVideo());
    ASSERT_EQ(ShownFrame(), 0);
    for (int frame = 1; frame <= 18; ++frame) {
        Key(Qt::Key_Right);
        ASSERT_EQ(ShownFrame(), frame);
    }
    for (int frame = 17; frame >= 0; --frame) {
        Key(Qt::Key_Left);
        ASSERT_EQ(ShownFrame(), frame);
    }
    Key(Qt::Key_Left);
    EXPECT_EQ(ShownFrame(), 0);
}

TEST_F(MainWindowSeekBarTest, ShiftArrowsStepASecondWithinTheVideo)
{
    LoadClip({.FrameCount = 60, .GopSize = 12}); // 2.4 s
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ShownFrame(), 25);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ShownFrame(), 50);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ShownFrame(), 59);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(ShownFrame(), 34);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(ShownFrame(), 0);
}

// I and O set the points at the frame shown, move their markers, rewrite their labels and the
// count; Home and End go to them. A point that would pass the other one is refused. The frame
// buttons' moves of the points recount too.
TEST_F(MainWindowSeekBarTest, IAndOSetThePointsAtTheFrameShownAndTheCountFollows)
{
    LoadClip({.FrameCount = 100, .GopSize = 12}); // 4 s, one picture a second
    const VideoState& video = window->Video();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_I);
    EXPECT_EQ(video.StartPointUs, 1'000'000);
    EXPECT_EQ(LabelText("Label9"), "Start point: 00:00:01");
    EXPECT_EQ(Child<QWidget>("Panel1")->x(), StartMarkerLeft(25, BarWidth(), 100));
    EXPECT_EQ(Button("GlintButton7")->MYText(), "3");
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right);
    Key(Qt::Key_O);
    EXPECT_EQ(video.EndPointUs, 3'040'000);
    EXPECT_EQ(LabelText("Label12"), "End point: 00:00:03");
    EXPECT_EQ(Child<QWidget>("Panel2")->x(), EndMarkerLeft(76, BarWidth(), 100));
    EXPECT_EQ(Button("GlintButton7")->MYText(), "2");
    EXPECT_EQ(Child<QWidget>("work_image")->x(), Child<QWidget>("Panel1")->x() + 10);

    Key(Qt::Key_Home);
    EXPECT_EQ(ShownFrame(), 25);
    Key(Qt::Key_Left);
    Key(Qt::Key_O); // before the start point: refused
    EXPECT_EQ(video.EndPointUs, 3'040'000);
    Key(Qt::Key_End);
    EXPECT_EQ(ShownFrame(), 76);
    Key(Qt::Key_Right);
    Key(Qt::Key_I); // after the end point: refused
    EXPECT_EQ(video.StartPointUs, 1'000'000);

    // The previous-frame button moves the start point back 0.8 s, and the count follows.
    Click(Button("PREV_BUTTON"));
    EXPECT_EQ(video.StartPointUs, 200'000);
    EXPECT_EQ(Button("GlintButton7")->MYText(), "3");
}

// The display's menu sets the points as I and O do.
TEST_F(MainWindowSeekBarTest, DisplayMenuSetsThePointsAtTheFrameShown)
{
    LoadClip({.FrameCount = 100, .GopSize = 12});
    auto* display = Child<TPaintBox>("Display");
    auto* menu = Child<QMenu>("DisplayMenu");
    const auto choose = [&](int entry) {
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, display->mapTo(window.get(), QPoint(40, 40)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        const QList<QAction*> actions = menu->actions();
        ASSERT_GT(actions.size(), entry);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions[entry]).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    };
    Key(Qt::Key_Right, Qt::ShiftModifier);
    choose(0);
    EXPECT_EQ(window->Video().StartPointUs, 1'000'000);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    choose(1);
    EXPECT_EQ(window->Video().EndPointUs, 2'000'000);
    EXPECT_EQ(LabelText("Label12"), "End point: 00:00:02");
    EXPECT_EQ(Button("GlintButton7")->MYText(), "1");
}

// The player buttons that move the points say so in their hints.
TEST_F(MainWindowSeekBarTest, FrameButtonsSayTheyMoveThePoints)
{
    EXPECT_EQ(Button("PREV_BUTTON")->toolTip(), "Move start point back");
    EXPECT_EQ(Button("NEXT_BUTTON")->toolTip(), "Move end point forward");
}

} // namespace
} // namespace velmora::windowtest
