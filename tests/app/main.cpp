// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the window program's tests: one QApplication for the whole executable.
#include "support/QtTestMain.h"
