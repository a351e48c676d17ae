// SPDX-License-Identifier: GPL-3.0-or-later
// Peak resident memory of velmora-cli, run as a child process on FFmpeg's moving test pattern:
//  - an animated GIF of 1280x720 frames, up to 300 of them, and of 4096x4096 frames, up to 20,
//    with a fixed palette (each frame reduced as it comes) and with "Best Quality" (every frame
//    kept until the finish, as many as its strip holds);
//  - one 7680x4320 picture to PNG.
// The GIF's peak must grow by no more than the frames it keeps (a BGR frame, 3 bytes a pixel, for
// each frame added), and the 8K picture must stay under 1.2 GB. Prints the figures; exits non-zero
// when a limit is missed.

#include "BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using velmora::bench::RunOrThrow;

constexpr double kMiB = 1024.0 * 1024.0;

// The largest resident size velmora-cli reached, in bytes; throws when it fails.
double PeakOfCli(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{VELMORA_CLI_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("velmora-cli could not be started");
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("velmora-cli failed");
    }
    return static_cast<double>(usage.ru_maxrss) * 1024.0; // kilobytes on Linux
}

// FFmpeg's moving test pattern, H.264, 25 frames per second.
fs::path MakeClip(const fs::path& folder, int width, int height, int frames)
{
    const fs::path clip = folder / ("pattern-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                                    std::to_string(frames) + ".mp4");
    RunOrThrow({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25", "-frames:v",
                std::to_string(frames), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                clip.string()});
    return clip;
}

struct GifSeries {
    const char* Quality;
    std::vector<int> Frames; // frame counts, smallest first
};

// The peaks of a GIF run over a growing number of frames, and whether they grow by no more than
// the frames kept.
bool MeasureGif(const fs::path& clip, const fs::path& out, int width, int height, const GifSeries& series)
{
    const double frameBytes = 3.0 * width * height;
    std::vector<double> peaks;
    for (const int frames : series.Frames) {
        fs::remove_all(out / "OutputPics");
        // A picture every frame, for `frames` frames from the start.
        const std::string end = std::to_string(frames * 40 / 1000) + "." + std::to_string(1000 + frames * 40 % 1000).substr(1);
        peaks.push_back(PeakOfCli({"-o", out.string(), "-f", "animated-gif", "--gif-quality", series.Quality, "-r", "25",
                                   "--end", end, "--quiet", clip.string()}));
        std::printf("gif %dx%d %-7s %4d frames: peak %8.1f MiB\n", width, height, series.Quality, frames,
                    peaks.back() / kMiB);
    }
    const double perFrame = (peaks.back() - peaks.front()) / (series.Frames.back() - series.Frames.front());
    const bool ok = perFrame <= 1.1 * frameBytes;
    std::printf("gif %dx%d %-7s growth: %.2f MiB a frame, %.2f bytes a pixel (a kept BGR frame: 3) %s\n", width,
                height, series.Quality, perFrame / kMiB, perFrame / (width * static_cast<double>(height)),
                ok ? "ok" : "TOO MUCH");
    return ok;
}

} // namespace

// Arguments, when given, name the groups to measure: hd, square, 8k (all of them by default).
int main(int argc, char** argv)
{
    const std::vector<std::string> groups(argv + 1, argv + argc);
    const auto wanted = [&](const char* group) {
        return groups.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
    };
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    try {
        const fs::path clips = fs::temp_directory_path() / "velmora-bench-memory";
        fs::create_directories(clips);
        const fs::path out = clips / "out";
        fs::create_directories(out);
        bool ok = true;

        if (wanted("hd")) {
            const fs::path hd = MakeClip(clips, 1280, 720, 300);
            ok = MeasureGif(hd, out, 1280, 720, {"web216", {75, 150, 300}}) && ok;
            // "Best Quality" holds 63000 rows of frames: 87 at 720 rows.
            ok = MeasureGif(hd, out, 1280, 720, {"best", {20, 50, 87}}) && ok;
        }
        if (wanted("square")) {
            const fs::path square = MakeClip(clips, 4096, 4096, 20);
            ok = MeasureGif(square, out, 4096, 4096, {"web216", {5, 10, 20}}) && ok;
            ok = MeasureGif(square, out, 4096, 4096, {"best", {5, 10, 15}}) && ok; // 15 at 4096 rows
        }
        if (!wanted("8k")) {
            fs::remove_all(clips);
            return ok ? 0 : 1;
        }
        const fs::path eightK = MakeClip(clips, 7680, 4320, 25);
        fs::remove_all(out / "OutputPics");
        const double png = PeakOfCli({"-o", out.string(), "-f", "png", "-r", "1", "--quiet", eightK.string()});
        const bool pngOk = png < 1.2e9;
        std::printf("png 7680x4320, one picture: peak %.1f MiB (%.2f GB; limit 1.2 GB) %s\n", png / kMiB, png / 1e9,
                    pngOk ? "ok" : "TOO MUCH");
        ok = ok && pngOk;

        fs::remove_all(clips);
        return ok ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_memory_peaks: %s\n", failure.what());
        return 1;
    }
}
