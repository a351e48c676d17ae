// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks of whole runs share: a folder for the pictures and a front end that never
// waits.

#include "run/RunEngine.h"
#include "video/PreviewHost.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velmora::bench {

namespace fs = std::filesystem;

// A folder for one side's pictures, emptied before every use and removed at the end.
class OutputFolder {
public:
    OutputFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "velmora-bench-run-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create an output folder");
        }
        path_ = pattern;
    }
    ~OutputFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    const fs::path& Empty()
    {
        for (const auto& entry : fs::directory_iterator(path_)) {
            fs::remove_all(entry.path());
        }
        return path_;
    }
    std::size_t FilesUnder() const
    {
        std::size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(path_)) {
            count += entry.is_regular_file() ? 1u : 0u;
        }
        return count;
    }

private:
    fs::path path_;
};

// A front end that shows nothing, asks nothing and never waits: the run at full speed.
class SilentHost final : public IPreviewHost, public run::IRunHost {
public:
    void ProcessEvents() override {}
    void WaitForEvents(int) override {}
    bool HasEventLoop() const override { return false; }
    DisplaySize DisplayArea() const override { return {0, 0}; }
    void PresentDisplay(const imaging::Picture&) override {}
    void LockInterface() override {}
    void UnlockInterface() override {}
    void SetOutputFolderText(const std::string&) override {}
    bool ShowProgress(const velmora::run::RunProgress&) override { return false; }
    void ProgressEnded(std::int64_t) override {}
    void HideProgressPercent() override {}
    run::OverwriteAnswer AskOverwrite(const run::OverwriteQuestion&) override
    {
        return run::OverwriteAnswer::ReplaceAll;
    }
    void ShowMessage(const std::string& text) override { throw std::runtime_error(text); }
    void ShowTips(const std::string& text) override { throw std::runtime_error(text); }
    bool AskCompletion() override { return false; }
    void OpenOutput(const std::string&) override {}
};

} // namespace velmora::bench
