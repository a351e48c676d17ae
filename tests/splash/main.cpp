// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the splash tests: one QApplication for the whole executable.
#include "support/QtTestMain.h"
