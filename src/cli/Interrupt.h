// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::cli {

// Ctrl-C (SIGINT) only sets a flag; the run polls it where it lets events run and stops between
// pictures, so every picture on disk is whole. The handler is installed without SA_RESTART, so a
// blocking read of an answer on the terminal returns early as well.
void InstallInterruptHandler();
bool InterruptRequested();

} // namespace velmora::cli
