// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliHost.h"

#include "cli/Interrupt.h"
#include "cli/Messages.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace velmora::cli {
namespace {

// The bar the run's percentages are worked out on: fine enough that they are exact to the percent.

enum class LineRead { Line, EndOfInput, Interrupted };

// How often a wait for the user's answer looks at the interrupt flag. Ctrl-C is delivered to any
// thread of the process (the decoder runs its own), so the read itself is not always interrupted.
constexpr int kInterruptPollMs = 100;

// One line from standard input, read byte by byte so that nothing beyond it is consumed; a Ctrl-C
// while waiting for it is seen within kInterruptPollMs.
LineRead ReadAnswerLine(std::string& line)
{
    line.clear();
    for (;;) {
        if (InterruptRequested()) {
            return LineRead::Interrupted;
        }
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, kInterruptPollMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            continue;
        }
        char c = 0;
        const ssize_t got = ready < 0 ? -1 : ::read(STDIN_FILENO, &c, 1);
        if (got == 1) {
            if (c == '\n') {
                return LineRead::Line;
            }
            line += c;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return line.empty() ? LineRead::EndOfInput : LineRead::Line;
    }
}

} // namespace

CliHost::CliHost(OverwritePolicy policy, std::FILE* messages, bool showProgress)
    : policy_(policy), messages_(messages), progress_(messages, showProgress)
{
}

void CliHost::ProcessEvents()
{
    if (session_ != nullptr && InterruptRequested()) {
        session_->CancelRun();
    }
}

// Nothing else happens in this process while the run waits, so the wait returns at once.
void CliHost::WaitForEvents(int) {}

// No display: the preview draws nothing.
DisplaySize CliHost::DisplayArea() const { return {0, 0}; }

void CliHost::PresentDisplay(const imaging::Picture&) {}

// The terminal line shows the percentage and the pictures; Ctrl-C asks the run to stop.
bool CliHost::ShowProgress(const run::RunProgress& progress)
{
    switch (progress.Stage) {
    case run::ProgressStage::Pictures:
        if (progress.Total != pictureCount_) {
            // Told once, before the first picture: the time left is measured from here.
            pictureCount_ = static_cast<std::int32_t>(progress.Total);
            progress_.SetTotal(pictureCount_);
        }
        picturesDone_ = static_cast<std::int32_t>(progress.Done);
        progress_.Update(run::PercentOf(progress), picturesDone_);
        if (observer_) {
            observer_(picturesDone_, pictureCount_);
        }
        break;
    case run::ProgressStage::GifFrames:
        progress_.Update(run::PercentOf(progress), picturesDone_);
        break;
    case run::ProgressStage::GifWrite:
        break;
    case run::ProgressStage::Encoding:
        progress_.Update(run::PercentOf(progress), picturesDone_);
        break;
    }
    return InterruptRequested();
}

void CliHost::ProgressEnded(std::int64_t) { progress_.Clear(); }

run::OverwriteAnswer CliHost::AskOverwrite(const run::OverwriteQuestion& question)
{
    if (keptFiles_) {
        return keptFiles_->count(question.FileName()) != 0 ? run::OverwriteAnswer::Skip : run::OverwriteAnswer::Replace;
    }
    switch (policy_) {
    case OverwritePolicy::Replace:
        return run::OverwriteAnswer::ReplaceAll;
    case OverwritePolicy::Skip:
        return run::OverwriteAnswer::Skip;
    case OverwritePolicy::Cancel:
        cancelledAt_ = question.FileName();
        return run::OverwriteAnswer::Cancel;
    case OverwritePolicy::Ask:
        break;
    }
    return AskOnTerminal(question);
}

run::OverwriteAnswer CliHost::AskOnTerminal(const run::OverwriteQuestion& question)
{
    if (inputEnded_) {
        return run::OverwriteAnswer::Skip;
    }
    progress_.Clear();
    // A terminal has room for the whole name, which the window cuts to fit its box.
    const std::string& name = question.FileName();
    for (;;) {
        std::fprintf(messages_, "%s [r]eplace, replace [a]ll, [s]kip, [c]ancel: ",
                     MessageLines(run::OverwriteQuestionText(name)).c_str());
        std::fflush(messages_);
        std::string line;
        switch (ReadAnswerLine(line)) {
        case LineRead::Interrupted:
            std::fputc('\n', messages_);
            ProcessEvents();
            return run::OverwriteAnswer::Cancel;
        case LineRead::EndOfInput:
            // Like closing the question without a button.
            std::fputc('\n', messages_);
            inputEnded_ = true;
            return run::OverwriteAnswer::Skip;
        case LineRead::Line:
            break;
        }
        std::string answer;
        for (const char c : line) {
            if (std::isspace(static_cast<unsigned char>(c)) == 0) {
                answer += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        if (answer == "r" || answer == "replace") {
            return run::OverwriteAnswer::Replace;
        }
        if (answer == "a" || answer == "all") {
            return run::OverwriteAnswer::ReplaceAll;
        }
        if (answer == "s" || answer == "skip") {
            return run::OverwriteAnswer::Skip;
        }
        if (answer == "c" || answer == "cancel") {
            cancelledAt_ = name;
            return run::OverwriteAnswer::Cancel;
        }
        std::fprintf(messages_, "%s\n", MessageLines("Please answer r, a, s or c.").c_str());
    }
}

void CliHost::Print(const std::string& text)
{
    progress_.Clear();
    std::fprintf(messages_, "%s\n", MessageLines(text).c_str());
    std::fflush(messages_);
}

void CliHost::ShowMessage(const std::string& text) { Print(text); }

void CliHost::ShowTips(const std::string& text) { Print(text); }

} // namespace velmora::cli
