// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "mainwindow_fixture.h"
#include "splash/SplashWindow.h"
#include "support/ManualSplashClock.h"

#include <QCoreApplication>
#include <QImage>

namespace velmora::windowtest {
namespace {

using namespace std::chrono_literals;

// What the main window saw when it was shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(TStartup& startup) : startup_(startup) {}
    int Shown = 0;
    bool SplashGoneWhenShown = false;
    std::int64_t FramesWhenShown = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++Shown;
            SplashGoneWhenShown = startup_.Splash() == nullptr;
            FramesWhenShown = startup_.MainWindow().Video().FrameCount;
        }
        return false;
    }

private:
    TStartup& startup_;
};

class StartupTest : public ::testing::Test {
protected:
    testsupport::ScratchFolder scratch;
    testsupport::ManualSplashClock clock;
    QString video = Q(scratch.File("clip.mp4"));

    std::unique_ptr<TStartup> MakeStartup(const QString& picture)
    {
        std::filesystem::create_directories(scratch.File("settings"));
        TStartup::Setup setup;
        setup.Main.SettingsFolder = Q(scratch.File("settings")) + QLatin1Char('/');
        setup.Main.Services = std::make_unique<ScriptedDesktop>();
        setup.SplashPicture = picture;
        setup.SplashClock = &clock;
        setup.Translucent = true;
        return std::make_unique<TStartup>(std::move(setup));
    }

    static void ProcessEventsUntil(const std::function<bool()>& done)
    {
        for (int round = 0; round < 100 && !done(); ++round) {
            QCoreApplication::processEvents();
        }
    }
};

// The splash runs its full time first; it is closed and freed before the main window is shown,
// and the video named on the command line is loaded only after that. Without a picture the
// splash shows nothing but the main window waits just as long.
TEST_F(StartupTest, SplashClosesBeforeTheMainWindowShowsAndTheCommandLineVideoLoadsAfter)
{
    testsupport::WriteClip(scratch.File("clip.mp4"), testsupport::ClipRecipe{.FrameCount = 10});
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(QColor(30, 120, 200, 200));
    const QString pictureFile = Q(scratch.File("ZOV.dll"));
    ASSERT_TRUE(picture.save(pictureFile, "png"));

    for (const QString& file : {pictureFile, Q(scratch.File("missing.dll"))}) {
        SCOPED_TRACE(file.toStdString());
        const auto start = clock.Now();
        auto startup = MakeStartup(file);
        ShowWatch watch(*startup);
        startup->MainWindow().installEventFilter(&watch);
        startup->Start(video);
        ASSERT_NE(startup->Splash(), nullptr);
        EXPECT_EQ(startup->Splash()->isVisible(), file == pictureFile);

        clock.Advance(3349ms);
        QCoreApplication::processEvents();
        EXPECT_NE(startup->Splash(), nullptr);
        EXPECT_FALSE(startup->MainWindow().isVisible());
        EXPECT_EQ(startup->MainWindow().Video().FrameCount, 0);

        clock.Advance(1ms);
        EXPECT_EQ(clock.Now() - start, 3350ms);
        ProcessEventsUntil([&] { return startup->MainWindow().Video().FrameCount > 0; });
        EXPECT_EQ(startup->Splash(), nullptr);
        EXPECT_TRUE(startup->MainWindow().isVisible());
        EXPECT_EQ(watch.Shown, 1);
        EXPECT_TRUE(watch.SplashGoneWhenShown);
        EXPECT_EQ(watch.FramesWhenShown, 0) << "the video is loaded after the window is up";
        EXPECT_EQ(startup->MainWindow().Video().FrameCount, 10);
        startup->MainWindow().removeEventFilter(&watch);
    }
}

// Without a video on the command line the main window simply comes up after the splash.
TEST_F(StartupTest, WithoutAVideoTheMainWindowShowsEmpty)
{
    auto startup = MakeStartup(Q(scratch.File("missing.dll")));
    startup->Start(QString());
    clock.Advance(4s);
    ProcessEventsUntil([&] { return startup->MainWindow().isVisible(); });
    EXPECT_TRUE(startup->MainWindow().isVisible());
    EXPECT_EQ(startup->MainWindow().Video().FrameCount, 0);
}

} // namespace
} // namespace velmora::windowtest
