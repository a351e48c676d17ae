// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunEngine.h"

#include <QString>

#include <cstdint>
#include <string>

class IRunView;

// The run's front end in the main window, beside the command line's CliHost: the window's
// controls are locked during the run, the progress is the strip over the seek bar with its
// percentage, and the questions and messages are the window's dialogs and message boxes, all
// reached through the window's run view.
class WindowRunHost final : public velmora::run::IRunHost {
public:
    explicit WindowRunHost(IRunView& view);

    void LockInterface() override;
    void UnlockInterface() override;
    void SetOutputFolderText(const std::string& folder) override;
    bool ShowProgress(const velmora::run::RunProgress& progress) override;
    void ProgressEnded(std::int64_t positionUs) override;
    void HideProgressPercent() override;
    velmora::run::OverwriteAnswer AskOverwrite(const velmora::run::OverwriteQuestion& question) override;
    void ShowMessage(const std::string& text) override;
    void ShowTips(const std::string& text) override;
    void TellGifFramesKept(int kept, int total) override;
    bool AskCompletion() override;
    void OpenOutput(const std::string& lastFile) override;

    // A message of the run in the user's language: its fixed texts whole, a failure's caption
    // before the reason the encoder or the file system gave (which stays as it is).
    static QString MessageText(const std::string& text);

private:
    IRunView& view_;
};
