// SPDX-License-Identifier: GPL-3.0-or-later
// Each colour effect on a 1920 x 1080 picture, as a 32-bit frame and as a 24-bit working picture,
// next to one libswscale BGRA -> BGR24 conversion of the same picture as the yardstick.
#include "frames/PictureEffect.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using velmora::PictureEffect;
using velmora::imaging::Picture;
using velmora::imaging::PixelLayout;

constexpr int Width = 1920;
constexpr int Height = 1080;

// A smooth colour scene with some fine detail, so that no effect meets only one value.
Picture Scene(PixelLayout layout)
{
    // The noise starts from a fixed seed, so two calls with the same layout give identical pixels
    // and timings stay comparable between runs.
    Picture picture(Width, Height, layout);
    std::uint32_t noise = 12345;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* pixel = picture.Pixel(x, y);
            // Both gradients end at 254, since 1919 * 255 / 1920 and 1079 * 255 / 1080 round down.
            // The third channel takes the top four noise bits, a value from 0 to 15, so noise
            // disturbs just its low four bits.
            pixel[0] = static_cast<std::uint8_t>(x * 255 / Width);
            pixel[1] = static_cast<std::uint8_t>(y * 255 / Height);
            pixel[2] = static_cast<std::uint8_t>(((x + y) & 255) ^ (noise >> 28));
            if (layout == PixelLayout::Bgrx32) {
                pixel[3] = 255;
            }
        }
    }
    return picture;
}

void BM_Effect(benchmark::State& state)
{
    // The two arguments come from EffectArguments in this order: the effect's number, then the
    // bits per pixel.
    const auto effect = static_cast<PictureEffect>(state.range(0));
    const auto layout = state.range(1) == 32 ? PixelLayout::Bgrx32 : PixelLayout::Bgr24;
    const Picture source = Scene(layout);
    Picture picture = source;
    for (auto _ : state) {
        // Every run starts from the scene, as every picture of a run starts from a decoded frame.
        state.PauseTiming();
        picture = source;
        state.ResumeTiming();
        velmora::ApplyPictureEffect(effect, picture);
        // The result is never read, so these two calls keep the compiler from dropping the
        // effect's writes.
        benchmark::DoNotOptimize(picture.Bytes().data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(velmora::EffectCaption(effect)) + (layout == PixelLayout::Bgrx32 ? " Frame" : " Picture"));
    // The same picture counts for more bytes in 32-bit form than in 24-bit form, so compare the
    // two layouts by time, not by bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.Bytes().size()));
}

// Lets unique_ptr release the context through libswscale's own function, also on the early return.
struct SwsContextFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

void BM_SwscaleBgraToBgr24(benchmark::State& state)
{
    const Picture source = Scene(PixelLayout::Bgrx32);
    Picture target(Width, Height, PixelLayout::Bgr24);
    // Source and target have the same size, so the yardstick measures pixel conversion without any
    // scaling.
    std::unique_ptr<SwsContext, SwsContextFree> context(sws_getContext(
        Width, Height, AV_PIX_FMT_BGRA, Width, Height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr));
    if (!context) {
        state.SkipWithError("swscale cannot convert BGRA to BGR24");
        return;
    }
    const std::uint8_t* sourcePlanes[] = {source.Bytes().data()};
    const int sourceStrides[] = {static_cast<int>(source.Stride())};
    std::uint8_t* targetPlanes[] = {target.Bytes().data()};
    const int targetStrides[] = {static_cast<int>(target.Stride())};
    for (auto _ : state) {
        sws_scale(context.get(), sourcePlanes, sourceStrides, 0, Height, targetPlanes, targetStrides);
        benchmark::DoNotOptimize(target.Bytes().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.Bytes().size()));
}

void EffectArguments(benchmark::internal::Benchmark* benchmark)
{
    // Counting starts at 1, so effect 0 is not measured. The pair must keep the order in which
    // BM_Effect reads it.
    for (int effect = 1; effect < velmora::PictureEffectCount; ++effect) {
        for (int bits : {32, 24}) {
            benchmark->Args({effect, bits});
        }
    }
}

} // namespace

// Registered first, so the yardstick is printed above the effects.
BENCHMARK(BM_SwscaleBgraToBgr24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Effect)->Apply(EffectArguments)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
