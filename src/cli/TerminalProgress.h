// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora::cli {

// Whether the terminal named by TERM can go back to the start of a line and wipe it: not a "dumb"
// one (an editor's shell buffer, a serial console), nor one that says nothing of itself.
bool TerminalMovesCursor();

// The columns of the terminal behind `stream`: its window size, else COLUMNS, else 80.
int TerminalColumns(std::FILE* stream);

// What both progress lines draw through: on a terminal that can move its cursor, one line redrawn
// in place (the last column left free: some terminals move to the next line once it is written);
// on one that cannot, plain lines under the program's name.
class TerminalLine {
public:
    explicit TerminalLine(std::FILE* terminal);

    bool InPlace() const { return inPlace_; }
    bool Shown() const { return shown_; }
    // How often the line is drawn at most: often in place, every few seconds as plain lines.
    std::chrono::steady_clock::duration Interval() const;
    // The room for the line's text, at the terminal's width now.
    std::size_t Width() const;
    // Draws the line; false, drawing nothing, when it is the line shown in place already or,
    // with skipRepeated, the plain line written last.
    bool Show(const std::string& line, bool skipRepeated);
    // Wipes a line drawn in place; a plain line is a line of its own already.
    void Clear();

private:
    std::FILE* terminal_;
    bool inPlace_;
    bool shown_ = false;
    std::string lastLine_;
};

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

    TerminalLine line_;
    bool enabled_;
    std::int32_t total_ = 0;
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastDrawn_{};
};

} // namespace velmora::cli
