// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A host for the preview and the player without a window: it records what the player shows and
// runs the test's own "events" whenever the preview lets the window handle its events.

#include "video/PlayerView.h"
#include "video/PreviewHost.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace velmora::testsupport {

class PlayerTestHost : public IPreviewHost, public IPlayerView {
public:
    // Called on every ProcessEvents with the number of earlier calls: the test's user.
    std::function<void(int)> OnProcessEvents;

    DisplaySize Area{160, 120};
    imaging::Picture Shown; // the last picture presented
    int PresentCount = 0;
    int ProcessCount = 0;

    bool PlayShown = true;
    bool FrameButtonsEnabled = true;
    bool TimerRunning = false;
    bool RunBusy = false;
    int BarWidth = 869;
    int Progress = -1;
    int StartLeft = 8;
    int EndLeft = 8 + 869;
    int WorkLeft = 0;
    int WorkWidth = 0;
    std::string StartText;
    std::string EndText;
    int RepaintRequests = 0;
    std::int64_t PositionTimeUs = -1;
    int TimeWindowChanges = 0;
    // A clock of the test's own in place of the steady clock, so that the waits can be measured
    // without timing anything: decoding and drawing take no time on it.
    bool OwnClock = false;
    std::int64_t ClockMs = 0;

    void ProcessEvents() override
    {
        const int call = ProcessCount++;
        if (OnProcessEvents) {
            OnProcessEvents(call);
        }
    }
    // Nothing arrives from outside in a test, so waiting is plain sleeping; on the test's own
    // clock it is moving that clock on, and only waiting moves it.
    void WaitForEvents(int maxMs) override
    {
        if (OwnClock) {
            ClockMs += maxMs;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(maxMs));
        }
    }
    std::int64_t TickCountMs() const override { return OwnClock ? ClockMs : IPreviewHost::TickCountMs(); }
    DisplaySize DisplayArea() const override { return Area; }
    void PresentDisplay(const imaging::Picture& picture) override
    {
        Shown = picture;
        ++PresentCount;
    }

    void ShowPlayButton(bool play) override { PlayShown = play; }
    void EnableFrameButtons(bool enabled) override { FrameButtonsEnabled = enabled; }
    void SetPositionTimer(bool running) override { TimerRunning = running; }
    bool RunUnderWay() const override { return RunBusy; }
    int SeekBarWidth() const override { return BarWidth; }
    void SetProgressWidth(int width) override { Progress = width; }
    int StartMarkerLeft() const override { return StartLeft; }
    int EndMarkerLeft() const override { return EndLeft; }
    void SetStartMarkerLeft(int left) override { StartLeft = left; }
    void SetEndMarkerLeft(int left) override { EndLeft = left; }
    void SetWorkArea(int left, int width) override
    {
        WorkLeft = left;
        WorkWidth = width;
    }
    void SetStartPointText(const std::string& text) override { StartText = text; }
    void SetEndPointText(const std::string& text) override { EndText = text; }
    void SetPositionTime(std::int64_t timeUs) override { PositionTimeUs = timeUs; }
    void TimeWindowChanged() override { ++TimeWindowChanges; }
    void RepaintDisplay() override { ++RepaintRequests; }
};

} // namespace velmora::testsupport
