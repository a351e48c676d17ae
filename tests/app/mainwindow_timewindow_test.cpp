// SPDX-License-Identifier: GPL-3.0-or-later
// The seek bar and the time window in the main window, driven by mouse events that reach the
// window as a user's do: through the window, to whatever widget lies under the pointer.

#include "controls/PictureBox.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/TimeDialog.h"
#include "frames/TimeWindow.h"
#include "mainwindow_fixture.h"
#include "video/PlayerSeekBar.h"
#include "imaging/Rounding.h"

#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;

class MainWindowTimeWindowTest : public MainWindowTest {
protected:
    fs::path clip = scratch.File("clip.mp4");
    QStringList informationShown;
    std::unique_ptr<dialogs::TForm_frames> framesDialog;
    std::unique_ptr<dialogs::TForm_time> timeDialog;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        framesDialog = std::make_unique<dialogs::TForm_frames>(window->FramesButton(), window->State(), window.get());
        timeDialog = std::make_unique<dialogs::TForm_time>(
            window->State(), [this](std::int64_t start, std::int64_t end) { window->SetTimeWindowFromDialog(start, end); },
            window.get(), [this](QWidget*, const QString& text) { informationShown << text; });
        window->AttachDialogs({.Frames = framesDialog.get(), .Time = timeDialog.get()});
    }

    void TearDown() override { window->AttachDialogs({}); }

    QWidget* Marker(const char* name) const { return Child<QWidget>(name); }
    QPoint MarkerCentre(const char* name) const
    {
        const QWidget* marker = Marker(name);
        return InWindow(marker, QPoint(marker->width() / 2, marker->height() / 2));
    }

    // Presses on a marker, moves the mouse by dx in steps as a hand does, and releases.
    void DragMarker(const char* name, int dx) const
    {
        const QPoint from = MarkerCentre(name);
        PressAt(from);
        const int steps = 4;
        for (int step = 1; step <= steps; ++step) {
            MoveTo(from + QPoint(dx * step / steps, 0));
        }
        ReleaseAt(from + QPoint(dx, 0));
    }

    QLineEdit* TimeEdit(const char* name) const
    {
        auto* edit = timeDialog->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    QString TimeEdits() const
    {
        QStringList texts;
        for (const char* name : {"SH_EDIT", "SM_EDIT", "SS_EDIT", "EH_EDIT", "EM_EDIT", "ES_EDIT"}) {
            texts << TimeEdit(name)->text();
        }
        return texts.join(QLatin1Char(' '));
    }
    // Types over an edit's text as a user does: select it all, then type.
    void TypeOver(const char* name, const QString& text) const
    {
        QLineEdit* edit = TimeEdit(name);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            QTest::keyClicks(edit, text);
        }
    }
    void TypeWindow(const QString& start, const QString& end) const
    {
        const QStringList s = start.split(QLatin1Char(':'));
        const QStringList e = end.split(QLatin1Char(':'));
        TypeOver("SH_EDIT", s[0]);
        TypeOver("SM_EDIT", s[1]);
        TypeOver("SS_EDIT", s[2]);
        TypeOver("EH_EDIT", e[0]);
        TypeOver("EM_EDIT", e[1]);
        TypeOver("ES_EDIT", e[2]);
    }
    void PressDialogButton(const char* name) const
    {
        auto* button = timeDialog->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks the time button and runs `inDialog` once the modal dialog is up; `inDialog` ends the
    // showing (OK, Cancel or the close box).
    void WithTimeDialog(const std::function<void()>& inDialog)
    {
        bool ran = false;
        QTimer::singleShot(0, window.get(), [&] {
            // Focus moves (and so the exit padding) happen only in the active window.
            timeDialog->activateWindow();
            // The offscreen platform activates windows later than it reports them active.
            EXPECT_TRUE(QTest::qWaitFor([&] { return timeDialog->isActiveWindow(); }));
            inDialog();
            ran = true;
            if (timeDialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                timeDialog->reject();
            }
        });
        Click(Button("GlintButton8"));
        EXPECT_TRUE(ran);
    }

    void LoadClip(const testsupport::ClipRecipe& spec)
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

// A click anywhere on the bar seeks, behind the current position too; the first pixels of the bar
// are no place to seek to.
TEST_F(MainWindowTimeWindowTest, SeekBarClicksSeekOnEitherSideOfThePosition)
{
    LoadClip({.FrameCount = 100}); // 4 s at 25 fps
    const auto* bar = Child<TImage>("Image9");
    const auto* strip = Child<TImage>("Image_pro");
    const int width = bar->width();
    for (const int percent : {50, 25, 75, 10, 60}) {
        SCOPED_TRACE(percent);
        const int x = width * percent / 100;
        const std::int64_t positionBefore = window->Video().PositionUs;
        ClickSeekBar(x);
        EXPECT_EQ(window->Video().CurrentFrame, RoundHalfEven((x - 6) / (static_cast<double>(width) / 100.0)));
        EXPECT_NEAR(strip->width(), x, 1.0 + width / 100.0);
        // A click moves the preview, not the position the time window keeps.
        EXPECT_EQ(window->Video().PositionUs, positionBefore);
    }
    const std::int64_t frameBefore = window->Video().CurrentFrame;
    ClickSeekBar(3);
    EXPECT_EQ(window->Video().CurrentFrame, frameBefore);
}

TEST_F(MainWindowTimeWindowTest, StartMarkerReleasedAtTheLeftEndSetsTheFirstMicrosecond)
{
    LoadClip({.FrameCount = 100});
    DragMarker("Panel1", -30);
    EXPECT_EQ(Marker("Panel1")->x(), 8);
    EXPECT_EQ(window->Video().StartPointUs, 1);
    EXPECT_EQ(LabelText("Label9"), "Start point: 00:00:00");
}

TEST_F(MainWindowTimeWindowTest, MarkersStopTenPixelsApartAndCanMakeAnEmptyWindow)
{
    LoadClip({.FrameCount = 100});
    DragMarker("Panel1", 2000);
    EXPECT_EQ(Marker("Panel1")->x(), Marker("Panel2")->x() - 10);
    // The end marker pressed and released where it stands takes its point from its pixel too.
    DragMarker("Panel2", 0);
    const VideoState& video = window->Video();
    EXPECT_EQ(video.StartPointUs, video.EndPointUs);
    EXPECT_EQ(video.OutputPictureCount, 0);
    EXPECT_EQ(Button("GlintButton7")->MYText(), "0");
    // The end marker cannot pass the start marker either.
    DragMarker("Panel2", -2000);
    EXPECT_EQ(Marker("Panel2")->x(), Marker("Panel1")->x() + 10);
}

TEST_F(MainWindowTimeWindowTest, StartMarkerPixelGivesItsFrameAndTime)
{
    // 100 s at 25 fps on a bar 869 pixels wide: left 443 is frame round(435 / (869 / 2500)).
    LoadClip({.Width = 32, .Height = 32, .FrameCount = 2500, .GopSize = 250});
    ASSERT_EQ(Child<TImage>("Image9")->width(), 869);
    ASSERT_EQ(window->Video().FrameCount, 2500);
    DragMarker("Panel1", 443 - Marker("Panel1")->x());
    ASSERT_EQ(Marker("Panel1")->x(), 443);
    EXPECT_EQ(window->Video().CurrentFrame, 1251);
    EXPECT_EQ(window->Video().StartPointUs, 50'040'000);
    EXPECT_EQ(LabelText("Label9"), "Start point: 00:00:50");
}

TEST_F(MainWindowTimeWindowTest, DialogOkMovesThePreviewBothMarkersBothLabelsAndTheCount)
{
    LoadClip({.FrameCount = 100}); // 4 s
    ASSERT_EQ(window->Video().DurationUs, 4'000'000);
    WithTimeDialog([&] {
        EXPECT_EQ(TimeEdits(), "00 00 00 00 00 04");
        TypeWindow("00:00:01", "00:00:03");
        PressDialogButton("Button1");
    });
    const VideoState& video = window->Video();
    EXPECT_TRUE(informationShown.isEmpty());
    EXPECT_EQ(video.StartPointUs, 1'000'000);
    EXPECT_EQ(video.EndPointUs, 3'000'000);
    EXPECT_EQ(video.PositionUs, 1'000'000);
    const int bar = Child<TImage>("Image9")->width();
    EXPECT_EQ(Marker("Panel1")->x(), StartMarkerLeft(25, bar, 100));
    EXPECT_EQ(Marker("Panel2")->x(), EndMarkerLeft(75, bar, 100));
    EXPECT_EQ(LabelText("Label9"), "Start point: 00:00:01");
    EXPECT_EQ(LabelText("Label12"), "End point: 00:00:03");
    EXPECT_EQ(Button("GlintButton7")->MYText(), "2");
    EXPECT_EQ(Child<TImage>("Image_pro")->width(), ProgressStripWidth(1'000'000, video.DurationUs, bar));

    // The whole video is accepted again.
    WithTimeDialog([&] {
        EXPECT_EQ(TimeEdits(), "00 00 01 00 00 03");
        TypeWindow("00:00:00", "00:00:04");
        PressDialogButton("Button1");
    });
    EXPECT_EQ(video.StartPointUs, 0);
    EXPECT_EQ(video.EndPointUs, 4'000'000);
    EXPECT_EQ(Button("GlintButton7")->MYText(), "4");
}

TEST_F(MainWindowTimeWindowTest, DialogRefusesWindowsOutsideTheVideoWithTheTimeError)
{
    LoadClip({.FrameCount = 100}); // 4 s
    struct Refused {
        const char* Start;
        const char* End;
        const char* Why;
    };
    for (const Refused refused : {Refused{"00:00:02", "00:00:02", "start = end"},
                                  Refused{"00:00:00", "00:00:05", "end a second past the duration"},
                                  Refused{"00:00:03", "00:00:01", "end before start"},
                                  Refused{"00:00:", "00:00:04", "an emptied field"}}) {
        informationShown.clear();
        WithTimeDialog([&] {
            TypeWindow(QString::fromLatin1(refused.Start), QString::fromLatin1(refused.End));
            PressDialogButton("Button1");
            EXPECT_TRUE(timeDialog->isVisible()) << refused.Why;
            PressDialogButton("Button2");
        });
        ASSERT_EQ(informationShown.size(), 1) << refused.Why;
        EXPECT_EQ(informationShown[0], "Time Error: It may cause by the reasons below.\n1. Incorrect time format.\n"
                                       "2. Start point shouldn't be longer than End point.");
        EXPECT_EQ(window->Video().StartPointUs, 0) << refused.Why;
        EXPECT_EQ(window->Video().EndPointUs, 4'000'000) << refused.Why;
    }
}

TEST_F(MainWindowTimeWindowTest, DialogFieldsAreNotLimitedTo59)
{
    // Two hours in two pictures: the last one lasts almost the whole time.
    LoadClip({.RateNum = 1, .RateDen = 1, .Width = 32, .Height = 32, .FrameCount = 2,
              .LastFrameDurationUs = 7'199'000'000});
    ASSERT_EQ(window->Video().DurationUs, 7'200'000'000);
    WithTimeDialog([&] {
        TypeWindow("00:90:00", "01:59:00");
        PressDialogButton("Button1");
    });
    EXPECT_TRUE(informationShown.isEmpty());
    EXPECT_EQ(window->Video().StartPointUs, 5'400'000'000);
    EXPECT_EQ(LabelText("Label9"), "Start point: 01:30:00");
}

TEST_F(MainWindowTimeWindowTest, DialogEditsTakeDigitsOnlyAndCancelPutsThemBack)
{
    LoadClip({.FrameCount = 100});
    WithTimeDialog([&] {
        QLineEdit* seconds = TimeEdit("ES_EDIT");
        seconds->setFocus();
        seconds->end(false);
        QTest::keyClick(seconds, Qt::Key_Backspace); // does nothing
        QTest::keyClicks(seconds, QStringLiteral("x."));
        EXPECT_EQ(seconds->text(), "04");
        // Leaving an edit pads its text.
        TypeOver("SS_EDIT", QStringLiteral("7"));
        TimeEdit("EH_EDIT")->setFocus();
        EXPECT_EQ(TimeEdit("SS_EDIT")->text(), "07");
        PressDialogButton("Button2");
        EXPECT_EQ(TimeEdits(), "00 00 00 00 00 04");
    });
    EXPECT_EQ(window->Video().StartPointUs, 0);

    // After a refused OK the close box keeps what was typed; the window is unchanged.
    WithTimeDialog([&] {
        TypeWindow("00:00:03", "00:00:09");
        PressDialogButton("Button1");
        timeDialog->close();
        EXPECT_EQ(TimeEdits(), "00 00 03 00 00 09");
    });
    EXPECT_EQ(window->Video().EndPointUs, 4'000'000);
}

} // namespace
} // namespace velmora::windowtest
