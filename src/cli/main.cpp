// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli: the run engine of Velmora on the command line.

#include "cli/CliHelp.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "frames/TimeWindow.h"
#include "cli/Interrupt.h"
#include "media/ThreadHeaps.h"

#include <QLocale>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv)
{
    using namespace velmora::cli;

    // Every picture of a run passes through a few buffers of several megabytes. By default the C
    // library maps each one afresh and hands it back at once, so every picture pays for fresh
    // zeroed pages; keeping freed buffers in the heap lets the next picture reuse them (about a
    // fifth of the wall time of a run that writes every frame of a 1080p video).
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    velmora::media::KeepThreadHeapsFew();

    // Numbers on this command line are written with "." whatever the user's locale; the number
    // texts handed to the engine follow this choice too (see CliRun).
    QLocale::setDefault(QLocale::c());

    std::error_code error;
    const std::string currentFolder = std::filesystem::current_path(error).string();
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    CliOptions options;
    try {
        options = ParseCommandLine(arguments, ::isatty(STDIN_FILENO) == 1, currentFolder);
    } catch (const TimeUsageError& usage) {
        std::fprintf(stderr, "%s\n", velmora::frames::TimeErrorLines().c_str());
        std::fprintf(stderr, "velmora-cli: %s\nTry 'velmora-cli --help' for more information.\n", usage.what());
        return kExitUsage;
    } catch (const UsageError& usage) {
        std::fprintf(stderr, "velmora-cli: %s\nTry 'velmora-cli --help' for more information.\n", usage.what());
        return kExitUsage;
    }
    if (options.Help) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitDone;
    }
    if (options.Version) {
        std::puts(kVersionText);
        return kExitDone;
    }

    InstallInterruptHandler();
    try {
        return RunCommandLine(options, stdout, stderr, ::isatty(STDERR_FILENO) == 1);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "velmora-cli: %s\n", failure.what());
        return kExitRunFailed;
    }
}
