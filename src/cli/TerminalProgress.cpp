// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalProgress.h"

#include "cli/Messages.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace velmora::cli {
namespace {

constexpr int kFullBarCells = 30;
constexpr int kShortestBarCells = 10;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// A plain line stays on the screen, so a new one is worth it only now and then.
constexpr auto kPlainLineInterval = std::chrono::seconds(5);
constexpr int kDefaultColumns = 80;

std::string TwoDigits(std::int64_t value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string Bar(int percent, int cells)
{
    const int filled = percent * cells / 100;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(cells - filled), '.') + "]";
}

// The parts of the line, each dropped in turn when the line is too wide: the bar shrinks first,
// then goes, then the time left, then the word "pictures"; what is left is cut.
std::string Line(int percent, std::int32_t done, std::int32_t total, std::int64_t secondsLeft, std::size_t width,
                 bool withBar)
{
    percent = std::clamp(percent, 0, 100);
    const std::string share = std::to_string(percent) + " %";
    const std::string count = std::to_string(done) + "/" + std::to_string(total);
    const std::string left = secondsLeft < 0 ? std::string()
                                             : "  " + TwoDigits(secondsLeft / 3600) + ":" +
                                                   TwoDigits(secondsLeft / 60 % 60) + ":" +
                                                   TwoDigits(secondsLeft % 60) + " left";
    const std::string text = share + "  " + count + " pictures" + left;
    if (withBar) {
        const std::size_t room = width > text.size() + 3 ? width - text.size() - 3 : 0;
        const int cells = static_cast<int>(std::min<std::size_t>(kFullBarCells, room));
        if (cells >= kShortestBarCells) {
            return Bar(percent, cells) + " " + text;
        }
    }
    for (const std::string& shorter : {text, share + "  " + count + " pictures", share + "  " + count}) {
        if (shorter.size() <= width) {
            return shorter;
        }
    }
    return share.substr(0, width);
}

} // namespace

bool TerminalMovesCursor()
{
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

int TerminalColumns(std::FILE* stream)
{
    winsize size = {};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
        const int value = std::atoi(columns);
        if (value > 0) {
            return value;
        }
    }
    return kDefaultColumns;
}

TerminalProgress::TerminalProgress(std::FILE* terminal, bool enabled)
    : terminal_(terminal), enabled_(enabled), redrawn_(TerminalMovesCursor())
{
}

void TerminalProgress::SetTotal(std::int32_t pictures)
{
    total_ = pictures;
    started_ = Clock::now();
}

void TerminalProgress::Update(int percent, std::int32_t picturesDone)
{
    if (!enabled_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    const bool last = total_ > 0 && picturesDone >= total_;
    const auto interval = redrawn_ ? Clock::duration(kRedrawInterval) : Clock::duration(kPlainLineInterval);
    if (!last && (shown_ || !redrawn_) && now - (shown_ ? lastDrawn_ : started_) < interval) {
        return;
    }
    // The estimate needs one whole picture behind it.
    std::int64_t secondsLeft = -1;
    if (picturesDone > 1 && total_ > 0) {
        const double elapsed = std::chrono::duration<double>(now - started_).count();
        const double perPicture = elapsed / (picturesDone - 1);
        secondsLeft = static_cast<std::int64_t>(perPicture * (total_ - picturesDone + 1) + 0.5);
    }
    // The last column is left free: some terminals move to the next line once it is written.
    const int columns = TerminalColumns(terminal_);
    if (redrawn_) {
        const std::size_t width = static_cast<std::size_t>(std::max(columns - 1, 1));
        const std::string line = Line(percent, picturesDone, total_, secondsLeft, width, true);
        if (shown_ && line == lastLine_) {
            return;
        }
        std::fprintf(terminal_, "\r%s\033[K", line.c_str());
        lastLine_ = line;
    } else {
        const std::string prefix = MessageLines("");
        const std::size_t width =
            static_cast<std::size_t>(std::max(columns - 1 - static_cast<int>(prefix.size()), 1));
        const std::string line = Line(percent, picturesDone, total_, secondsLeft, width, false);
        if (line == lastLine_) {
            return;
        }
        std::fprintf(terminal_, "%s%s\n", prefix.c_str(), line.c_str());
        lastLine_ = line;
    }
    std::fflush(terminal_);
    shown_ = true;
    lastDrawn_ = now;
}

void TerminalProgress::Clear()
{
    // A plain line is a line of its own already.
    if (!enabled_ || !shown_ || !redrawn_) {
        return;
    }
    std::fprintf(terminal_, "\r\033[K");
    std::fflush(terminal_);
    shown_ = false;
    lastLine_.clear();
}

} // namespace velmora::cli
