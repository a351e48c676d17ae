// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// main() of the widget test executables: one QApplication for all tests of the executable.
// Include it in exactly one source file of a widget test folder.
#include "ui/Theme.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The tests draw real widgets without a screen unless a platform is named; the build lists
    // the test cases this way too, on machines without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The widgets are tested in the look, type and metrics the program gives them.
    velmora::ui::InstallTheme();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
