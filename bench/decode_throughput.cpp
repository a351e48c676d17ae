// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"
// Decode-only throughput of FfmpegDecoder on a 1920x1080 H.264 clip, against the ffmpeg program
// decoding the same clip to its null output with the same number of threads. Both are timed from
// opening the file to the last picture; the figure that matters is the ratio of wall times
// (ours / ffmpeg's, target at most 1.05), printed at the end.

#include "media/FfmpegDecoder.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>


namespace {

constexpr int kClipSeconds = 6;

using velmora::bench::kClipRate;
using velmora::bench::SecondsToRun;
using velmora::bench::TestClip1080p;

const std::string& Clip() { return TestClip1080p(kClipSeconds); }

double DecodeWithVelmora(const std::string& clip, int threads, std::int64_t& frames)
{
    const auto start = std::chrono::steady_clock::now();
    velmora::media::FfmpegDecoder decoder(threads);
    if (!decoder.LoadFile(clip)) {
        throw std::runtime_error(decoder.LastErrMsg());
    }
    frames = 0;
    while (decoder.Decode()) {
        ++frames;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double DecodeWithFfmpegProgram(const std::string& clip, int threads)
{
    return SecondsToRun({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", std::to_string(threads),
                         "-i", clip, "-f", "null", "-"});
}

struct Totals {
    double Velmora = 0.0;
    double Ffmpeg = 0.0;
};

// Sums per thread count, for the ratio printed at the end.
std::map<int, Totals>& TotalsByThreads()
{
    static std::map<int, Totals> totals;
    return totals;
}

// Each iteration decodes the clip with both, in alternating order, so that a change in the
// machine's load during the run weighs on both sides alike. The iteration time is ours.
void DecodeAgainstFfmpeg(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const std::string& clip = Clip();
    Totals& totals = TotalsByThreads()[threads];
    std::int64_t frames = 0;
    bool ffmpegFirst = false;
    try {
        for (auto _ : state) {
            double ffmpegSeconds = 0.0;
            if (ffmpegFirst) {
                ffmpegSeconds = DecodeWithFfmpegProgram(clip, threads);
            }
            const double velmoraSeconds = DecodeWithVelmora(clip, threads, frames);
            if (!ffmpegFirst) {
                ffmpegSeconds = DecodeWithFfmpegProgram(clip, threads);
            }
            ffmpegFirst = !ffmpegFirst;
            state.SetIterationTime(velmoraSeconds);
            totals.Velmora += velmoraSeconds;
            totals.Ffmpeg += ffmpegSeconds;
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (frames != kClipSeconds * kClipRate) {
        state.SkipWithError("not every frame was decoded");
        return;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ratio"] = totals.Velmora / totals.Ffmpeg;
}

void ThreadCounts(benchmark::internal::Benchmark* benchmark)
{
    const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    benchmark->Arg(1);
    if (processors > 1) {
        benchmark->Arg(static_cast<int>(processors));
    }
    benchmark->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);
}

BENCHMARK(DecodeAgainstFfmpeg)->Apply(ThreadCounts);

} // namespace

int main(int argc, char** argv)
{
    if (!velmora::bench::RunBenchmarks(argc, argv, "decode_throughput", [] { Clip(); })) {
        return 1;
    }

    int result = 0;
    for (const auto& [threads, totals] : TotalsByThreads()) {
        if (totals.Ffmpeg <= 0.0) {
            continue;
        }
        const double ratio = totals.Velmora / totals.Ffmpeg;
        std::printf("RATIO decode_throughput 1080p H.264, %d thread(s): velmora %.3f s / ffmpeg %.3f s = %.3f "
                    "(target <= 1.05)%s\n",
                    threads, totals.Velmora, totals.Ffmpeg, ratio, ratio <= 1.05 ? "" : "  ABOVE TARGET");
        if (ratio > 1.05) {
            result = 2;
        }
    }
    return result;
}
