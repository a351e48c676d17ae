// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora::cli {

// Whether the terminal named by TERM can go back to the start of a line and wipe it: not a "dumb"
// one (an editor's shell buffer, a serial console), nor one that says nothing of itself.
bool TerminalMovesCursor();

// The columns of the terminal behind `stream`: its window size, else COLUMNS, else 80.
int TerminalColumns(std::FILE* stream);

// One line on a terminal that is redrawn in place: a bar, the percentage, pictures done of the
// total and the estimated time left, cut to the terminal's width. A terminal that cannot move its
// cursor gets plain lines instead, one every few seconds and one at the end. It draws nothing when
// disabled (not a terminal, --quiet).
class TerminalProgress {
public:
    TerminalProgress(std::FILE* terminal, bool enabled);

    void SetTotal(std::int32_t pictures);
    // Redraws at most ten times a second (a plain line every few seconds), and always for the
    // last picture.
    void Update(int percent, std::int32_t picturesDone);
    // Removes the line, so that a message or a question starts on a clean line.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;

    std::FILE* terminal_;
    bool enabled_;
    bool redrawn_; // the line is drawn again in place; else each update is a line of its own
    bool shown_ = false;
    std::int32_t total_ = 0;
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastDrawn_{};
    std::string lastLine_;
};

} // namespace velmora::cli
