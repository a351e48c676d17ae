// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window while it works: during a run of still pictures, a run of an animated GIF, a
// load, a seek and playback. Nothing crashes, OutputPics holds only whole pictures and no
// temporary file, and Setup.ini is as it was, with nothing left beside it.

#include "mainwindow_fixture.h"

#include "imaging/FileOutput.h"
#include "imaging/OutputFormats.h"
#include "settings/SetupFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;
using testsupport::FrameIndexInFile;

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class MainWindowCloseTest : public MainWindowWithDialogsTest {
protected:
    fs::path clip = scratch.File("clip.mp4");
    fs::path other = scratch.File("other.mp4");
    fs::path out = scratch.File("out");

    void SetUp() override
    {
        // 8 s at 25 fps with a single key frame: a seek near the end decodes most of the clip.
        testsupport::WriteClip(clip, testsupport::ClipRecipe{.Width = 320, .Height = 240, .FrameCount = 200, .GopSize = 250});
        testsupport::WriteClip(other, testsupport::ClipRecipe{.Width = 640, .Height = 480, .FrameCount = 50});
        fs::create_directory(out);
        fs::create_directories(scratch.File("settings"));
        const settings::SetupFile ini(SettingsFolder());
        ASSERT_TRUE(settings::WriteFolder(ini, settings::kOutputDir, Q(out)));
        ASSERT_TRUE(settings::WriteIndex(ini, settings::kOutputFormat, static_cast<int>(imaging::OutputFormat::Jpeg)));
        MainWindowTest::SetUp();
    }

    // A window as at start-up, with the clip loaded.
    void FreshWindow()
    {
        MainWindowWithDialogsTest::TearDown();
        MakeWindow();
        AttachSettingsDialogs();
        LoadThroughDialog(Q(clip));
        ASSERT_EQ(window->Video().FrameCount, 200);
        framesDialog->findChild<QLineEdit*>(QStringLiteral("IPS"))->setText(QStringLiteral("25"));
        PressOk(*framesDialog);
    }

    void ChooseAnimatedGif()
    {
        format->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(static_cast<int>(imaging::OutputFormat::AnimatedGif));
        format->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->setCurrentIndex(static_cast<int>(imaging::GifQuality::Web216));
        PressOk(*format);
    }
};

TEST_F(MainWindowCloseTest, ClosingWhileTheWindowWorksLeavesWholePicturesAndSetupIniAsItWas)
{
    const fs::path ini = scratch.File("settings") / "Setup.ini";
    ASSERT_FALSE(testsupport::FileBytes(ini).empty());

    struct Moment {
        const char* Name;
        std::function<void()> Prepare;
        // Starts the work; returns when the work has returned.
        std::function<void()> Work;
        // Whether the work is under way, asked at each turn of the window's events.
        std::function<bool()> UnderWay;
    };
    bool working = false;
    const Moment moments[] = {
        {"still picture run", [] {}, [&] { Click(Own("RUN_BUTTON")); }, [&] { return Own("cancel_run")->isVisible(); }},
        {"animated GIF run", [&] { ChooseAnimatedGif(); }, [&] { Click(Own("RUN_BUTTON")); },
         [&] { return Own("cancel_run")->isVisible(); }},
        {"load", [] {}, [&] { LoadThroughDialog(Q(other)); }, [&] { return window->Loading(); }},
        {"seek",
         [] {},
         [&] {
             auto* bar = Own<QWidget>("Image9");
             QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                               bar->mapTo(window.get(), QPoint(bar->width() * 9 / 10, bar->height() / 2)));
         },
         [&] { return working; }},
        {"playback", [] {}, [&] { Click(Own("PLAY_BUTTON")); }, [&] { return working; }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.Name);
        fs::remove_all(out / "OutputPics");
        FreshWindow();
        moment.Prepare();
        // The format dialog's OK stores its format; the close itself changes nothing.
        const std::string iniBefore = testsupport::FileBytes(ini);
        bool closedDuringWork = false;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (window->isVisible() && moment.UnderWay()) {
                closedDuringWork = working;
                window->close();
            }
        });
        closer.start();
        working = true;
        moment.Work();
        working = false;
        closer.stop();
        QCoreApplication::processEvents();

        EXPECT_TRUE(closedDuringWork) << "the close did not come while the work was under way";
        EXPECT_FALSE(window->isVisible());
        for (const std::string& name : Entries(out / "OutputPics")) {
            EXPECT_FALSE(imaging::IsTemporaryFileName(name)) << name;
            EXPECT_GE(FrameIndexInFile(out / "OutputPics" / name), 0) << name << " is not whole";
        }
        EXPECT_EQ(testsupport::FileBytes(ini), iniBefore);
        EXPECT_EQ(Entries(scratch.File("settings")), std::vector<std::string>{"Setup.ini"});
        // Nothing reaches the released decoder afterwards.
        window->resize(1000, 700);
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace velmora::windowtest
