// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velmora::splash {

// A repeating timer that calls its tick handler every interval while it runs.
class ISplashTimer {
public:
    virtual ~ISplashTimer() = default;
    // Starts a stopped timer; its first tick comes one interval later. A running timer keeps
    // its rhythm.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// Makes the splash's timers. The window uses the event loop's timers; tests drive their own clock
// so that the fade's every step can be followed without waiting for it.
class ISplashClock {
public:
    virtual ~ISplashClock() = default;
    virtual std::unique_ptr<ISplashTimer> MakeTimer(std::chrono::milliseconds interval,
                                                    std::function<void()> onTick) = 0;
};

// Timers of the event loop.
class EventLoopClock final : public ISplashClock {
public:
    std::unique_ptr<ISplashTimer> MakeTimer(std::chrono::milliseconds interval, std::function<void()> onTick) override;
};

} // namespace velmora::splash
