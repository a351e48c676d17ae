// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::cli {

// Ctrl-C (SIGINT), a polite kill (SIGTERM, as a service manager or a shutdown sends it) and the
// end of the terminal or the session the run was started from (SIGHUP) only set a flag; the run
// polls it where it lets events run and stops between pictures (or gives up the animated GIF's
// finish), so every picture on disk is whole and no temporary file is left. The handler is
// installed without SA_RESTART, so a blocking read of an answer on the terminal returns early too.
// A signal ignored when the program starts (under "nohup", say) is left ignored.
void InstallInterruptHandler();
bool InterruptRequested();
// The exit status of a run stopped this way: 128 + the signal's number, as a shell reports a
// program killed by it (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP).
int InterruptedExitStatus();

} // namespace velmora::cli
