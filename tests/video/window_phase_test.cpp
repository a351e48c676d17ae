// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the main window's controls may act in each phase, without a window.
#include "video/WindowPhase.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(WindowPhase, EachPhaseEnablesItsControls)
{
    struct Case {
        WindowPhase Phase;
        ControlStates Expected;
    };
    // Load, top bar, transport, frame steps, capture, settings, time window, run, output folder.
    const Case cases[] = {
        {WindowPhase::NoVideo, {true, true, false, false, false, false, false, false, true}},
        {WindowPhase::Loaded, {true, true, true, true, true, true, true, true, true}},
        {WindowPhase::Playing, {true, true, true, false, false, true, false, false, true}},
        {WindowPhase::Running, {false, false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlsFor(c.Phase), c.Expected) << static_cast<int>(c.Phase);
    }
}

} // namespace
} // namespace velmora
