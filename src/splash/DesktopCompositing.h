// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::splash {

// Whether the desktop blends a window's own transparency with what lies behind it. On X11 that
// takes a compositing manager; without one, a window's transparent pixels show as black. Wayland
// always composites; other platforms draw what they are given.
bool DesktopBlendsWindows();

} // namespace velmora::splash
