// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

namespace velmora::cli {

// Exit status of velmora-cli.
enum ExitStatus : int {
    kExitDone = 0,
    kExitUsage = 1,
    kExitVideo = 2,
    kExitOutputFolder = 3,
    kExitRunFailed = 4,
    kExitStopped = 5, // stopped at an existing file by --overwrite cancel or the answer c
    kExitInterrupted = 130, // Ctrl-C; SIGTERM gives 143, SIGHUP 129 (see InterruptedExitStatus)
};

// Loads the video and probes it or runs the engine on it with the options. Messages go to
// `messages` (standard error), JSON to `out` (standard output).
int RunCommandLine(const CliOptions& options, std::FILE* out, std::FILE* messages, bool messagesAreTerminal);

} // namespace velmora::cli
