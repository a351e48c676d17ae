// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora::cli {

// One line on a terminal that is redrawn in place: a bar, the percentage, pictures done of the
// total and the estimated time left. It draws nothing when disabled (not a terminal, --quiet).
class TerminalProgress {
public:
    TerminalProgress(std::FILE* terminal, bool enabled);

    void SetTotal(std::int32_t pictures);
    // Redraws at most ten times a second, and always for the last picture.
    void Update(int percent, std::int32_t picturesDone);
    // Removes the line, so that a message or a question starts on a clean line.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;

    std::FILE* terminal_;
    bool enabled_;
    bool shown_ = false;
    std::int32_t total_ = 0;
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastDrawn_{};
    std::string lastLine_;
};

} // namespace velmora::cli
