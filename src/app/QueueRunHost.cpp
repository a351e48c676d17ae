// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QueueRunHost.h"

#include "app/WindowRunHost.h"

#include <utility>

// Forwards progress, folder text and overwrite questions to the window's host, but gathers
// messages and tips in one list until TakeMessages collects them. The window's host is held by
// reference and must outlive this object.
QueueRunHost::QueueRunHost(velmora::run::IRunHost& window,
                           std::function<void(const velmora::run::RunProgress&)> progress)
    : window_(window), progress_(std::move(progress))
{
}

void QueueRunHost::SetOutputFolderText(const std::string& folder)
{
    window_.SetOutputFolderText(folder);
}

bool QueueRunHost::ShowProgress(const velmora::run::RunProgress& progress)
{
    const bool stop = window_.ShowProgress(progress);
    // The listener may be empty, and calling an empty std::function throws. It has no say in
    // stopping the run.
    if (progress_) {
        progress_(progress);
    }
    return stop;
}

void QueueRunHost::ProgressEnded(std::int64_t positionUs)
{
    window_.ProgressEnded(positionUs);
}

void QueueRunHost::HideProgressPercent()
{
    window_.HideProgressPercent();
}

velmora::run::OverwriteAnswer QueueRunHost::AskOverwrite(const velmora::run::OverwriteQuestion& question)
{
    return window_.AskOverwrite(question);
}

void QueueRunHost::ShowMessage(const std::string& text)
{
    messages_ << WindowRunHost::MessageText(text);
}

void QueueRunHost::ShowTips(const std::string& text)
{
    messages_ << WindowRunHost::MessageText(text);
}

bool QueueRunHost::AskCompletion()
{
    return false;
}

QStringList QueueRunHost::TakeMessages()
{
    // Returns the list and empties it in one step, so no message is handed out twice.
    return std::exchange(messages_, {});
}
