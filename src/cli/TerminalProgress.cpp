// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalProgress.h"

#include <algorithm>

namespace velmora::cli {
namespace {

constexpr int kBarCells = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string TwoDigits(std::int64_t value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string Line(int percent, std::int32_t done, std::int32_t total, std::int64_t secondsLeft)
{
    percent = std::clamp(percent, 0, 100);
    const int filled = percent * kBarCells / 100;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarCells - filled), '.') + "] " +
                       std::to_string(percent) + " %  " + std::to_string(done) + "/" + std::to_string(total) +
                       " pictures";
    if (secondsLeft >= 0) {
        line += "  " + TwoDigits(secondsLeft / 3600) + ":" + TwoDigits(secondsLeft / 60 % 60) + ":" +
                TwoDigits(secondsLeft % 60) + " left";
    }
    return line;
}

} // namespace

TerminalProgress::TerminalProgress(std::FILE* terminal, bool enabled) : terminal_(terminal), enabled_(enabled) {}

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
    if (shown_ && !last && now - lastDrawn_ < kRedrawInterval) {
        return;
    }
    // The estimate needs one whole picture behind it.
    std::int64_t secondsLeft = -1;
    if (picturesDone > 1 && total_ > 0) {
        const double elapsed = std::chrono::duration<double>(now - started_).count();
        const double perPicture = elapsed / (picturesDone - 1);
        secondsLeft = static_cast<std::int64_t>(perPicture * (total_ - picturesDone + 1) + 0.5);
    }
    const std::string line = Line(percent, picturesDone, total_, secondsLeft);
    if (shown_ && line == lastLine_) {
        return;
    }
    std::fprintf(terminal_, "\r%s\033[K", line.c_str());
    std::fflush(terminal_);
    shown_ = true;
    lastDrawn_ = now;
    lastLine_ = line;
}

void TerminalProgress::Clear()
{
    if (!enabled_ || !shown_) {
        return;
    }
    std::fprintf(terminal_, "\r\033[K");
    std::fflush(terminal_);
    shown_ = false;
    lastLine_.clear();
}

} // namespace velmora::cli
