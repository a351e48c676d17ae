// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of the main window with the frames chosen by number in the frames dialog and the pictures
// named and indexed as the names dialog says.

#include "dialogs/FramesDialog.h"
#include "dialogs/NamesDialog.h"
#include "mainwindow_fixture.h"

#include <QComboBox>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;
using testsupport::FrameIndexInFile;

enum Mode { kPerSecond, kEveryNth, kFrameNumbers, kTimes, kKeyFrames };

class MainWindowFrameChoiceTest : public MainWindowWithDialogsTest {
protected:
    fs::path clip = scratch.File("clip.mp4");
    fs::path out = scratch.File("out");
    std::unique_ptr<dialogs::TForm_names> names;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        AttachSettingsDialogs();
        names = std::make_unique<dialogs::TForm_names>(window->SettingsFolder(), window.get());
        window->AttachDialogs({.Effects = effects.get(), .Size = size.get(), .Frames = framesDialog.get(),
                               .Format = format.get(), .Confirm = sure.get(), .Names = names.get()});
        // 4 s at 25 frames per second, a key frame every 20 frames; every picture shows its frame.
        testsupport::WriteClip(clip, testsupport::ClipRecipe{.FrameCount = 100, .GopSize = 20});
        fs::create_directory(out);
        LoadThroughDialog(Q(clip));
        window->SetOutputFolder(Q(out));
    }

    void TearDown() override
    {
        MainWindowWithDialogsTest::TearDown();
        names.reset();
    }

    // Chooses in the frames dialog and presses its OK, as the user does.
    void Choose(Mode mode, const char* edit = nullptr, const char* text = "")
    {
        framesDialog->findChild<QComboBox*>(QStringLiteral("FrameMode"))->setCurrentIndex(mode);
        if (edit != nullptr) {
            framesDialog->findChild<QLineEdit*>(QLatin1String(edit))->setText(QLatin1String(text));
        }
        PressOk(*framesDialog);
    }

    // The frames the written pictures show, in the order of their names.
    std::vector<int> FramesWritten(std::vector<std::string>* fileNames = nullptr) const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(out / "OutputPics")) {
            if (entry.path().extension() == ".jpg") {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        std::vector<int> frames;
        for (const fs::path& file : files) {
            frames.push_back(FrameIndexInFile(file));
            if (fileNames != nullptr) {
                fileNames->push_back(file.filename().string());
            }
        }
        return frames;
    }

    void ClearPictures() const { fs::remove_all(out / "OutputPics"); }
};

TEST_F(MainWindowFrameChoiceTest, EachModeChosenInTheDialogWritesExactlyItsFrames)
{
    struct Case {
        Mode mode;
        const char* edit;
        const char* text;
        std::vector<int> frames;
        const char* caption;
    };
    const Case cases[] = {
        {kEveryNth, "EveryN", "30", {0, 30, 60, 90}, "4"},
        {kFrameNumbers, "FrameList", "5,17-19,99", {5, 17, 18, 19, 99}, "5"},
        // The first frame at or after each time: 1 s is frame 25, 2.5 s lies between 62 and 63.
        {kTimes, "TimeList", "1,2.5", {25, 63}, "2"},
        {kKeyFrames, nullptr, "", {0, 20, 40, 60, 80}, "5"},
    };
    for (const Case& c : cases) {
        ClearPictures();
        Choose(c.mode, c.edit, c.text);
        EXPECT_EQ(Button("GlintButton7")->MYText(), QLatin1String(c.caption)) << c.text;
        Click(Own("RUN_BUTTON"));
        EXPECT_EQ(FramesWritten(), c.frames) << "mode " << c.mode << " " << c.text;
    }
    // Back to the pictures per second: the rate's pictures as before.
    ClearPictures();
    framesDialog->findChild<QLineEdit*>(QStringLiteral("IPS"))->setText(QStringLiteral("2"));
    Choose(kPerSecond);
    EXPECT_EQ(Button("GlintButton7")->MYText(), QStringLiteral("8"));
    Click(Own("RUN_BUTTON"));
    EXPECT_EQ(FramesWritten().size(), 8u);
}

TEST_F(MainWindowFrameChoiceTest, NamesAndIndexFromTheNamesDialogNameEveryPicture)
{
    Choose(kFrameNumbers, "FrameList", "3,41");
    names->findChild<QLineEdit*>(QStringLiteral("NameTemplate"))->setText(QStringLiteral("{base}_{frame:04}"));
    names->findChild<QComboBox*>(QStringLiteral("IndexFormat"))->setCurrentIndex(1); // CSV
    PressOk(*names);
    Click(Own("RUN_BUTTON"));

    std::vector<std::string> files;
    EXPECT_EQ(FramesWritten(&files), (std::vector<int>{3, 41}));
    EXPECT_EQ(files, (std::vector<std::string>{"clip_0003.jpg", "clip_0041.jpg"}));
    std::ifstream index(out / "OutputPics" / "clip.frames.csv");
    const std::string text((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, text.find('\n')), "picture,file,frame,time,key");
    EXPECT_NE(text.find("clip_0041.jpg,41,1.640000,"), std::string::npos) << text;
}

// What cannot be taken is told before the run, and nothing is written.
TEST_F(MainWindowFrameChoiceTest, NamesOrFramesThatCannotBeUsedAreRefusedBeforeTheRun)
{
    Choose(kFrameNumbers, "FrameList", "10,100");
    Click(Own("RUN_BUTTON"));
    ASSERT_FALSE(desktop->Messages.isEmpty());
    EXPECT_EQ(desktop->Messages.back(),
              QStringLiteral("These frames cannot be taken: frame 100 lies past the video's last frame, 99."));
    EXPECT_FALSE(fs::exists(out / "OutputPics"));

    // Frame numbers alone name the pictures of a list, but not those by rate, which may repeat a frame.
    Choose(kFrameNumbers, "FrameList", "10");
    names->findChild<QLineEdit*>(QStringLiteral("NameTemplate"))->setText(QStringLiteral("f{frame}"));
    PressOk(*names);
    Choose(kPerSecond);
    Click(Own("RUN_BUTTON"));
    EXPECT_TRUE(desktop->Messages.back().startsWith(QStringLiteral("The picture names \"f{frame}\" cannot be used: ")))
        << desktop->Messages.back().toStdString();
    EXPECT_FALSE(fs::exists(out / "OutputPics"));
}

} // namespace
} // namespace velmora::windowtest
