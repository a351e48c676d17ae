// SPDX-License-Identifier: GPL-3.0-or-later
// The frames dialog's choices by frame (every Nth, frame numbers, times, key frames) and the
// picture names dialog it opens.
#include "dialogs/FramesDialog.h"
#include "dialogs/NamesDialog.h"
#include "run/PictureNames.h"
#include "settings/SetupFile.h"

#include "support/DialogTestWindow.h"
#include "support/TestClips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace velmora::dialogs {
namespace {

using testsupport::DialogTestWindow;
using testsupport::Find;
using testsupport::TypeInto;

// Drives the frames dialog and the picture names dialog through their widgets and checks what they
// show, hand over and put back. The frames fixture feeds its dialog 250 made-up stamps through a
// reader callback and a shared VideoState; a test picks a mode, types a list, then reads the count
// or the refusal, the button's text and Choice(). The names fixture has a scratch folder, so that
// a choice can be followed into Setup.ini and out again. The state has to be filled before
// ApplyLoadedVideo(), and a mode's number here is its row in the dialog's list.
enum Mode { kPerSecond, kEveryNth, kFrameNumbers, kTimes, kKeyFrames };

class FrameChoiceDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ten seconds at 25 frames per second, a key frame every second.
        for (int i = 0; i < 250; ++i) {
            // Frame i starts at i x 40,000 us, so the last one, 249, lies at 9,960,000 us, and the
            // key frames are 0, 25, ..., 225, ten in all.
            stamps.push_back(media::FrameStamp{i * 40'000LL, i % 25 == 0});
        }
        // Calls are counted even when they yield nothing, so a test can tell a fresh read from
        // stamps the dialog already holds. An empty result means that the frames cannot be
        // counted.
        dialog->SetFrameStampsReader([this]() -> std::optional<std::vector<media::FrameStamp>> {
            ++stampReads;
            return countable ? std::optional(stamps) : std::nullopt;
        });
        state.FramesPerSecond = 25;
        state.FrameCount = 250;
        state.DurationUs = 10'000'000;
        state.StartPointUs = 0;
        state.EndPointUs = 10'000'000;
        dialog->ApplyLoadedVideo();
    }

    QComboBox& ModeList() { return Find<QComboBox>(*dialog, "FrameMode"); }
    QLabel& Count() { return Find<QLabel>(*dialog, "Label1"); }
    QLabel& Refusal() { return Find<QLabel>(*dialog, "ChoiceRefusal"); }
    QPushButton& Ok() { return Find<QPushButton>(*dialog, "Button1"); }

    std::vector<media::FrameStamp> stamps;
    bool countable = true;
    int stampReads = 0;
    VideoState state;
    DialogTestWindow main{QString()};
    // Declared last because its initializer uses main and state; it is also destroyed first, while
    // the button, window and state it was given still exist.
    std::unique_ptr<TForm_frames> dialog = std::make_unique<TForm_frames>(main.Button(), state, main.Window());
};

// Each mode shows its own controls, counts live, and OK hands over exactly the choice typed.
TEST_F(FrameChoiceDialogTest, EachModeCountsLiveAndOkGivesItsChoice)
{
    struct Case {
        Mode mode;
        const char* edit; // the mode's edit, or nullptr
        const char* text;
        int count;
    };
    // Every 10th of 250 frames is 0, 10, ..., 240, which makes 25. The list has 0, 10 and the
    // eleven frames of 20-30, which makes 13. The key frames need no text, only the stamps.
    for (const Case c : {Case{kEveryNth, "EveryN", "10", 25}, Case{kEveryNth, "EveryN", "1", 250},
                         Case{kFrameNumbers, "FrameList", "0,10,20-30", 13},
                         Case{kTimes, "TimeList", "1.5,00:00:02.010", 2}, Case{kKeyFrames, nullptr, "", 10}}) {
        DialogTestWindow::Open(*dialog);
        ModeList().setCurrentIndex(c.mode);
        EXPECT_FALSE(Find<QLineEdit>(*dialog, "IPS").isVisible());
        if (c.edit != nullptr) {
            auto& edit = Find<QLineEdit>(*dialog, c.edit);
            EXPECT_TRUE(edit.isVisible()) << c.edit;
            edit.setText(QLatin1String(c.text));
        }
        EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:%1").arg(c.count)) << c.text;
        EXPECT_FALSE(Refusal().isVisible());
        QTest::mouseClick(&Ok(), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(main.Button()->MYText(), QString::number(c.count)) << c.text;
        const std::optional<run::FrameChoice> choice = dialog->Choice();
        ASSERT_TRUE(choice);
        // Ties the numbers of FrameChoiceMode to the rows of the list.
        EXPECT_EQ(static_cast<int>(choice->Mode), c.mode == kTimes ? 3 : c.mode == kKeyFrames ? 4 : c.mode);
    }
    const run::FrameChoice last = *dialog->Choice();
    EXPECT_EQ(last.Mode, run::FrameChoiceMode::KeyFrames);
    EXPECT_EQ(stampReads, 1) << "the stamps are read once per video";

    // A new video reads its own stamps; the time window narrows the count of every Nth frame.
    state.StartPointUs = 2'500'000; // the first frame at or after it is frame 63
    // The start falls at 62.5 frames and the end on frame 125, so the step after 123, frame 133,
    // is out.
    state.EndPointUs = 5'000'000;
    dialog->ApplyLoadedVideo();
    ModeList().setCurrentIndex(kEveryNth);
    Find<QLineEdit>(*dialog, "EveryN").setText(QStringLiteral("10"));
    EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:7")); // 63, 73, ..., 123
    EXPECT_EQ(stampReads, 2);
    // Choice() follows the controls as they stand: OK was not clicked after this change.
    const run::FrameChoice every = *dialog->Choice();
    EXPECT_EQ(every.Mode, run::FrameChoiceMode::EveryNthFrame);
    EXPECT_EQ(every.EveryN, 10);
}

// What the command line refuses is said where the count stands; OK waits for a list it can read,
// and a list past the video's end can be kept (the run refuses it).
TEST_F(FrameChoiceDialogTest, RefusedListsAreToldAndOkWaitsForAReadableOne)
{
    struct Case {
        Mode mode;
        const char* edit;
        const char* text;
        const char* refusal;
        bool okEnabled;
    };
    // There are two kinds of refusal. Text that cannot be read as a rising list turns OK off and
    // leaves Choice() empty. The list 0,250 is well formed and only too long for this video, whose
    // frames are 0 to 249, so it remains a choice.
    for (const Case c :
         {Case{kEveryNth, "EveryN", "0", "\"0\" is not a whole number of frames from 1 up", false},
          Case{kFrameNumbers, "FrameList", "5,3", "\"3\" does not come after the frames before it", false},
          Case{kFrameNumbers, "FrameList", "4-2", "the range \"4-2\" ends before it starts", false},
          Case{kFrameNumbers, "FrameList", "1,x", "\"x\" is neither a frame number nor a range of them", false},
          Case{kFrameNumbers, "FrameList", "0,250", "frame 250 lies past the video's last frame, 249", true},
          Case{kTimes, "TimeList", "2,1", "\"1\" does not come after the time before it", false},
          Case{kTimes, "TimeList", "soon", "\"soon\" is not a time (hh:mm:ss, hh:mm:ss.fff or seconds)", false}}) {
        DialogTestWindow::Open(*dialog);
        ModeList().setCurrentIndex(c.mode);
        Find<QLineEdit>(*dialog, c.edit).setText(QLatin1String(c.text));
        EXPECT_TRUE(Refusal().isVisible()) << c.text;
        EXPECT_FALSE(Count().isVisible()) << c.text;
        EXPECT_EQ(Refusal().text().toStdString(), c.refusal);
        EXPECT_EQ(Ok().isEnabled(), c.okEnabled) << c.text;
        EXPECT_EQ(dialog->Choice().has_value(), c.okEnabled) << c.text;
        dialog->close();
    }
    // An empty field is not told, but OK waits for it too.
    ModeList().setCurrentIndex(kTimes);
    Find<QLineEdit>(*dialog, "TimeList").setText(QString());
    // The dialog is closed by now, and isVisible() would be false for its children whatever their
    // state. isVisibleTo() asks whether the label would show if the dialog did.
    EXPECT_FALSE(Refusal().isVisibleTo(dialog.get()));
    EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:0"));
    EXPECT_FALSE(Ok().isEnabled());

    // Back to the pictures per second: the rate's count, and OK again.
    ModeList().setCurrentIndex(kFrameNumbers);
    // A list refused in its own mode must not hold OK back once the rate is chosen again. The rate
    // is still 1, and 1 x 10 s gives 10.
    Find<QLineEdit>(*dialog, "FrameList").setText(QStringLiteral("9,1"));
    ModeList().setCurrentIndex(kPerSecond);
    EXPECT_TRUE(Ok().isEnabled());
    EXPECT_TRUE(Count().isVisibleTo(dialog.get()));
    EXPECT_FALSE(Refusal().isVisibleTo(dialog.get()));
    EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:10"));
}

TEST_F(FrameChoiceDialogTest, AVideoWhoseFramesCannotBeCountedSaysSo)
{
    countable = false;
    // Loading again makes the dialog forget the stamps of the video before, so the next mode that
    // needs them goes back to the reader, which now gives none.
    dialog->ApplyLoadedVideo();
    ModeList().setCurrentIndex(kKeyFrames);
    EXPECT_EQ(Refusal().text(),
              QStringLiteral("The frames of this video cannot be counted: its file gives its pictures no times."));
    // Pictures per second need no stamps.
    ModeList().setCurrentIndex(kPerSecond);
    EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:10"));
}

TEST_F(FrameChoiceDialogTest, CloseBoxPutsBackTheModeAndItsCount)
{
    DialogTestWindow::Open(*dialog);
    ModeList().setCurrentIndex(kKeyFrames);
    EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:10"));
    dialog->close();
    EXPECT_EQ(ModeList().currentIndex(), kPerSecond);
    EXPECT_TRUE(Find<QLineEdit>(*dialog, "IPS").isVisibleTo(dialog.get()));
    EXPECT_FALSE(Find<QLabel>(*dialog, "KeyFramesLabel").isVisibleTo(dialog.get()));
    // The rate and the key frames both come to 10 here, so the mode is what tells which choice is
    // in force.
    EXPECT_EQ(dialog->Choice()->Mode, run::FrameChoiceMode::PicturesPerSecond);
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("10"));

    // A kept list comes back after a cancelled change.
    DialogTestWindow::Open(*dialog);
    ModeList().setCurrentIndex(kFrameNumbers);
    Find<QLineEdit>(*dialog, "FrameList").setText(QStringLiteral("3,7"));
    QTest::mouseClick(&Ok(), Qt::LeftButton);
    DialogTestWindow::Open(*dialog);
    // List and mode are both changed after the OK, so the close has two controls to put back.
    Find<QLineEdit>(*dialog, "FrameList").setText(QStringLiteral("3,7,9"));
    ModeList().setCurrentIndex(kTimes);
    dialog->close();
    const run::FrameChoice kept = *dialog->Choice();
    ASSERT_EQ(kept.Mode, run::FrameChoiceMode::FrameList);
    ASSERT_EQ(kept.Frames.size(), 2u);
    EXPECT_EQ(kept.Frames[1].First, 7);
    EXPECT_EQ(Count().text(), QStringLiteral("Output Frames:2"));
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("2"));
}

class NamesDialogTest : public ::testing::Test {
protected:
    testsupport::ScratchFolder scratch;
    // Ends with a slash because file names are appended directly. It takes its path from scratch,
    // which therefore has to be declared first.
    QString folder = QString::fromStdString(scratch.Path().string()) + QLatin1Char('/');
    DialogTestWindow main{QString()};

    static QLineEdit& Template(TForm_names& names) { return Find<QLineEdit>(names, "NameTemplate"); }
    static QComboBox& Index(TForm_names& names) { return Find<QComboBox>(names, "IndexFormat"); }
    static QLabel& Refusal(TForm_names& names) { return Find<QLabel>(names, "NamesRefusal"); }
};

// The template and the index are kept in Setup.ini under keys of their own; absent, today's names
// and no index.
TEST_F(NamesDialogTest, OkKeepsTheNamesInSetupIniAndANewDialogReadsThem)
{
    {
        // The inner scope ends this dialog before the file is read, so the second one starts from
        // Setup.ini and not beside a dialog still alive.
        TForm_names names(folder, main.Window());
        // The default is held in two places, and this keeps them equal.
        EXPECT_STREQ(settings::kNameTemplate.Default, run::PictureNameTemplate::kDefault);
        EXPECT_EQ(names.NameTemplate(), "{base}{n}");
        EXPECT_EQ(names.IndexFormat(), run::FrameIndexFormat::None);
        EXPECT_TRUE(Refusal(names).text().isEmpty());
        DialogTestWindow::Open(names);
        // The comma matters: QSettings takes an unquoted comma in an INI file for a list
        // separator, so the template comes back whole only if it was written with that in mind.
        Template(names).setText(QStringLiteral("{base}_{frame:06},{n}"));
        Index(names).setCurrentIndex(2);
        QTest::mouseClick(&Find<QPushButton>(names, "Button1"), Qt::LeftButton);
        EXPECT_FALSE(names.isVisible());
    }
    const QSettings ini(folder + QStringLiteral("Setup.ini"), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Setup/FrameIndex")).toString(), QStringLiteral("2"));
    TForm_names again(folder, main.Window());
    EXPECT_EQ(again.NameTemplate(), "{base}_{frame:06},{n}");
    EXPECT_EQ(again.IndexFormat(), run::FrameIndexFormat::Json);
}

TEST_F(NamesDialogTest, RefusedNamesAreToldAndTheCloseBoxPutsTheOldOnesBack)
{
    TForm_names names(folder, main.Window());
    DialogTestWindow::Open(names);
    auto& ok = Find<QPushButton>(names, "Button1");
    // No field that tells the pictures apart: OK keeps the dialog open.
    Template(names).setText(QStringLiteral("{base}"));
    EXPECT_FALSE(Refusal(names).text().isEmpty());
    QTest::mouseClick(&ok, Qt::LeftButton);
    EXPECT_TRUE(names.isVisible());
    Template(names).setText(QStringLiteral("{base}{x}"));
    EXPECT_FALSE(Refusal(names).text().isEmpty());
    // Frame numbers alone tell pictures of the chosen frames apart, not those by rate.
    Template(names).setText(QStringLiteral("{frame}"));
    // The same text is judged again as soon as the way of choosing frames changes: {frame} is
    // accepted now and refused after the next call, with no typing in between.
    names.SetFramesByRate(false);
    EXPECT_TRUE(Refusal(names).text().isEmpty());
    names.SetFramesByRate(true);
    EXPECT_FALSE(Refusal(names).text().isEmpty());
    Index(names).setCurrentIndex(1);
    names.close();
    EXPECT_EQ(names.NameTemplate(), "{base}{n}");
    EXPECT_EQ(names.IndexFormat(), run::FrameIndexFormat::None);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Setup.ini"))) << "nothing kept";
}

} // namespace
} // namespace velmora::dialogs
