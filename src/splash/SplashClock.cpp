// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash/SplashClock.h"

#include <QTimer>

namespace velmora::splash {

namespace {

class EventLoopTimer final : public ISplashTimer {
public:
    EventLoopTimer(std::chrono::milliseconds interval, std::function<void()> onTick)
    {
        // The fade's steps should come evenly; a coarse timer may shift each one by a few percent.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(interval);
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
    }

    void Start() override
    {
        if (!timer_.isActive()) {
            timer_.start();
        }
    }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<ISplashTimer> EventLoopClock::MakeTimer(std::chrono::milliseconds interval,
                                                        std::function<void()> onTick)
{
    return std::make_unique<EventLoopTimer>(interval, std::move(onTick));
}

} // namespace velmora::splash
