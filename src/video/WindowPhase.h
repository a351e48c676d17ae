// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

// Where the program is, as far as the main window's controls care.
enum class WindowPhase {
    NoVideo, // started, nothing loaded
    Loaded,  // a video is loaded and stands still
    Playing, // the player runs
    Running, // a conversion run works; only its cancel button answers
};

// Which of the main window's controls may act in a phase.
struct ControlStates {
    bool Load = true;         // the Load button
    bool TopBar = true;       // the path box, help and menu
    bool Transport = false;   // play, pause, stop
    bool FrameSteps = false;  // previous and next frame
    bool Capture = false;     // the capture button
    bool Settings = false;    // size, effect, pictures per second, format
    bool TimeWindow = false;  // the time button
    bool Run = false;         // the Start button
    bool OutputFolder = true; // the folder button

    bool operator==(const ControlStates&) const = default;
};

ControlStates ControlsFor(WindowPhase phase);

} // namespace velmora
