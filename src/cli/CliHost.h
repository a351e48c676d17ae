// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliOptions.h"
#include "cli/TerminalProgress.h"
#include "run/RunEngine.h"
#include "session/Session.h"
#include "video/PreviewHost.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace velmora::cli {

// The run's front end on the command line. There is no window and so nothing to pump or wait
// for: letting events run only looks at the Ctrl-C flag and passes it on as the cancel button.
// Progress goes to a terminal line, messages to standard error, the overwrite question is
// answered by the chosen policy (or by the user on the terminal), and nothing is opened at the end.
class CliHost final : public IPreviewHost, public run::IRunHost {
public:
    CliHost(OverwritePolicy policy, std::FILE* messages, bool showProgress);

    // The session whose run Ctrl-C cancels.
    void AttachSession(session::Session& session) { session_ = &session; }

    // The file at which --overwrite cancel (or the answer c) stopped the run; empty otherwise.
    const std::string& CancelledAt() const { return cancelledAt_; }
    // Removes the progress line before the caller prints its own messages.
    void ClearProgress() { progress_.Clear(); }

    // A run that goes on where an earlier one stopped: the files named here are kept, every other
    // existing file is replaced, whatever the policy says; nullopt (the default): the policy answers.
    void SetKeptFiles(std::optional<std::set<std::string>> names) { keptFiles_ = std::move(names); }
    // Told the pictures done of the run's total with each picture's progress (a run of many videos
    // draws one line for all of them).
    void SetProgressObserver(std::function<void(std::int32_t done, std::int32_t total)> observer)
    {
        observer_ = std::move(observer);
    }

    // IPreviewHost
    void ProcessEvents() override;
    void WaitForEvents(int maxMs) override;
    bool HasEventLoop() const override { return false; }
    DisplaySize DisplayArea() const override;
    void PresentDisplay(const imaging::Picture& picture) override;

    // IRunHost
    void LockInterface() override {}
    void UnlockInterface() override {}
    void SetOutputFolderText(const std::string&) override {}
    bool ShowProgress(const run::RunProgress& progress) override;
    void ProgressEnded(std::int64_t positionUs) override;
    // The line stays until the run is over: no question follows here.
    void HideProgressPercent() override {}
    run::OverwriteAnswer AskOverwrite(const run::OverwriteQuestion& question) override;
    void ShowMessage(const std::string& text) override;
    void ShowTips(const std::string& text) override;
    bool AskCompletion() override { return false; }
    void OpenOutput(const std::string&) override {}

private:
    run::OverwriteAnswer AskOnTerminal(const run::OverwriteQuestion& question);
    void Print(const std::string& text);

    OverwritePolicy policy_;
    std::FILE* messages_;
    TerminalProgress progress_;
    session::Session* session_ = nullptr;
    std::int32_t pictureCount_ = 0;
    std::int32_t picturesDone_ = 0;
    std::string cancelledAt_;
    std::optional<std::set<std::string>> keptFiles_;
    std::function<void(std::int32_t, std::int32_t)> observer_;
    bool inputEnded_ = false; // the terminal said end of input: every later question is skipped
};

} // namespace velmora::cli
