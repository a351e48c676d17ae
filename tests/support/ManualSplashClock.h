// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A clock for the splash that moves only when the test says so: Advance runs every timer tick
// that falls due within the given time, in the order of their times, so a test follows the fade
// step by step without waiting.

#include "splash/SplashClock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velmora::testsupport {

class ManualSplashClock final : public splash::ISplashClock {
public:
    using Ms = std::chrono::milliseconds;

    std::unique_ptr<splash::ISplashTimer> MakeTimer(Ms interval, std::function<void()> onTick) override
    {
        auto state = std::make_shared<State>();
        state->Clock = this;
        state->Interval = interval;
        state->OnTick = std::move(onTick);
        timers_.push_back(state);
        return std::make_unique<Timer>(state);
    }

    Ms Now() const { return now_; }

    // Runs the ticks due up to Now() + span; a tick that starts or stops timers is seen by the
    // ticks after it.
    void Advance(Ms span)
    {
        const Ms end = now_ + span;
        for (;;) {
            std::shared_ptr<State> next;
            for (const auto& timer : timers_) {
                if (timer->Active && timer->Due <= end && (!next || timer->Due < next->Due)) {
                    next = timer;
                }
            }
            if (!next) {
                break;
            }
            now_ = next->Due;
            next->Due += next->Interval;
            next->OnTick();
        }
        now_ = end;
    }

    // Runs ticks until none is left or the limit has passed; the time at which the clock stopped.
    Ms RunUntilIdle(Ms limit)
    {
        while (now_ < limit) {
            const bool anyActive = std::any_of(timers_.begin(), timers_.end(),
                                               [](const auto& timer) { return timer->Active; });
            if (!anyActive) {
                break;
            }
            Advance(Ms(1));
        }
        return now_;
    }

private:
    struct State {
        ManualSplashClock* Clock = nullptr;
        Ms Interval{0};
        std::function<void()> OnTick;
        bool Active = false;
        Ms Due{0};
    };

    class Timer final : public splash::ISplashTimer {
    public:
        explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
        ~Timer() override { state_->Active = false; }
        void Start() override
        {
            if (!state_->Active) {
                state_->Active = true;
                state_->Due = state_->Clock->now_ + state_->Interval;
            }
        }
        void Stop() override { state_->Active = false; }
        bool IsActive() const override { return state_->Active; }

    private:
        std::shared_ptr<State> state_;
    };

    std::vector<std::shared_ptr<State>> timers_;
    Ms now_{0};
};

} // namespace velmora::testsupport
