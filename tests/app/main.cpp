// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the window program's tests: one QApplication for the whole executable.
#include <QByteArray>
#include <QtGlobal>

namespace {

// The window is tested on a screen that holds it at its design size, beside two smaller ones: a
// 1600 x 1000 screen at a scale factor of 2 and of 1.5, where the window must fit itself in.
const bool kScreensChosen = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VELMORA_TEST_SCREENS);
    }
    return true;
}();

} // namespace

#include "support/QtTestMain.h"
