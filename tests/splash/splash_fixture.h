// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The splash under test: the real window under Qt's offscreen platform, a picture file written by
// the test, and a clock that moves only when the test advances it.

#include "splash/SplashWindow.h"
#include "support/ManualSplashClock.h"
#include "support/TestClips.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace velmora::splashtest {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// A test picture: a transparent border of kClear pixels, then a half-transparent ring of
// kRing pixels, then an opaque red middle.
inline constexpr int kClear = 4;
inline constexpr int kRing = 6;
inline const QColor kMiddle(200, 30, 20);
inline const QColor kRingColour(20, 40, 220, 128);

inline QImage TestPicture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = kClear; y < size.height() - kClear; ++y) {
        for (int x = kClear; x < size.width() - kClear; ++x) {
            const bool ring = x < kClear + kRing || y < kClear + kRing || x >= size.width() - kClear - kRing ||
                              y >= size.height() - kClear - kRing;
            picture.setPixelColor(x, y, ring ? kRingColour : kMiddle);
        }
    }
    return picture;
}

// One drawing of the picture: when (on the test clock) and at which opacity.
struct Drawing {
    Ms At;
    int Opacity;
    bool operator==(const Drawing&) const = default;
};

class SplashTest : public ::testing::Test {
protected:
    testsupport::ScratchFolder scratch;
    testsupport::ManualSplashClock clock;
    std::unique_ptr<splash::Tlogo_flash> splash;
    std::vector<Drawing> drawings;
    int finished = 0;
    Ms finishedAt{-1};

    QString WritePicture(QSize size, const std::string& name = "ZOV.dll")
    {
        const QString file = QString::fromStdString(scratch.File(name).string());
        EXPECT_TRUE(TestPicture(size).save(file, "png"));
        return file;
    }

    void MakeSplash(const QString& file, splash::Tlogo_flash::Surface look = splash::Tlogo_flash::Surface::Translucent)
    {
        splash::Tlogo_flash::Setup setup;
        setup.PictureFile = file;
        setup.Clock = &clock;
        setup.Look = look;
        setup.Backdrop = QColor(0x10, 0x20, 0x30);
        splash = std::make_unique<splash::Tlogo_flash>(setup);
        QObject::connect(splash.get(), &splash::Tlogo_flash::Drawn,
                         [this](int opacity) { drawings.push_back({clock.Now(), opacity}); });
        QObject::connect(splash.get(), &splash::Tlogo_flash::Finished, [this] {
            ++finished;
            finishedAt = clock.Now();
        });
    }

    std::vector<int> Opacities() const
    {
        std::vector<int> opacities;
        for (const Drawing& drawing : drawings) {
            opacities.push_back(drawing.Opacity);
        }
        return opacities;
    }
};

// The opacities of an undisturbed splash: up by 15 from 0 to 255, then down by 10 from 255 to 5.
inline std::vector<int> FadeIn()
{
    std::vector<int> steps;
    for (int opacity = 0; opacity <= 255; opacity += 15) {
        steps.push_back(opacity);
    }
    return steps;
}

inline std::vector<int> FadeOut()
{
    std::vector<int> steps;
    for (int opacity = 255; opacity >= 5; opacity -= 10) {
        steps.push_back(opacity);
    }
    return steps;
}

inline std::vector<int> Joined(std::vector<int> first, const std::vector<int>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace velmora::splashtest
