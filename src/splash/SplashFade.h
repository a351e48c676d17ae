// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "splash/SplashClock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace velmora::splash {

// The splash's course: fade in, hold, fade out, close. The fade clock (Timer1) draws the picture
// at the current opacity on every tick and then steps it, up by 15 while fading in and down by 10
// while fading out; once the opacity has passed full, the hold clock (Timer2) keeps it there for
// two seconds. Undisturbed, the picture is drawn at 0, 15, ..., 255, held, drawn at 255, 245,
// ..., 5 and closed: about 3.4 seconds in all. A click shortens it (Click).
class SplashFade {
public:
    using Draw = std::function<void(int opacity)>;
    using Close = std::function<void()>;

    static constexpr std::chrono::milliseconds kFadeTick{30};
    static constexpr std::chrono::milliseconds kHoldTime{2000};
    static constexpr int kFadeInStep = 15;
    static constexpr int kFadeOutStep = 10;
    static constexpr int kFullOpacity = 255;

    SplashFade(ISplashClock& clock, Draw draw, Close close);

    // The window has been shown: fading in starts from nothing.
    void Start();
    // A mouse button pressed or released on the picture. While fading in, the picture jumps to
    // full opacity and the hold begins; while holding, the fade-out begins; while fading out,
    // nothing changes. A press and its release during the fade-in therefore show the picture
    // fully and start the fade-out at once.
    void Click();
    // Stops both clocks for good (the window is closing).
    void Stop();

    int Alpha() const { return SplashAlpha; }
    bool FadingOut() const { return SplashFadingOut; }
    bool FadingIn() const { return Timer1->IsActive() && !SplashFadingOut; }
    bool Holding() const { return Timer2->IsActive(); }
    bool Finished() const { return finished_; }

private:
    void Timer1Timer();
    void Timer2Timer();
    void BeginHold();
    void BeginFadeOut();

    Draw draw_;
    Close close_;
    std::unique_ptr<ISplashTimer> Timer1; // fade clock
    std::unique_ptr<ISplashTimer> Timer2; // hold clock
    int SplashAlpha = 0;
    bool SplashFadingOut = false;
    bool finished_ = false;
};

} // namespace velmora::splash
