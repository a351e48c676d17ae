// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A front end for the run without a window: it records what the run shows and answers its
// questions from a script.

#include "imaging/OutputFormats.h"
#include "run/RunEngine.h"
#include "video/PreviewHost.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::testsupport {

class RunTestHost : public IPreviewHost, public run::IRunHost {
public:
    // Runs on every ProcessEvents: the test's user, who may press cancel.
    std::function<void()> OnProcessEvents;

    std::deque<run::OverwriteAnswer> Answers; // one per question; Skip when none is left
    // Runs at every overwrite question, before it is answered.
    std::function<void(const run::OverwriteQuestion&)> OnAsk;
    bool CompletionAnswer = false;

    std::vector<std::string> Questions;    // messages of the overwrite questions
    std::vector<std::string> Hints;
    std::vector<std::string> Messages;     // plain message boxes
    std::vector<std::string> Tips;         // "Tips" boxes
    std::vector<int> Percentages;          // every percentage shown
    int CompletionQuestions = 0;
    std::vector<std::string> Opened;
    std::string OutputFolderText;
    int Locks = 0;
    int Unlocks = 0;
    int Strip = -1;                        // the strip as a 869-pixel seek bar draws it
    bool LabelVisible = false;
    std::vector<run::RunProgress> Progress; // every progress shown
    // Asked at every progress: true asks the run to stop (the command line's Ctrl-C).
    std::function<bool(const run::RunProgress&)> StopAt;

    void ProcessEvents() override
    {
        if (OnProcessEvents) {
            OnProcessEvents();
        }
    }
    void WaitForEvents(int) override {}
    DisplaySize DisplayArea() const override { return {160, 120}; }
    void PresentDisplay(const imaging::Picture&) override {}

    void LockInterface() override { ++Locks; }
    void UnlockInterface() override { ++Unlocks; }
    void SetOutputFolderText(const std::string& folder) override { OutputFolderText = folder; }
    bool ShowProgress(const run::RunProgress& progress) override
    {
        Progress.push_back(progress);
        const run::ProgressStrip strip = run::StripOf(progress, 869);
        Strip = strip.Width;
        if (strip.ShowsPercent) {
            LabelVisible = true;
            Percentages.push_back(strip.Percent);
        }
        return StopAt && StopAt(progress);
    }
    void ProgressEnded(std::int64_t) override { LabelVisible = false; }
    void HideProgressPercent() override { LabelVisible = false; }
    run::OverwriteAnswer AskOverwrite(const run::OverwriteQuestion& question) override
    {
        Questions.push_back(question.Message);
        Hints.push_back(question.Hint);
        if (OnAsk) {
            OnAsk(question);
        }
        if (Answers.empty()) {
            return run::OverwriteAnswer::Skip;
        }
        const auto answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void ShowTips(const std::string& text) override { Tips.push_back(text); }
    bool AskCompletion() override
    {
        ++CompletionQuestions;
        return CompletionAnswer;
    }
    void OpenOutput(const std::string& lastFile) override { Opened.push_back(lastFile); }
};

// A run of `video` into `outputFolder` at a rate, in a format, everything else as the defaults.
inline run::RunSettings RunSettingsFor(const std::filesystem::path& outputFolder, const std::filesystem::path& video,
                                       double picturesPerSecond, imaging::OutputFormat format)
{
    run::RunSettings settings;
    settings.OutputFolder = outputFolder.string() + "/";
    settings.VideoPath = video.string();
    settings.Rate = run::PictureRate(picturesPerSecond);
    settings.Picture.FormatIndex = static_cast<int>(format);
    return settings;
}

} // namespace velmora::testsupport
