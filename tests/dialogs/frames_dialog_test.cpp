// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScopedLocale.h"
#include "dialogs/FramesDialog.h"

#include "support/DialogTestWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace velmora::dialogs {
namespace {

using testsupport::DialogTestWindow;
using testsupport::Find;
using testsupport::TypeInto;

// Checks the pictures-per-second side of the frames dialog, from the typed text to the count it
// leads to. The dialog is built without a video, and LoadVideo() fills the shared VideoState
// before it calls ApplyLoadedVideo(), so a test can look at both stages. A changed text is
// recounted as rate times window length into the state and the label; the main window's button
// waits for OK. Closing without OK brings back the text held at opening.
class FramesDialogTest : public ::testing::Test {
protected:
    // A ten-second window of a 25 frames-per-second video, loaded.
    void LoadVideo()
    {
        state.FramesPerSecond = 25;
        state.FrameCount = 250;
        state.DurationUs = 10'000'000;
        state.StartPointUs = 0;
        state.EndPointUs = 10'000'000;
        dialog->ApplyLoadedVideo();
    }

    QLineEdit& Ips() { return Find<QLineEdit>(*dialog, "IPS"); }
    QLabel& Count() { return Find<QLabel>(*dialog, "Label1"); }

    // Shared both ways: tests set the video's figures and time window here, and the dialog writes
    // RangeSeconds and OutputPictureCount back.
    VideoState state;
    DialogTestWindow main{QString()};
    std::unique_ptr<TForm_frames> dialog = std::make_unique<TForm_frames>(main.Button(), state, main.Window());
};

TEST_F(FramesDialogTest, DesignStateAndLoad)
{
    EXPECT_EQ(Ips().text(), QStringLiteral("1"));
    EXPECT_EQ(Count().text(), QStringLiteral("Output frames:"));
    EXPECT_EQ(Find<QLabel>(*dialog, "Label2").text(), QStringLiteral("Total frames:"));
    EXPECT_TRUE(Find<QLabel>(*dialog, "Label2").font().bold());
    EXPECT_EQ(Find<QLabel>(*dialog, "Label6").text(), QStringLiteral("Images Per Second."));
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 1) << "no Cancel button";

    LoadVideo();
    EXPECT_EQ(Find<QLabel>(*dialog, "Label2").text(), QStringLiteral("Total frames: 250"));
    // The caption has two spellings, this one after loading and "Output Frames:10", without the
    // space, after a recount.
    EXPECT_EQ(Count().text(), QStringLiteral("Output frames: 10"));
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("10"));

    DialogTestWindow::Open(*dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Frames"));
    EXPECT_EQ(dialog->size(), dialog->Layout()(QSize(272, 145)));
    main.ExpectCentred(*dialog);
    dialog->close();
}

TEST_F(FramesDialogTest, RecountRoundsHalvesToEvenAndReadsUnreadableTextAsOne)
{
    LoadVideo();
    struct Case {
        const char* text;
        int count;
    };
    // Over ten seconds 0.25 gives 2.5 and becomes 2, while 0.35 gives 3.5 and becomes 4. Text such
    // as 1.2.3 counts as a rate of 1, but a readable 0 stays 0. The first text has to differ from
    // the loaded "1", since QLineEdit reports no change when it is given the text it already
    // holds.
    for (const Case c : {Case{"2.5", 25}, Case{"1", 10}, Case{"0.25", 2}, Case{"0.35", 4}, Case{"", 10},
                         Case{".", 10}, Case{"1.2.3", 10}, Case{"0", 0}, Case{"30", 300}}) {
        Ips().setText(QLatin1String(c.text));
        EXPECT_EQ(state.OutputPictureCount, c.count) << c.text;
        EXPECT_DOUBLE_EQ(state.RangeSeconds, 10.0);
        EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:%1").arg(c.count)) << c.text;
    }
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("10")) << "typing alone leaves the button";
}

TEST_F(FramesDialogTest, ArrowsStepByATenthWithinTheirBounds)
{
    LoadVideo();
    struct Case {
        const char* before;
        bool up;
        const char* after;
    };
    // A step up ends at 25, so 24.95 does not become 25.05. A step down is refused at 0.1 itself,
    // yet 0.15 still goes to 0.05, and 40 comes down by a tenth like any other rate. Text such as
    // abc becomes 0.1 here, not the 1 used for counting.
    for (const Case c : {Case{"25", true, "25"}, Case{"24.95", true, "25"}, Case{"24", true, "24.1"},
                         Case{"0.1", false, "0.1"}, Case{"0.15", false, "0.05"}, Case{"1", false, "0.9"},
                         Case{"", true, "0.1"}, Case{"abc", false, "0.1"}, Case{"0.2", true, "0.3"},
                         Case{"40", false, "39.9"}}) {
        Ips().setText(QLatin1String(c.before));
        Find<ui::UpDownArrows>(*dialog, "UpDown1").Click(c.up);
        EXPECT_EQ(Ips().text(), QLatin1String(c.after)) << c.before << (c.up ? " up" : " down");
    }
    // The stepped text is counted like typed text.
    EXPECT_EQ(state.OutputPictureCount, 399);

    // Repeated steps stay in the shortest form.
    Ips().setText(QStringLiteral("0.1"));
    // Nine tenths summed as plain doubles come to 0.8999999999999999, so the steps need rounding
    // for the text to read 0.9.
    for (int i = 0; i < 8; ++i) {
        Find<ui::UpDownArrows>(*dialog, "UpDown1").Click(true);
    }
    EXPECT_EQ(Ips().text(), QStringLiteral("0.9"));
}

TEST_F(FramesDialogTest, KeyFilterDropsAllButDigitsAndFullStop)
{
    LoadVideo();
    TypeInto(Ips(), QStringLiteral("2a,5 -"));
    EXPECT_EQ(Ips().text(), QStringLiteral("25"));
    TypeInto(Ips(), QStringLiteral("0.5"));
    EXPECT_EQ(Ips().text(), QStringLiteral("0.5"));
    EXPECT_EQ(state.OutputPictureCount, 5);
}

// Where decimals are written with a comma (German), the comma can be typed and is read, and the
// arrows write what can be typed again.
TEST_F(FramesDialogTest, ACommaLocaleTypesReadsAndStepsWithItsSeparator)
{
    // The fixture built the dialog before this line ran, so the separator cannot be fixed in the
    // constructor. The locale object needs a name to last until the end of the test.
    const testsupport::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    LoadVideo();
    TypeInto(Ips(), QStringLiteral("2,5"));
    EXPECT_EQ(Ips().text(), QStringLiteral("2,5"));
    EXPECT_EQ(state.OutputPictureCount, 25);
    Find<ui::UpDownArrows>(*dialog, "UpDown1").Click(true);
    EXPECT_EQ(Ips().text(), QStringLiteral("2,6"));
    EXPECT_EQ(state.OutputPictureCount, 26);
}

TEST_F(FramesDialogTest, CloseBoxRestoresTheTextAndTheCountFollows)
{
    LoadVideo();
    DialogTestWindow::Open(*dialog);
    TypeInto(Ips(), QStringLiteral("3"));
    EXPECT_EQ(state.OutputPictureCount, 30);
    // Activation in between must not take a new snapshot: that one would hold 3, and the close
    // would bring back 3 instead of 1.
    DialogTestWindow::Reactivate(*dialog);
    dialog->close();
    EXPECT_EQ(Ips().text(), QStringLiteral("1"));
    EXPECT_EQ(state.OutputPictureCount, 10);
    EXPECT_EQ(Count().text(), QStringLiteral("Output frames: 10"));
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("10"));
    EXPECT_FALSE(dialog->Snapshot().SnapshotTaken());
}

TEST_F(FramesDialogTest, OkKeepsTheTextAndShowsTheCountOnTheButton)
{
    LoadVideo();
    DialogTestWindow::Open(*dialog);
    TypeInto(Ips(), QStringLiteral("3"));
    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("30"));
    EXPECT_EQ(dialog->PicturesPerSecondText(), QStringLiteral("3"));
    EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:30"));
}

TEST_F(FramesDialogTest, TimeWindowChangeRecountsAndShowsAtOnce)
{
    LoadVideo();
    state.StartPointUs = 2'500'000;
    state.EndPointUs = 7'500'000;
    Ips().setText(QStringLiteral("0.5"));
    // The state was changed directly, so the dialog has to be told. Five seconds at 0.5 make 2.5,
    // and unlike typing this call also writes the button.
    dialog->RecountFromTimeWindow();
    EXPECT_DOUBLE_EQ(state.RangeSeconds, 5.0);
    EXPECT_EQ(state.OutputPictureCount, 2); // 2.5
    EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:2"));
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("2"));
}

} // namespace
} // namespace velmora::dialogs
