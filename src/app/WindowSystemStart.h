// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velmora {

// Guards the making of the application object, which opens the display. Without a display Qt
// prints several lines about plugins and aborts the program (a core dump, status 134). While a
// guard lives, that failure instead prints one line saying why, "velmora: cannot open the window:
// ...", and ends the program with `failureStatus`. Qt's other messages of that time are held and
// passed on once the guard goes, when the start went well.
class WindowSystemStartGuard {
public:
    explicit WindowSystemStartGuard(int failureStatus);
    ~WindowSystemStartGuard();
    WindowSystemStartGuard(const WindowSystemStartGuard&) = delete;
    WindowSystemStartGuard& operator=(const WindowSystemStartGuard&) = delete;
};

// Why no window can be opened, from the environment Qt reads: no display named at all, or the one
// named cannot be reached.
std::string NoDisplayReason();

} // namespace velmora
