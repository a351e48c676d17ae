// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunEngine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

// The front end of one video's run within a run of the window's queue. It draws on the window's
// own run host, except that the queue locks the window once for all its videos, a video's
// messages go to its row rather than into a box that would hold the queue up, and the completion
// question waits for the end of the queue.
class QueueRunHost final : public velmora::run::IRunHost {
public:
    // `progress` hears every progress of the video's run, for the queue's total.
    QueueRunHost(velmora::run::IRunHost& window, std::function<void(const velmora::run::RunProgress&)> progress);

    void LockInterface() override {}
    void UnlockInterface() override {}
    void SetOutputFolderText(const std::string& folder) override;
    bool ShowProgress(const velmora::run::RunProgress& progress) override;
    void ProgressEnded(std::int64_t positionUs) override;
    void HideProgressPercent() override;
    velmora::run::OverwriteAnswer AskOverwrite(const velmora::run::OverwriteQuestion& question) override;
    void ShowMessage(const std::string& text) override;
    void ShowTips(const std::string& text) override;
    bool AskCompletion() override;
    void OpenOutput(const std::string&) override {}

    // The messages of the video's run since the last call, in the user's language.
    QStringList TakeMessages();

private:
    velmora::run::IRunHost& window_;
    std::function<void(const velmora::run::RunProgress&)> progress_;
    QStringList messages_;
};
