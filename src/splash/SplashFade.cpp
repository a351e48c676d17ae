// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash/SplashFade.h"

namespace velmora::splash {

// Runs the fade on two timers that hand over to each other: Timer1 draws and steps the opacity
// until it passes full, Timer2 waits out the hold, then Timer1 counts down to the close callback.
// Both handlers capture this, so the object must not be moved. Once finished_ is set, Start and
// Click do nothing.
SplashFade::SplashFade(ISplashClock& clock, Draw draw, Close close)
    : draw_(std::move(draw)),
      close_(std::move(close)),
      Timer1(clock.MakeTimer(kFadeTick, [this] { Timer1Timer(); })),
      Timer2(clock.MakeTimer(kHoldTime, [this] { Timer2Timer(); }))
{
}

void SplashFade::Start()
{
    if (finished_) {
        return;
    }
    SplashAlpha = 0;
    SplashFadingOut = false;
    Timer1->Start();
}

void SplashFade::Timer1Timer()
{
    if (SplashAlpha > kFullOpacity) {
        // The fade-in overshot full opacity with its last step; what was drawn last stays.
        SplashAlpha = kFullOpacity;
        BeginHold();
        return;
    }
    draw_(SplashAlpha);
    SplashAlpha += SplashFadingOut ? -kFadeOutStep : kFadeInStep;
    // After 5 is drawn the step gives -5, which ends the fade. Stop comes first, so finished_ is
    // already set when close_ runs.
    if (SplashAlpha < 0) {
        Stop();
        close_();
    }
}

void SplashFade::Timer2Timer()
{
    BeginFadeOut();
}

void SplashFade::BeginHold()
{
    Timer1->Stop();
    Timer2->Start();
}

void SplashFade::BeginFadeOut()
{
    SplashFadingOut = true;
    Timer2->Stop();
    Timer1->Start();
}

void SplashFade::Click()
{
    if (finished_) {
        return;
    }
    if (FadingIn()) {
        SplashAlpha = kFullOpacity;
        BeginHold();
        draw_(SplashAlpha);
    } else if (Holding()) {
        BeginFadeOut();
    }
}

void SplashFade::Stop()
{
    finished_ = true;
    Timer1->Stop();
    Timer2->Stop();
}

} // namespace velmora::splash
