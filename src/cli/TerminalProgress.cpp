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
    // The division rounds down, so the bar is full only at 100: 99 percent of 30 cells gives 29
    // '#' and one '.'. The percentage must lie in 0 to 100, which Line sees to; outside it one of
    // the counts would turn negative and become a huge size.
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
    // A negative time means that there is no estimate yet, and the part is left out. 3725 seconds
    // give "01:02:05 left".
    const std::string left = secondsLeft < 0 ? std::string()
                                             : "  " + TwoDigits(secondsLeft / 3600) + ":" +
                                                   TwoDigits(secondsLeft / 60 % 60) + ":" +
                                                   TwoDigits(secondsLeft % 60) + " left";
    const std::string text = share + "  " + count + " pictures" + left;
    if (withBar) {
        // The 3 stands for the two brackets and the space after the bar. The sizes are unsigned,
        // so the width is compared before subtracting. With a text of 34 characters, a width of 79
        // leaves 42 and the bar gets its full 30 cells; a width of 50 gives 13, and one of 46 only
        // 9, too few for a bar.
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
    // A terminal may answer the call with zero columns when it does not know its size, so that
    // counts as no answer.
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

TerminalLine::TerminalLine(std::FILE* terminal) : terminal_(terminal), inPlace_(TerminalMovesCursor()) {}

std::chrono::steady_clock::duration TerminalLine::Interval() const
{
    return inPlace_ ? std::chrono::steady_clock::duration(kRedrawInterval)
                    : std::chrono::steady_clock::duration(kPlainLineInterval);
}

std::size_t TerminalLine::Width() const
{
    // Asked anew for each line, so a resized window counts from the next drawing. At 80 columns a
    // line in place gets 79 characters and a plain one 66, after the 13 of the prefix; at least 1
    // is kept so that the cast never sees a negative number.
    const int columns = TerminalColumns(terminal_);
    const int prefix = inPlace_ ? 0 : static_cast<int>(MessageLines("").size());
    return static_cast<std::size_t>(std::max(columns - 1 - prefix, 1));
}

bool TerminalLine::Show(const std::string& line, bool skipRepeated)
{
    if (inPlace_) {
        if (shown_ && line == lastLine_) {
            return false;
        }
        // The carriage return goes back to the first column, and the escape sequence wipes what a
        // longer line before it left behind the new text.
        std::fprintf(terminal_, "\r%s\033[K", line.c_str());
    } else {
        if (skipRepeated && line == lastLine_) {
            return false;
        }
        std::fprintf(terminal_, "%s%s\n", MessageLines("").c_str(), line.c_str());
    }
    std::fflush(terminal_);
    lastLine_ = line;
    shown_ = true;
    return true;
}

void TerminalLine::Clear()
{
    // For plain lines the state is kept, so a repeated line is still recognised and the interval
    // still counts from the last one written.
    if (!shown_ || !inPlace_) {
        return;
    }
    std::fprintf(terminal_, "\r\033[K");
    std::fflush(terminal_);
    shown_ = false;
    lastLine_.clear();
}

TerminalProgress::TerminalProgress(std::FILE* terminal, bool enabled) : line_(terminal), enabled_(enabled) {}

void TerminalProgress::SetTotal(std::int32_t pictures)
{
    total_ = pictures;
    // The estimate and the wait for the first plain line both count from here, not from the
    // construction.
    started_ = Clock::now();
}

void TerminalProgress::Update(int percent, std::int32_t picturesDone)
{
    if (!enabled_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    const bool last = total_ > 0 && picturesDone >= total_;
    // In place, the first line and the one after a Clear are drawn at once. The first plain line
    // waits a whole interval from the start, so a short run prints just its last one.
    if (!last && (line_.Shown() || !line_.InPlace()) && now - (line_.Shown() ? lastDrawn_ : started_) < line_.Interval()) {
        return;
    }
    // The estimate needs one whole picture behind it.
    std::int64_t secondsLeft = -1;
    if (picturesDone > 1 && total_ > 0) {
        const double elapsed = std::chrono::duration<double>(now - started_).count();
        const double perPicture = elapsed / (picturesDone - 1);
        // The count is taken to include the picture being worked on, so one fewer is finished and
        // that one is still to do. With 5 of 10 after 8 seconds, 4 pictures took 2 seconds each
        // and 6 remain: 12 seconds.
        secondsLeft = static_cast<std::int64_t>(perPicture * (total_ - picturesDone + 1) + 0.5);
    }
    // The time moves on only when something was drawn, so a skipped repeat does not put off the
    // next line that differs.
    if (line_.Show(Line(percent, picturesDone, total_, secondsLeft, line_.Width(), line_.InPlace()), true)) {
        lastDrawn_ = now;
    }
}

void TerminalProgress::Clear()
{
    if (enabled_) {
        line_.Clear();
    }
}

} // namespace velmora::cli
