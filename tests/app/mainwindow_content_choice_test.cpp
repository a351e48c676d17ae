// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with a choice by content made in the frames dialog: the marks on the seek bar
// while the dialog is open, and the run that writes the pictures at those marks.

#include "app/SeekBarGrip.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/NamesDialog.h"
#include "mainwindow_fixture.h"

#include "support/ContentClips.h"

#include <QComboBox>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;

constexpr int kScenesMode = 5;

class MainWindowContentChoiceTest : public MainWindowWithDialogsTest {
protected:
    fs::path clip = scratch.File("shots.mp4");
    fs::path out = scratch.File("out");
    testsupport::SceneClip scenes;
    std::unique_ptr<dialogs::TForm_names> names;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        AttachSettingsDialogs();
        names = std::make_unique<dialogs::TForm_names>(window->SettingsFolder(), window.get());
        window->AttachDialogs({.Effects = effects.get(), .Size = size.get(), .Frames = framesDialog.get(),
                               .Format = format.get(), .Confirm = sure.get(), .Names = names.get()});
        scenes = testsupport::WriteSceneClip(clip, 320, 180);
        fs::create_directory(out);
        LoadThroughDialog(Q(clip));
        window->SetOutputFolder(Q(out));
    }

    void TearDown() override
    {
        MainWindowWithDialogsTest::TearDown();
        names.reset();
    }

    // The frame numbers of the pictures written, from their names.
    std::vector<std::int64_t> FramesWritten() const
    {
        std::vector<std::int64_t> frames;
        for (const auto& entry : fs::directory_iterator(out / "OutputPics")) {
            frames.push_back(std::stoll(entry.path().stem().string().substr(std::string("shots_").size())));
        }
        std::sort(frames.begin(), frames.end());
        return frames;
    }
};

TEST_F(MainWindowContentChoiceTest, TheSeekBarMarksTheShotsThatTheRunThenWrites)
{
    names->findChild<QLineEdit*>(QStringLiteral("NameTemplate"))->setText(QStringLiteral("{base}_{frame:04}"));
    PressOk(*names);
    auto* grip = Child<SeekBarGrip>("SeekBarGrip");
    EXPECT_TRUE(grip->Marks().TimesUs().empty());

    // The dialog as the window shows it, without a nested event loop.
    framesDialog->show();
    framesDialog->findChild<QComboBox*>(QStringLiteral("FrameMode"))->setCurrentIndex(kScenesMode);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !framesDialog->ContentScanUnderWay(); }, 120'000));
    const std::vector<std::int64_t> marks = grip->Marks().TimesUs();
    ASSERT_GT(marks.size(), scenes.Cuts.size());
    // Each mark stands where the playhead stands at its time.
    const std::vector<int> pixels = grip->Marks().BarPixels(grip->width() - 2 * SeekBarGrip::BarOffset);
    ASSERT_EQ(pixels.size(), marks.size());
    EXPECT_EQ(pixels.front(), 0);
    EXPECT_TRUE(std::is_sorted(pixels.begin(), pixels.end()));
    EXPECT_LE(pixels.back(), grip->width() - 2 * SeekBarGrip::BarOffset);

    PressOk(*framesDialog);
    EXPECT_EQ(Button("GlintButton7")->MYText(), QString::number(marks.size()));
    EXPECT_EQ(grip->Marks().TimesUs(), marks) << "the kept choice's marks stay";
    Click(Own("RUN_BUTTON"));

    // The run writes a picture at each mark: the first frame, then the first frame of each shot.
    const std::vector<std::int64_t> written = FramesWritten();
    ASSERT_EQ(written.size(), marks.size());
    EXPECT_EQ(written.front(), 0);
    for (const std::int64_t cut : scenes.Cuts) {
        EXPECT_NE(std::find(written.begin(), written.end(), cut), written.end()) << "the cut at frame " << cut;
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(marks[i], written[i] * 40'000) << "at 25 frames a second";
    }

    // Another video has marks of its own to be found: the old ones go.
    LoadThroughDialog(Q(clip));
    EXPECT_TRUE(grip->Marks().TimesUs().empty());
}

} // namespace
} // namespace velmora::windowtest
