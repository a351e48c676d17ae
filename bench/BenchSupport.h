// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmark programs share: running a reference program (ffmpeg, cjpeg) with an argument
// list, never through a shell, and the 1080p test clip they decode.

#include "support/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::bench {

// Runs a program found on the PATH and waits for it; true when it exits with 0.
inline bool RunProgram(const std::vector<std::string>& arguments)
{
    try {
        return testsupport::RunProcess(arguments).ExitCode == 0;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The same, throwing when the program cannot run or fails.
inline void RunOrThrow(const std::vector<std::string>& arguments)
{
    if (!RunProgram(arguments)) {
        throw std::runtime_error("the " + arguments.front() + " program failed");
    }
}

// Wall-clock seconds of one run of a program, process start included; throws when it fails.
inline double SecondsToRun(const std::vector<std::string>& arguments)
{
    const auto start = std::chrono::steady_clock::now();
    RunOrThrow(arguments);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline constexpr int kClipRate = 25;
inline constexpr int kKeyFrameInterval = 10 * kClipRate;

// FFmpeg's moving test pattern as 1920x1080 H.264 at 25 frames per second, `seconds` long, with a
// key frame every 10 s and none in between. Made on first use under the temporary folder and
// kept there for later runs; a clip that could not be made completely is never left under its
// name.
inline const std::string& TestClip1080p(int seconds)
{
    static std::map<int, std::string> made;
    if (const auto found = made.find(seconds); found != made.end()) {
        return found->second;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "velmora-bench-cache";
    fs::create_directories(folder);
    const std::string name = "testsrc2-1080p25-" + std::to_string(seconds) + "s-gop10s";
    const fs::path clip = folder / (name + ".mp4");
    if (!fs::exists(clip)) {
        const fs::path partial = folder / (name + ".partial.mp4");
        if (!RunProgram({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                         "testsrc2=size=1920x1080:rate=" + std::to_string(kClipRate), "-t", std::to_string(seconds),
                         "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g",
                         std::to_string(kKeyFrameInterval), "-keyint_min", std::to_string(kKeyFrameInterval),
                         "-sc_threshold", "0", partial.string()})) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            throw std::runtime_error("the ffmpeg program could not make the clip");
        }
        fs::rename(partial, clip);
    }
    return made.emplace(seconds, clip.string()).first->second;
}

// Google Benchmark's start and run around what the benchmarks share: `prepare` makes it first (a
// clip, say), so that its cost and its failure stay out of the timings. False, after saying why
// on standard error, when the arguments are not understood or the preparation fails.
inline bool RunBenchmarks(int& argc, char** argv, const char* program, const std::function<void()>& prepare)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return false;
    }
    try {
        prepare();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
        return false;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

} // namespace velmora::bench
