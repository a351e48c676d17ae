// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// velmora-cli as a whole process on clips the tests make, beside the run engine driven through a
// test host for the same settings.

#include "imaging/PictureWriter.h"
#include "media/FfmpegDecoder.h"
#include "run/RunEngine.h"
#include "run/run_test_host.h"
#include "support/ChildProcess.h"
#include "support/TestClips.h"
#include "video/Preview.h"
#include "video/VideoLoader.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

namespace velmora::clitest {

namespace fs = std::filesystem;
using testsupport::FrameIndexInFile;
using testsupport::MeanAbsoluteDifference;
using imaging::OutputFormat;
using Files = std::map<std::string, std::string>; // name -> bytes
using CliResult = testsupport::ProcessResult;
using CliLaunch = testsupport::ProcessLaunch;

// The built velmora-cli as a child process.
inline CliResult RunCli(CliLaunch launch, const fs::path& scratch)
{
    launch.Program = VELMORA_CLI_PATH;
    return testsupport::RunProcess(launch, scratch);
}

inline CliResult RunCli(const std::vector<std::string>& arguments, const fs::path& scratch)
{
    CliLaunch launch;
    launch.Arguments = arguments;
    return RunCli(std::move(launch), scratch);
}

inline std::string ReadBytes(const fs::path& file) { return testsupport::FileBytes(file); }

inline void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

inline Files FilesIn(const fs::path& folder)
{
    Files files;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            files[entry.path().filename().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "(folder)";
        }
    }
    return files;
}

inline std::vector<std::string> Names(const Files& files)
{
    std::vector<std::string> names;
    for (const auto& [name, unused] : files) {
        names.push_back(name);
    }
    return names;
}

// The frame a picture file shows, decoded by FFmpeg's image decoders; -1 when unreadable.
inline QJsonObject JsonOf(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(out_); }

    // A 25 fps clip of `seconds` at 160 x 120, key frames every second.
    void MakeClip(int seconds, const std::string& name = "clip.mp4")
    {
        testsupport::ClipRecipe spec;
        spec.FrameCount = 25 * seconds;
        spec.GopSize = 25;
        video_ = folder_.File(name);
        testsupport::WriteClip(video_, spec);
    }

    // The CLI with `arguments`, writing into out_, on the clip.
    CliResult Cli(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"-o", out_.string()});
        arguments.push_back(video_.string());
        return RunCli(arguments, folder_.Path());
    }

    // What the engine writes through the test host for the same settings, in its own folder.
    Files EngineFiles(const std::function<void(run::RunSettings&)>& choose, double startSeconds = 0.0,
                      std::optional<double> endSeconds = std::nullopt)
    {
        const fs::path output = folder_.File("engine");
        fs::remove_all(output);
        fs::create_directory(output);
        media::FfmpegDecoder decoder;
        VideoState state;
        testsupport::RunTestHost host;
        // The window's way: through a preview, which shows every picture the run seeks to.
        Preview preview(decoder, state, host);
        run::PreviewFrameSource source(preview);
        imaging::PictureWriter writer;
        run::RunEngine engine(source, state, writer, host);
        EXPECT_TRUE(LoadVideo(decoder, video_.string(), state).Ok());
        preview.ShowCurrentFrame();
        state.StartPointUs = std::llround(startSeconds * 1e6);
        if (endSeconds) {
            state.EndPointUs = std::llround(*endSeconds * 1e6);
        }
        run::RunSettings settings;
        settings.OutputFolder = output.string() + "/";
        settings.VideoPath = video_.string();
        settings.Rate = run::PictureRate(1);
        choose(settings);
        engine.RUN_BUTTONClick(settings);
        return FilesIn(output / "OutputPics");
    }

    fs::path Pics() const { return out_ / "OutputPics"; }

    testsupport::ScratchFolder folder_;
    fs::path out_ = folder_.File("out");
    fs::path video_;
};

inline bool WaitFor(const std::function<bool()>& condition)
{
    for (int tries = 0; tries < 60'000; ++tries) { // a generous cap, so that a broken CLI cannot hang the test
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

inline bool OnlyWholePictureNames(const Files& files, const std::string& extension)
{
    for (const auto& [name, bytes] : files) {
        if (name.rfind("clip", 0) != 0 || name.size() < extension.size() ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0 || bytes.empty()) {
            return false;
        }
    }
    return true;
}

} // namespace velmora::clitest
