// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/WindowPhase.h"

namespace velmora {

ControlStates ControlsFor(WindowPhase phase)
{
    ControlStates states;
    switch (phase) {
    case WindowPhase::NoVideo:
        // Only loading and the output folder make sense before a video.
        break;
    case WindowPhase::Loaded:
        states.Transport = true;
        states.FrameSteps = true;
        states.Capture = true;
        states.Settings = true;
        states.TimeWindow = true;
        states.Run = true;
        break;
    case WindowPhase::Playing:
        // The settings may change while the video plays; stepping, capturing, the time window
        // and the run wait until it stands still.
        states.Transport = true;
        states.Settings = true;
        break;
    case WindowPhase::Running:
        states.Load = false;
        states.TopBar = false;
        states.OutputFolder = false;
        break;
    }
    return states;
}

} // namespace velmora
