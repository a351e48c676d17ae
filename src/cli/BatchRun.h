// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"

#include <cstddef>
#include <cstdio>
#include <optional>

namespace velmora::cli {

// Whether these options make a run of many videos (AsksForManyVideos, or a single path that is a
// folder).
bool IsManyVideos(const CliOptions& options);

// How many videos run at once when -j is not given: one for each processor this process may use,
// at most kMostDefaultJobs, and fewer where half of the available memory does not hold as many
// runs (kVideoRunBytes each); at least 1. A run of one video keeps little more than one processor
// busy, its decoder reading one stream, so it is videos side by side that fill the machine: in
// bench/batch.sh (40 clips of 720p, on a shared machine) 2 or 4 at once on 2 processors took about
// half the time of 1, and on 15 processors 8 and 15 at once were the fastest, 1 at once took three
// and a half times as long and 30 a little longer than 15.
inline constexpr std::size_t kMostDefaultJobs = 16;
std::size_t DefaultJobs(std::size_t processors, std::optional<std::size_t> availableBytes);

// The memory one run of a video holds, reckoned for the default number of videos: a 4K video's
// decoded frames and the pictures encoded beside them.
inline constexpr std::size_t kVideoRunBytes = std::size_t{512} * 1024 * 1024;

// Gathers the videos of the paths, the --from list and the folders, and runs each with the same
// settings, -j at once: a line on standard error for each finished video, a total progress line
// on a terminal, the JSON lines on `out` with --json, and a summary of the videos that failed.
// The status is 0 when every video succeeded, else the worst of the videos' own statuses.
int RunManyVideos(const CliOptions& options, std::FILE* out, std::FILE* messages, bool messagesAreTerminal);

} // namespace velmora::cli
