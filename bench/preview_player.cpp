// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"
// The preview's cost per frame and per seek, each as a ratio to a plain FFmpeg reference measured
// in the same run:
//   PreviewFrame: one preview frame after decoding (the decoder's picture copied into the frame
//     bitmap, fitted, scaled and drawn into the display-sized off-screen picture) against
//     libswscale's bilinear scaling of the same picture to the same fitted size.
//   PreviewSeek: MYSeek to 20 random targets in a 1080p H.264 clip with key frames 10 s apart,
//     against seeking and decoding the same stretch with the bare decoder; also the pictures
//     decoded per seek against the distance from the preceding key frame.
// The clip is made by the ffmpeg program, run as a child process with an argument list.

#include "imaging/Picture.h"
#include "media/FfmpegDecoder.h"
#include "video/Preview.h"
#include "video/PreviewFit.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>


namespace velmora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The Display area of the main window at its design client size 903 x 669: the window less the
// top bar (34) and the bottom bar (189).
constexpr DisplaySize kDesignDisplay{903, 669 - 34 - 189};
constexpr int kClipSeconds = 40;
using bench::kClipRate;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const std::string& ClipPath() { return bench::TestClip1080p(kClipSeconds); }

// A window that has no events: waiting is sleeping, drawing is keeping the picture.
class BenchHost final : public IPreviewHost {
public:
    void ProcessEvents() override {}
    void WaitForEvents(int maxMs) override { std::this_thread::sleep_for(std::chrono::milliseconds(maxMs)); }
    DisplaySize DisplayArea() const override { return kDesignDisplay; }
    void PresentDisplay(const imaging::Picture& picture) override { benchmark::DoNotOptimize(picture.Bytes().data()); }
};

// Counts the pictures a seek decodes.
class CountingDecoder final : public media::IVideoDecoder {
public:
    explicit CountingDecoder(media::IVideoDecoder& inner) : inner_(inner) {}
    long long Decoded = 0;

    bool LoadFile(const std::string& path) override { return inner_.LoadFile(path); }
    void Close() override { inner_.Close(); }
    std::int64_t FileDurationUs() const override { return inner_.FileDurationUs(); }
    media::VideoStreamInfo FirstVideoStreamInfo() const override { return inner_.FirstVideoStreamInfo(); }
    int VideoStreamCount() const override { return inner_.VideoStreamCount(); }
    bool Decode() override
    {
        const bool ok = inner_.Decode();
        Decoded += ok ? 1 : 0;
        return ok;
    }
    std::int64_t PTS() const override { return inner_.PTS(); }
    bool Seek(std::int64_t targetUs) override { return inner_.Seek(targetUs); }
    bool HasPicture() const override { return inner_.HasPicture(); }
    bool CopyToBitmap(imaging::Picture& target, imaging::PixelLayout layout) const override
    {
        return inner_.CopyToBitmap(target, layout);
    }
    std::string LastErrMsg() const override { return inner_.LastErrMsg(); }

private:
    media::IVideoDecoder& inner_;
};

void LoadState(media::IVideoDecoder& decoder, VideoState& state)
{
    if (!decoder.LoadFile(ClipPath())) {
        throw std::runtime_error("cannot open the benchmark clip: " + decoder.LastErrMsg());
    }
    state.DurationUs = decoder.FileDurationUs();
    state.FramesPerSecond = kClipRate;
    state.FrameCount = std::int64_t{kClipSeconds} * kClipRate;
    state.FrameDurationUs = state.DurationUs / state.FrameCount;
    state.EndPointUs = state.DurationUs;
}

struct SwsFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;

void BM_PreviewFrame(benchmark::State& bench)
{
    media::FfmpegDecoder decoder;
    VideoState state;
    LoadState(decoder, state);
    if (!decoder.Decode()) {
        bench.SkipWithError("no picture decoded");
        return;
    }
    BenchHost host;
    Preview preview(decoder, state, host);

    // The same picture, as the decoder gives it, for the reference.
    imaging::Picture source;
    decoder.CopyToBitmap(source, imaging::PixelLayout::Bgrx32);
    const imaging::PixelRect fitted = FitRect(source.Width(), source.Height(),
                                              imaging::PixelRect{0, 0, kDesignDisplay.Width, kDesignDisplay.Height});
    imaging::Picture referenceOut(fitted.Width(), fitted.Height(), imaging::PixelLayout::Bgrx32);
    const SwsPtr scaler(sws_getContext(source.Width(), source.Height(), AV_PIX_FMT_BGR0, fitted.Width(),
                                       fitted.Height(), AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) {
        bench.SkipWithError("libswscale refused the conversion");
        return;
    }
    const std::uint8_t* const sourcePlanes[1] = {source.Row(0)};
    const int sourceStrides[1] = {static_cast<int>(source.Stride())};
    std::uint8_t* const targetPlanes[1] = {referenceOut.Row(0)};
    const int targetStrides[1] = {static_cast<int>(referenceOut.Stride())};

    Clock::duration ours{};
    Clock::duration fitOnly{};
    Clock::duration reference{};
    for (auto _ : bench) {
        const auto t0 = Clock::now();
        preview.ShowCurrentFrame(); // copy, fit, draw
        const auto t1 = Clock::now();
        sws_scale(scaler.get(), sourcePlanes, sourceStrides, 0, source.Height(), targetPlanes, targetStrides);
        benchmark::DoNotOptimize(referenceOut.Row(0));
        const auto t2 = Clock::now();
        preview.FitDraw(); // the same without the copy out of the decoder
        const auto t3 = Clock::now();
        ours += t1 - t0;
        reference += t2 - t1;
        fitOnly += t3 - t2;
    }
    const double n = static_cast<double>(bench.iterations());
    bench.counters["preview_ms"] = Milliseconds(ours) / n;
    bench.counters["fit_draw_ms"] = Milliseconds(fitOnly) / n;
    bench.counters["swscale_ms"] = Milliseconds(reference) / n;
    bench.counters["ratio"] = Milliseconds(ours) / Milliseconds(reference);
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PreviewSeek(benchmark::State& bench)
{
    media::FfmpegDecoder previewDecoder;
    CountingDecoder counting(previewDecoder);
    VideoState state;
    LoadState(counting, state);
    BenchHost host;
    Preview preview(counting, state, host);

    media::FfmpegDecoder bare;
    if (!bare.LoadFile(ClipPath())) {
        bench.SkipWithError("cannot open the clip twice");
        return;
    }

    std::mt19937 random(20261215u);
    std::uniform_int_distribution<std::int64_t> pick(0, state.DurationUs - 1000000);
    std::vector<std::int64_t> targets(20);
    for (std::int64_t& t : targets) {
        t = pick(random);
    }

    Clock::duration ours{};
    Clock::duration reference{};
    long long worstExcess = 0;
    long long decodedTotal = 0;
    long long seeks = 0;
    for (auto _ : bench) {
        for (const std::int64_t target : targets) {
            counting.Decoded = 0;
            const auto t0 = Clock::now();
            preview.MYSeek(target);
            const auto t1 = Clock::now();

            // The bare decoder over the same stretch: seek, decode to the first picture at or
            // after the target. Its first picture is the key frame the stretch starts from.
            bare.Seek(target);
            std::int64_t keyUs = -1;
            while (bare.Decode()) {
                if (keyUs < 0) {
                    keyUs = bare.PTS();
                }
                if (bare.PTS() >= target) {
                    break;
                }
            }
            const auto t2 = Clock::now();
            ours += t1 - t0;
            reference += t2 - t1;

            // Pictures from the key frame up to and including the target's picture.
            const long long distance = (target - keyUs + state.FrameDurationUs - 1) / state.FrameDurationUs + 1;
            worstExcess = std::max(worstExcess, counting.Decoded - distance);
            decodedTotal += counting.Decoded;
            ++seeks;
            if (counting.PTS() < target) {
                bench.SkipWithError("the seek stopped before its target");
                return;
            }
        }
    }
    const double n = static_cast<double>(seeks);
    bench.counters["myseek_ms"] = Milliseconds(ours) / n;
    bench.counters["bare_ms"] = Milliseconds(reference) / n;
    bench.counters["ratio"] = Milliseconds(ours) / Milliseconds(reference);
    bench.counters["decoded_per_seek"] = static_cast<double>(decodedTotal) / n;
    bench.counters["worst_excess_frames"] = static_cast<double>(worstExcess);
}
BENCHMARK(BM_PreviewSeek)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
