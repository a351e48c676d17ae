// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliHost.h"
#include "cli/CliOptions.h"
#include "run/RunEngine.h"
#include "session/Session.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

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

// What a run of many videos adds to the run of one of them.
struct VideoRunPlan {
    std::string PictureSubfolder; // below OutputPics (see run::RunSettings::PictureSubfolder)
    bool ListKeptPictures = false;
    // Called with the run's settings once the video is loaded and the choices are checked, just
    // before the run; false: no run is needed (it was finished before), and the video is done.
    std::function<bool(const run::RunSettings& settings, session::Session& session, CliHost& host)> BeforeRun;
};

struct LoadedVideoRun {
    int Status = kExitDone;
    bool Ran = false;      // the run engine ran (Report is its report)
    run::RunReport Report;
};

// The output folder exists and is a folder; otherwise says why on `messages` and is false.
bool OutputFolderUsable(const std::string& folder, std::FILE* messages);

// Loads the video for a run; on failure says why (`name` as messages name the video) and is false.
bool LoadForRun(session::Session& session, const std::string& path, const std::string& name, std::FILE* messages,
                LoadReading reading = LoadReading::EveryFrame);

// Checks the choices against the loaded video, runs it and tells the outcome on `messages`; the
// status is the one velmora-cli exits with for this video alone.
LoadedVideoRun RunLoadedVideo(const CliOptions& options, const VideoRunPlan& plan, session::Session& session,
                              CliHost& host, std::FILE* messages);

// The --json summary of a run: pictures_written, skipped, last_file, frames.
QJsonObject RunSummaryJson(const run::RunReport& report);
void PrintRunSummary(const run::RunReport& report, std::FILE* out);

// Loads the video and probes it or runs the engine on it with the options. Messages go to
// `messages` (standard error), JSON to `out` (standard output).
int RunCommandLine(const CliOptions& options, std::FILE* out, std::FILE* messages, bool messagesAreTerminal);

} // namespace velmora::cli
