// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchRun.h"
#include "BenchSupport.h"
// The conversion run on a 60-second 1920x1080 H.264 clip (a key frame every 10 s), through the
// run engine with a host that does not pump events, against the ffmpeg program writing the same
// number of JPEG pictures in the same run:
//   1 picture per second, JPEG quality 90   vs  ffmpeg -i CLIP -vf fps=1 -q:v 3      target <= 1.0
//   0.1 picture per second                  vs  ffmpeg -i CLIP -vf fps=0.1 -q:v 3    target <= 0.5
//   every frame of the first 10 s           vs  ffmpeg -i CLIP -t 10 -q:v 3          target <= 1.1
// The clip is made once with the ffmpeg program and kept in the temporary folder for later runs.
// Wall times from the start of the run to the last file; the ratios are printed at the end.

#include "imaging/PictureWriter.h"
#include "media/FfmpegDecoder.h"
#include "run/RunEngine.h"
#include "video/Preview.h"
#include "video/PreviewHost.h"
#include "video/VideoLoader.h"
#include "video/VideoState.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;

constexpr int kClipSeconds = 60;

using velmora::bench::SecondsToRun;

const std::string& ClipPath() { return velmora::bench::TestClip1080p(kClipSeconds); }

using velmora::bench::OutputFolder;
using velmora::bench::SilentHost;

struct Case {
    const char* Name;
    double Rate;           // pictures per second
    double EndSeconds;     // the window is 0 .. EndSeconds
    int Pictures;          // pictures both sides write
    double Target;         // highest acceptable ratio of wall times
    std::vector<std::string> FfmpegFilter; // the ffmpeg options that choose the pictures
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases{
        {"1 picture per second over 60 s", 1.0, 60.0, 60, 1.0, {"-vf", "fps=1"}},
        {"0.1 picture per second over 60 s", 0.1, 60.0, 6, 0.5, {"-vf", "fps=0.1"}},
        {"every frame of 10 s", 25.0, 10.0, 250, 1.1, {"-t", "10"}},
    };
    return cases;
}

double RunWithEngine(const Case& c, const fs::path& output)
{
    const auto start = std::chrono::steady_clock::now();
    velmora::media::FfmpegDecoder decoder;
    velmora::VideoState state;
    if (!velmora::LoadVideo(decoder, ClipPath(), state).Ok()) {
        throw std::runtime_error("the clip could not be loaded: " + decoder.LastErrMsg());
    }
    state.EndPointUs = static_cast<std::int64_t>(c.EndSeconds * 1e6);
    SilentHost host;
    velmora::run::DecoderFrameSource source(decoder, state, host);
    velmora::imaging::PictureWriter writer;
    velmora::run::RunEngine engine(source, state, writer, host);
    velmora::run::RunSettings settings;
    settings.OutputFolder = output.string() + "/";
    settings.VideoPath = ClipPath();
    settings.Rate = velmora::run::PictureRate(c.Rate);
    settings.Picture.FormatIndex = static_cast<int>(velmora::imaging::OutputFormat::Jpeg);
    settings.Picture.JpegQuality = 90;
    const velmora::run::RunReport report = engine.RUN_BUTTONClick(settings);
    if (report.Written != c.Pictures) {
        throw std::runtime_error("the engine wrote " + std::to_string(report.Written) + " pictures");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunWithFfmpeg(const Case& c, const fs::path& output)
{
    std::vector<std::string> arguments{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", ClipPath()};
    arguments.insert(arguments.end(), c.FfmpegFilter.begin(), c.FfmpegFilter.end());
    for (const char* option : {"-q:v", "3", "-frames:v"}) {
        arguments.emplace_back(option);
    }
    arguments.push_back(std::to_string(c.Pictures));
    arguments.push_back((output / "picture%04d.jpg").string());
    return SecondsToRun(arguments);
}

struct Totals {
    double Engine = 0.0;
    double Ffmpeg = 0.0;
};

std::map<int, Totals>& TotalsByCase()
{
    static std::map<int, Totals> totals;
    return totals;
}

// Each iteration runs both sides, in alternating order, so that a change in the machine's load
// weighs on both alike. The iteration time is the engine's.
void RunAgainstFfmpeg(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const Case& c = Cases().at(static_cast<std::size_t>(index));
    state.SetLabel(c.Name);
    Totals& totals = TotalsByCase()[index];
    try {
        OutputFolder engineOutput;
        OutputFolder ffmpegOutput;
        bool ffmpegFirst = false;
        for (auto _ : state) {
            double ffmpegSeconds = 0.0;
            if (ffmpegFirst) {
                ffmpegSeconds = RunWithFfmpeg(c, ffmpegOutput.Empty());
            }
            const double engineSeconds = RunWithEngine(c, engineOutput.Empty());
            if (!ffmpegFirst) {
                ffmpegSeconds = RunWithFfmpeg(c, ffmpegOutput.Empty());
            }
            ffmpegFirst = !ffmpegFirst;
            if (ffmpegOutput.FilesUnder() != static_cast<std::size_t>(c.Pictures)) {
                throw std::runtime_error("ffmpeg wrote " + std::to_string(ffmpegOutput.FilesUnder()) + " pictures");
            }
            state.SetIterationTime(engineSeconds);
            totals.Engine += engineSeconds;
            totals.Ffmpeg += ffmpegSeconds;
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["ratio"] = totals.Engine / totals.Ffmpeg;
}

BENCHMARK(RunAgainstFfmpeg)->DenseRange(0, 2)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!velmora::bench::RunBenchmarks(argc, argv, "run_engine", [] { ClipPath(); })) {
        return 1;
    }

    int result = 0;
    for (const auto& [index, totals] : TotalsByCase()) {
        if (totals.Ffmpeg <= 0.0) {
            continue;
        }
        const Case& c = Cases().at(static_cast<std::size_t>(index));
        const double ratio = totals.Engine / totals.Ffmpeg;
        std::printf("RATIO run_engine %s: engine %.3f s / ffmpeg %.3f s = %.3f (target <= %.1f)%s\n", c.Name,
                    totals.Engine, totals.Ffmpeg, ratio, c.Target, ratio <= c.Target ? "" : "  ABOVE TARGET");
        if (ratio > c.Target) {
            result = 2;
        }
    }
    return result;
}
