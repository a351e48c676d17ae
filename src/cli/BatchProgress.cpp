// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchProgress.h"

#include "cli/Messages.h"
#include "cli/TerminalProgress.h"

#include <algorithm>
#include <vector>

namespace velmora::cli {
namespace {

// Pads to at least two digits and cuts nothing off: 7 gives "07", 123 gives "123". The callers
// pass no negative value.
std::string TwoDigits(std::int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Hours are not wrapped into days, so a run of 100 hours shows "100:00:00". For example, 3725
// seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5: "01:02:05".
std::string ClockText(std::int64_t seconds)
{
    return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

} // namespace

std::string BatchProgressText(const BatchStanding& standing, std::int64_t elapsedSeconds, std::size_t width)
{
    // Ordered by importance, since the loop below drops parts from the back.
    std::vector<std::string> parts = {
        "videos " + std::to_string(standing.VideosDone) + "/" + std::to_string(standing.Videos),
        "pictures " + std::to_string(standing.PicturesDone) +
            (standing.AllBegun ? "/" + std::to_string(standing.PicturesKnown) : std::string()),
        ClockText(std::max<std::int64_t>(elapsedSeconds, 0)) + " elapsed",
    };
    // The time left is reckoned as if the rest goes at the pace so far: 12 seconds for a share of
    // 0.25 leave 12 * 0.75 / 0.25 = 36 seconds. A share of 0 would divide by zero, and a share of
    // 1 has nothing left.
    if (standing.ShareDone > 0.0 && standing.ShareDone < 1.0 && elapsedSeconds > 0) {
        const double left = static_cast<double>(elapsedSeconds) * (1.0 - standing.ShareDone) / standing.ShareDone;
        parts.push_back(ClockText(static_cast<std::int64_t>(left + 0.5)) + " left");
    }
    while (!parts.empty()) {
        std::string line;
        for (const std::string& part : parts) {
            line += (line.empty() ? "" : "  ") + part;
        }
        // The last remaining part is cut to the width instead of dropped.
        if (line.size() <= width || parts.size() == 1) {
            return line.substr(0, width);
        }
        parts.pop_back();
    }
    return {};
}

BatchProgressLine::BatchProgressLine(std::FILE* terminal, bool enabled) : line_(terminal), enabled_(enabled) {}

void BatchProgressLine::Update(const BatchStanding& standing, bool force)
{
    if (!enabled_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!force && now - lastDrawn_ < line_.Interval()) {
        return;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - started_).count();
    // The time is noted only when Show reports true; otherwise the next Update may try again
    // without waiting out the interval.
    if (line_.Show(BatchProgressText(standing, elapsed, line_.Width()), false)) {
        lastDrawn_ = now;
    }
}

void BatchProgressLine::Clear()
{
    if (enabled_) {
        line_.Clear();
    }
}

} // namespace velmora::cli
