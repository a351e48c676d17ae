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

// How many videos run at once when -j is not given: half of the processors this process may use
// (a run of one video keeps more than one busy: its decoder's threads beside the pictures it
// encodes), at least 1 and at most kMostDefaultJobs; fewer where half of the available memory
// does not hold as many runs of a 1080p video (kVideoRunBytes each).
inline constexpr std::size_t kMostDefaultJobs = 8;
std::size_t DefaultJobs(std::size_t processors, std::optional<std::size_t> availableBytes);

// The memory one run of a 1080p video holds at most, reckoned for the default number of videos.
inline constexpr std::size_t kVideoRunBytes = std::size_t{512} * 1024 * 1024;

// Gathers the videos of the paths, the --from list and the folders, and runs each with the same
// settings, -j at once: a line on standard error for each finished video, a total progress line
// on a terminal, the JSON lines on `out` with --json, and a summary of the videos that failed.
// The status is 0 when every video succeeded, else the worst of the videos' own statuses.
int RunManyVideos(const CliOptions& options, std::FILE* out, std::FILE* messages, bool messagesAreTerminal);

} // namespace velmora::cli
