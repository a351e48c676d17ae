// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash_fixture.h"

#include "splash/SplashPicture.h"

#include <QBitmap>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <ostream>

namespace velmora::splashtest {
namespace {

using splash::Tlogo_flash;

// Undisturbed: 18 drawings while fading in, one more tick to start the two-second hold, 26
// drawings while fading out, and the window closes on the last of them.
TEST_F(SplashTest, UndisturbedFadeDrawsEveryStepHoldsAndCloses)
{
    MakeSplash(WritePicture({120, 80}));
    splash->Start();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->Opacity(), 0) << "nothing is drawn before the first tick";

    clock.Advance(3349ms);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(splash->isVisible());
    clock.Advance(1ms);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(finishedAt, 3350ms);
    EXPECT_FALSE(splash->isVisible());
    EXPECT_TRUE(splash->Closed());

    EXPECT_EQ(Opacities(), Joined(FadeIn(), FadeOut()));
    ASSERT_EQ(drawings.size(), 18u + 26u);
    // Every 30 ms while fading; nothing is drawn while the picture is held.
    EXPECT_EQ(drawings.front(), (Drawing{30ms, 0}));
    EXPECT_EQ(drawings[17], (Drawing{540ms, 255}));
    EXPECT_EQ(drawings[18], (Drawing{2600ms, 255}));
    EXPECT_EQ(drawings.back(), (Drawing{3350ms, 5}));
    for (std::size_t i = 1; i < drawings.size(); ++i) {
        if (i != 18) {
            EXPECT_EQ(drawings[i].At - drawings[i - 1].At, 30ms) << "drawing " << i;
        }
    }

    // Closed for good: the clock runs on without a further drawing or a second end.
    clock.Advance(10s);
    EXPECT_EQ(drawings.size(), 44u);
    EXPECT_EQ(finished, 1);
}

struct ClickCase {
    const char* Name;
    Ms At;             // when the button goes down on the picture
    bool Release;      // and comes up again on it
    std::vector<int> Opacities;
    Ms ClosesAt;
};

// Names the case in test listings.
void PrintTo(const ClickCase& c, std::ostream* out)
{
    *out << c.Name;
}

class SplashClickTest : public SplashTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(SplashClickTest, ClickShortensTheSplashByItsPhase)
{
    const ClickCase& c = GetParam();
    MakeSplash(WritePicture({120, 80}));
    splash->Start();
    clock.Advance(c.At);
    const QPoint middle(60, 40);
    QTest::mousePress(splash.get(), Qt::LeftButton, {}, middle);
    if (c.Release) {
        QTest::mouseRelease(splash.get(), Qt::LeftButton, {}, middle);
    }
    clock.Advance(4s);
    EXPECT_EQ(Opacities(), c.Opacities);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(finishedAt, c.ClosesAt);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, SplashClickTest,
    ::testing::Values(
        // Drawn at 0, 15, 30; the press shows it fully, the release starts the fade-out at once.
        ClickCase{"ClickWhileFadingIn", 100ms, true, Joined({0, 15, 30, 255}, FadeOut()), 100ms + 26 * 30ms},
        // A press alone shows it fully and holds it for the whole two seconds from there.
        ClickCase{"PressWhileFadingIn", 100ms, false, Joined({0, 15, 30, 255}, FadeOut()), 2100ms + 26 * 30ms},
        ClickCase{"ClickWhileHolding", 1000ms, true, Joined(FadeIn(), FadeOut()), 1000ms + 26 * 30ms},
        ClickCase{"ClickWhileFadingOut", 3000ms, true, Joined(FadeIn(), FadeOut()), 3350ms}),
    [](const ::testing::TestParamInfo<ClickCase>& c) { return std::string(c.param.Name); });

TEST_F(SplashTest, ClickOnTheClearPartOfThePictureChangesNothing)
{
    MakeSplash(WritePicture({120, 80}));
    splash->Start();
    clock.Advance(1000ms);
    QTest::mouseClick(splash.get(), Qt::LeftButton, {}, QPoint(1, 1));
    clock.Advance(4s);
    EXPECT_EQ(finishedAt, 3350ms);
}

// The window takes the picture's size and is centred on the screen by it, not by the window's
// design size (430 x 239).
TEST_F(SplashTest, WindowIsCentredByThePicturesOwnSize)
{
    MakeSplash(WritePicture({101, 57}));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect expected(screen.left() + screen.width() / 2 - 101 / 2, screen.top() + screen.height() / 2 - 57 / 2,
                         101, 57);
    EXPECT_EQ(splash->geometry(), expected);
    splash->Start();
    clock.Advance(300ms);
    EXPECT_EQ(splash->geometry(), expected);
}

// Missing or unreadable: nothing is ever shown, and the splash still takes its full time, so the
// start-up waits just as long.
TEST_F(SplashTest, UnusablePictureShowsNothingForTheFullTime)
{
    QFile text(QString::fromStdString(scratch.File("text.dll").string()));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all\n");
    text.close();
    QFile whole(WritePicture({120, 80}, "whole.png"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(QString::fromStdString(scratch.File("cut.dll").string()));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    QFile empty(QString::fromStdString(scratch.File("empty.dll").string()));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    for (const char* name : {"missing.dll", "text.dll", "cut.dll", "empty.dll"}) {
        SCOPED_TRACE(name);
        drawings.clear();
        finished = 0;
        MakeSplash(QString::fromStdString(scratch.File(name).string()));
        EXPECT_TRUE(splash->Picture().isNull());
        const Ms start = clock.Now();
        splash->Start();
        EXPECT_FALSE(splash->isVisible());
        clock.Advance(1000ms);
        EXPECT_FALSE(splash->isVisible());
        clock.Advance(2349ms);
        EXPECT_EQ(finished, 0);
        clock.Advance(1ms);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(finishedAt - start, 3350ms);
        EXPECT_EQ(Opacities(), Joined(FadeIn(), FadeOut()));
        EXPECT_FALSE(splash->isVisible());
    }
}

TEST_F(SplashTest, ClosingResetsTheMouseCursor)
{
    MakeSplash(WritePicture({120, 80}));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    splash->Start();
    clock.Advance(4s);
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The picture reaches the window with its own transparency times the fade's opacity.
TEST_F(SplashTest, TranslucentWindowCarriesThePicturesAlphaTimesTheOpacity)
{
    MakeSplash(WritePicture({120, 80}));
    splash->Start();
    clock.Advance(8 * 30ms); // last drawn at 7 x 15 = 105
    ASSERT_EQ(splash->Opacity(), 105);
    QImage shown = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 0);
    EXPECT_NEAR(qAlpha(shown.pixel(60, 40)), 105, 1);
    EXPECT_NEAR(qAlpha(shown.pixel(kClear + 1, 40)), 128 * 105 / 255, 2);

    clock.Advance(1s); // holding at full opacity
    ASSERT_EQ(splash->Opacity(), 255);
    shown = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixelColor(60, 40), kMiddle);
    EXPECT_NEAR(qAlpha(shown.pixel(kClear + 1, 40)), 128, 1);
    EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 0);
}

// Where the desktop cannot blend windows, the window is opaque: the picture is laid over the
// backdrop colour, faded against it, and the window keeps only the picture's solid outline.
TEST_F(SplashTest, OpaqueWindowFadesThePictureOverTheBackdrop)
{
    MakeSplash(WritePicture({120, 80}), Tlogo_flash::Surface::Opaque);
    const QRegion outline = splash->mask();
    EXPECT_TRUE(outline.contains(QPoint(60, 40)));
    EXPECT_FALSE(outline.contains(QPoint(1, 1)));
    EXPECT_FALSE(outline.contains(QPoint(119, 79)));

    splash->Start();
    clock.Advance(8 * 30ms);
    ASSERT_EQ(splash->Opacity(), 105);
    QImage shown = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor middle = shown.pixelColor(60, 40);
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_NEAR(middle.red(), (200 * 105 + 0x10 * 150) / 255, 2);
    EXPECT_NEAR(middle.blue(), (20 * 105 + 0x30 * 150) / 255, 2);

    clock.Advance(1s);
    shown = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixelColor(60, 40), kMiddle);
    EXPECT_EQ(qAlpha(shown.pixel(kClear + 1, 40)), 255);
}

// The picture shipped with the program: drawn with its own transparency (clear corners, a soft
// shadow, a solid card), the window's design size inside its shadow, and drawn for this version.
TEST(SplashPictureFile, ShippedPictureIsTheCurrentOneWithItsTransparency)
{
    const QImage picture = splash::LoadSplashPicture(QStringLiteral(VELMORA_SPLASH_PICTURE));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(478, 287));
    EXPECT_TRUE(picture.hasAlphaChannel());
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(477, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(239, 143)), 255);
    int soft = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = qAlpha(picture.pixel(x, y));
            soft += alpha > 0 && alpha < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(soft, 10000) << "the shadow fades out over many pixels";
    EXPECT_EQ(picture.text(QStringLiteral("Version")), QStringLiteral(VELMORA_VERSION))
        << "redraw it: cmake --build BUILD --target splash-picture";
}

// Where the program looks for the picture: beside itself (a build folder), else in the data folder
// of its installed tree (bin/../share/velmora), else in the desktop's data folders.
TEST(SplashPictureFile, FoundBesideTheProgramThenInTheInstalledTreeThenInTheDesktopsDataFolders)
{
    testsupport::ScratchFolder scratch;
    const auto path = [&](const std::string& name) { return QString::fromStdString(scratch.File(name).string()); };
    const auto writePicture = [&](const std::string& name) {
        std::filesystem::create_directories(scratch.File(name).parent_path());
        ASSERT_TRUE(TestPicture(QSize(40, 30)).save(path(name), "png"));
    };
    const QByteArray savedDataDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_DIRS", path("xdg").toLocal8Bit());
    qputenv("XDG_DATA_HOME", path("xdg-home").toLocal8Bit());
    std::filesystem::create_directories(scratch.File("usr/bin"));
    const QString bin = path("usr/bin");

    EXPECT_EQ(splash::FindSplashPictureFile(bin), path("usr/bin/ZOV.dll")) << "none anywhere: beside, missing";
    writePicture("xdg/velmora/ZOV.dll");
    EXPECT_EQ(splash::FindSplashPictureFile(bin), path("xdg/velmora/ZOV.dll"));
    writePicture("usr/share/velmora/ZOV.dll");
    EXPECT_EQ(splash::FindSplashPictureFile(bin), path("usr/share/velmora/ZOV.dll"));
    EXPECT_FALSE(splash::LoadSplashPicture(splash::FindSplashPictureFile(bin)).isNull());
    writePicture("usr/bin/ZOV.dll");
    EXPECT_EQ(splash::FindSplashPictureFile(bin), path("usr/bin/ZOV.dll"));

    qputenv("XDG_DATA_DIRS", savedDataDirs);
    qputenv("XDG_DATA_HOME", savedDataHome);
}

} // namespace
} // namespace velmora::splashtest
