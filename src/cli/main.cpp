// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli: the run engine of Velmora on the command line.

#include "cli/BatchRun.h"
#include "cli/CliHelp.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "frames/TimeWindow.h"
#include "cli/Interrupt.h"
#include "cli/Messages.h"
#include "cli/TerminalProgress.h"
#include "media/FfmpegLog.h"
#include "media/ThreadHeaps.h"

#include <QLocale>

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using namespace velmora::cli;

// The FFmpeg libraries' lines, with --verbose, as lines of their own on standard error: on a
// terminal the progress line is wiped first, and drawn again with the next picture.
void RouteLibraryLog(bool verbose, bool messagesAreTerminal)
{
    if (!verbose) {
        velmora::media::RouteFfmpegLog(velmora::media::FfmpegLogLevel::Nothing, nullptr);
        return;
    }
    velmora::media::RouteFfmpegLog(velmora::media::FfmpegLogLevel::Warnings,
                                   [messagesAreTerminal](std::string_view line) {
                                       std::fprintf(stderr, "%s%s\n", messagesAreTerminal ? "\r\033[K" : "",
                                                    MessageLines(line).c_str());
                                   });
}

// What was meant for standard output (the JSON, the probe, the help) must have got there: a full
// disk or a closed file under it fails the program rather than lose the output without a word.
int WithStandardOutputChecked(int status)
{
    errno = 0;
    const bool flushFailed = std::fflush(stdout) != 0;
    const int why = errno;
    if (!flushFailed && std::ferror(stdout) == 0) {
        return status;
    }
    std::fprintf(stderr, "velmora-cli: cannot write to standard output: %s\n",
                 flushFailed && why != 0 ? std::strerror(why) : "a write failed");
    return status == kExitDone ? kExitRunFailed : status;
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing of the FFmpeg libraries' own log reaches the terminal unless asked for.
    RouteLibraryLog(false, false);
    // Standard output (the help, the probe, the JSON: a few kilobytes at most) is held and
    // written at the end, where a failure to write it is seen with its reason.
    static char outputBuffer[64 * 1024];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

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
        std::fprintf(stderr, "%s\n", MessageLines(velmora::frames::TimeErrorLines()).c_str());
        std::fprintf(stderr, "velmora-cli: %s\nTry 'velmora-cli --help' for more information.\n", usage.what());
        return kExitUsage;
    } catch (const UsageError& usage) {
        std::fprintf(stderr, "velmora-cli: %s\nTry 'velmora-cli --help' for more information.\n", usage.what());
        return kExitUsage;
    }
    if (options.Help) {
        std::fputs(HelpText().c_str(), stdout);
        return WithStandardOutputChecked(kExitDone);
    }
    if (options.Version) {
        std::puts(kVersionText);
        return WithStandardOutputChecked(kExitDone);
    }

    const bool messagesAreTerminal = ::isatty(STDERR_FILENO) == 1;
    // The progress line is wiped before a library's line only where the terminal can do it.
    RouteLibraryLog(options.Verbose, messagesAreTerminal && TerminalMovesCursor());
    InstallInterruptHandler();
    try {
        if (IsManyVideos(options)) {
            return WithStandardOutputChecked(RunManyVideos(options, stdout, stderr, messagesAreTerminal));
        }
        return WithStandardOutputChecked(RunCommandLine(options, stdout, stderr, messagesAreTerminal));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "velmora-cli: %s\n", failure.what());
        return kExitRunFailed;
    }
}
