// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <chrono>
#include <cstdint>

namespace velmora {

struct DisplaySize {
    int Width = 0;
    int Height = 0;
};

// What the preview needs from the window it draws in. The window implements it with its event
// loop and its display area; a command-line or test host implements it without one.
class IPreviewHost {
public:
    virtual ~IPreviewHost() = default;

    // Lets the window handle what is pending (clicks, keys, timers, paints), then returns.
    virtual void ProcessEvents() = 0;
    // Blocks until an event is pending or maxMs milliseconds have passed, without handling it.
    // Waiting here instead of spinning leaves the processor to the decoder's threads.
    virtual void WaitForEvents(int maxMs) = 0;
    // The millisecond tick counter that waits are counted on: a monotonic clock, never set back.
    virtual std::int64_t TickCountMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // False for a host without a window (the command line, benchmarks): nobody waits for events
    // there, so the preview's waits only let pending work run once and return.
    virtual bool HasEventLoop() const { return true; }
    // The size of the display area in pixels.
    virtual DisplaySize DisplayArea() const = 0;
    // The off-screen picture (display-sized, 32-bit BGRX) has new content: put it on the screen at
    // (0, 0). The picture stays valid and unchanged until the next call.
    virtual void PresentDisplay(const imaging::Picture& picture) = 0;
};

} // namespace velmora
