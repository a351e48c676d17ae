// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchProgress.h"

#include "cli/Messages.h"
#include "cli/TerminalProgress.h"

#include <algorithm>
#include <vector>

namespace velmora::cli {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr auto kPlainLineInterval = std::chrono::seconds(5);

std::string TwoDigits(std::int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string ClockText(std::int64_t seconds)
{
    return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

} // namespace

std::string BatchProgressText(const BatchStanding& standing, std::int64_t elapsedSeconds, std::size_t width)
{
    std::vector<std::string> parts = {
        "videos " + std::to_string(standing.VideosDone) + "/" + std::to_string(standing.Videos),
        "pictures " + std::to_string(standing.PicturesDone) +
            (standing.AllBegun ? "/" + std::to_string(standing.PicturesKnown) : std::string()),
        ClockText(std::max<std::int64_t>(elapsedSeconds, 0)) + " elapsed",
    };
    if (standing.ShareDone > 0.0 && standing.ShareDone < 1.0 && elapsedSeconds > 0) {
        const double left = static_cast<double>(elapsedSeconds) * (1.0 - standing.ShareDone) / standing.ShareDone;
        parts.push_back(ClockText(static_cast<std::int64_t>(left + 0.5)) + " left");
    }
    while (!parts.empty()) {
        std::string line;
        for (const std::string& part : parts) {
            line += (line.empty() ? "" : "  ") + part;
        }
        if (line.size() <= width || parts.size() == 1) {
            return line.substr(0, width);
        }
        parts.pop_back();
    }
    return {};
}

BatchProgressLine::BatchProgressLine(std::FILE* terminal, bool enabled)
    : terminal_(terminal), enabled_(enabled), redrawn_(TerminalMovesCursor())
{
}

void BatchProgressLine::Update(const BatchStanding& standing, bool force)
{
    if (!enabled_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    const auto interval = redrawn_ ? Clock::duration(kRedrawInterval) : Clock::duration(kPlainLineInterval);
    if (!force && now - lastDrawn_ < interval) {
        return;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - started_).count();
    const int columns = TerminalColumns(terminal_);
    if (redrawn_) {
        const std::string line =
            BatchProgressText(standing, elapsed, static_cast<std::size_t>(std::max(columns - 1, 1)));
        if (shown_ && line == lastLine_) {
            return;
        }
        std::fprintf(terminal_, "\r%s\033[K", line.c_str());
        lastLine_ = line;
    } else {
        const std::string prefix = MessageLines("");
        const std::string line = BatchProgressText(
            standing, elapsed, static_cast<std::size_t>(std::max(columns - 1 - static_cast<int>(prefix.size()), 1)));
        std::fprintf(terminal_, "%s%s\n", prefix.c_str(), line.c_str());
    }
    std::fflush(terminal_);
    shown_ = true;
    lastDrawn_ = now;
}

void BatchProgressLine::Clear()
{
    if (!enabled_ || !shown_ || !redrawn_) {
        return;
    }
    std::fprintf(terminal_, "\r\033[K");
    std::fflush(terminal_);
    shown_ = false;
    lastLine_.clear();
}

} // namespace velmora::cli
