// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchRun.h"
#include "BenchSupport.h"
// What turning phone videos upright costs. A 1 picture-per-second run (JPEG quality 90) over a
// 1920x1080 H.264 clip with film grain and B-frames that is tagged to be shown turned a quarter
// (its pictures come out 1080x1920), against the same run over the same clip without the tag:
// both files hold the very same coded pictures, so the difference is the turn alone.
// Target: at most 1.05 times the untagged run, in processor time (all threads of the process):
// on a machine shared with other work the wall times swing by more than the turn costs, so they
// are printed beside it but not held to the target.
// For scale, also the copy of one decoded picture out of the decoder (CopyToBitmap), turned and not.
// The clips are made once with the ffmpeg program and kept in the temporary folder for later runs.

#include "imaging/PictureWriter.h"
#include "media/FfmpegDecoder.h"
#include "run/RunEngine.h"
#include "video/Preview.h"
#include "video/VideoLoader.h"
#include "video/VideoState.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velmora::bench::OutputFolder;
using velmora::bench::RunOrThrow;
using velmora::bench::SilentHost;

constexpr int kClipSeconds = 20;
constexpr double kTarget = 1.05;

struct Clips {
    std::string Plain;
    std::string Turned; // the same streams, tagged "rotate=90"
};

// Made under the temporary folder on first use; a clip that could not be made completely is
// never left under its name.
const Clips& GrainyClips()
{
    static const Clips clips = [] {
        const fs::path folder = fs::temp_directory_path() / "velmora-bench-cache";
        fs::create_directories(folder);
        const std::string name = "grain-1080p25-" + std::to_string(kClipSeconds) + "s-bframes";
        const fs::path plain = folder / (name + ".mp4");
        const fs::path turned = folder / (name + "-rotate90.mp4");
        const auto make = [](const fs::path& target, std::vector<std::string> arguments) {
            if (fs::exists(target)) {
                return;
            }
            const fs::path partial = fs::path(target).replace_extension(".partial.mp4");
            arguments.push_back(partial.string());
            try {
                RunOrThrow(arguments);
            } catch (...) {
                std::error_code ignored;
                fs::remove(partial, ignored);
                throw;
            }
            fs::rename(partial, target);
        };
        make(plain, {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc2=size=1920x1080:rate=25", "-t", std::to_string(kClipSeconds), "-vf",
                     "noise=alls=24:allf=t+u", "-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "50",
                     "-pix_fmt", "yuv420p"});
        make(turned, {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", plain.string(), "-c",
                      "copy", "-metadata:s:v:0", "rotate=90"});
        return Clips{plain.string(), turned.string()};
    }();
    return clips;
}

struct Cost {
    double WallSeconds = 0.0;
    double ProcessorSeconds = 0.0;
};

double ProcessorSecondsSoFar()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Cost RunOnePerSecond(const std::string& clip, const fs::path& output, int expectedWidth)
{
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = ProcessorSecondsSoFar();
    velmora::media::FfmpegDecoder decoder;
    velmora::VideoState state;
    if (!velmora::LoadVideo(decoder, clip, state).Ok()) {
        throw std::runtime_error("the clip could not be loaded: " + decoder.LastErrMsg());
    }
    if (state.VideoWidth != expectedWidth) {
        throw std::runtime_error(clip + " is " + std::to_string(state.VideoWidth) + " wide, not " +
                                 std::to_string(expectedWidth));
    }
    SilentHost host;
    velmora::run::DecoderFrameSource source(decoder, state, host);
    velmora::imaging::PictureWriter writer;
    velmora::run::RunEngine engine(source, state, writer, host);
    velmora::run::RunSettings settings;
    settings.OutputFolder = output.string() + "/";
    settings.VideoPath = clip;
    settings.Rate = velmora::run::PictureRate::Typed("1", 1.0);
    settings.Picture.FormatIndex = static_cast<int>(velmora::imaging::OutputFormat::Jpeg);
    settings.Picture.JpegQuality = 90;
    const velmora::run::RunReport report = engine.RUN_BUTTONClick(settings);
    if (report.Written != kClipSeconds) {
        throw std::runtime_error("the engine wrote " + std::to_string(report.Written) + " pictures");
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            ProcessorSecondsSoFar() - processorStart};
}

struct Totals {
    Cost Plain;
    Cost Turned;
};

Totals& RunTotals()
{
    static Totals totals;
    return totals;
}

// Each iteration runs both clips, in alternating order, so that a change in the machine's load
// weighs on both alike. The iteration time is the turned clip's.
void RunTurnedAgainstPlain(benchmark::State& state)
{
    const Clips& clips = GrainyClips();
    Totals& totals = RunTotals();
    try {
        OutputFolder plainOutput;
        OutputFolder turnedOutput;
        bool plainFirst = false;
        for (auto _ : state) {
            Cost plain;
            if (plainFirst) {
                plain = RunOnePerSecond(clips.Plain, plainOutput.Empty(), 1920);
            }
            const Cost turned = RunOnePerSecond(clips.Turned, turnedOutput.Empty(), 1080);
            if (!plainFirst) {
                plain = RunOnePerSecond(clips.Plain, plainOutput.Empty(), 1920);
            }
            plainFirst = !plainFirst;
            state.SetIterationTime(turned.WallSeconds);
            totals.Plain.WallSeconds += plain.WallSeconds;
            totals.Plain.ProcessorSeconds += plain.ProcessorSeconds;
            totals.Turned.WallSeconds += turned.WallSeconds;
            totals.Turned.ProcessorSeconds += turned.ProcessorSeconds;
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["processor_ratio"] = totals.Turned.ProcessorSeconds / totals.Plain.ProcessorSeconds;
    state.counters["wall_ratio"] = totals.Turned.WallSeconds / totals.Plain.WallSeconds;
}
BENCHMARK(RunTurnedAgainstPlain)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// One decoded picture copied out again and again: 0 the plain clip, 1 the turned one; 24-bit
// (the run's layout) and 32-bit (the preview's).
void CopyOnePicture(benchmark::State& state)
{
    const bool turned = state.range(0) != 0;
    const auto layout = state.range(1) == 24 ? velmora::imaging::PixelLayout::Bgr24
                                             : velmora::imaging::PixelLayout::Bgrx32;
    state.SetLabel(std::string(turned ? "turned" : "plain") + (state.range(1) == 24 ? ", 24-bit" : ", 32-bit"));
    velmora::media::FfmpegDecoder decoder;
    const Clips& clips = GrainyClips();
    if (!decoder.LoadFile(turned ? clips.Turned : clips.Plain) || !decoder.Decode()) {
        state.SkipWithError("the clip could not be decoded");
        return;
    }
    velmora::imaging::Picture picture;
    for (auto _ : state) {
        if (!decoder.CopyToBitmap(picture, layout)) {
            state.SkipWithError("no picture");
            return;
        }
        benchmark::DoNotOptimize(picture.Bytes().data());
    }
}
BENCHMARK(CopyOnePicture)->ArgsProduct({{0, 1}, {24, 32}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!velmora::bench::RunBenchmarks(argc, argv, "rotation", [] { GrainyClips(); })) {
        return 1;
    }
    const Totals& totals = RunTotals();
    if (totals.Plain.ProcessorSeconds <= 0.0) {
        return 0; // the run benchmark was filtered out
    }
    const double ratio = totals.Turned.ProcessorSeconds / totals.Plain.ProcessorSeconds;
    std::printf("RATIO rotation 1 picture per second over %d s of 1080p, processor time: turned %.3f s / plain "
                "%.3f s = %.3f (target <= %.2f)%s\n",
                kClipSeconds, totals.Turned.ProcessorSeconds, totals.Plain.ProcessorSeconds, ratio, kTarget,
                ratio <= kTarget ? "" : "  ABOVE TARGET");
    std::printf("rotation wall time (not held to the target): turned %.3f s / plain %.3f s = %.3f\n",
                totals.Turned.WallSeconds, totals.Plain.WallSeconds,
                totals.Turned.WallSeconds / totals.Plain.WallSeconds);
    return ratio <= kTarget ? 0 : 2;
}
