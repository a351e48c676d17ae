// SPDX-License-Identifier: GPL-3.0-or-later
// The adaptive animated GIF ("Best Quality (slowest)" with dithering) on 5-second 640x360 clips
// of smooth moving gradients at 10 pictures per second: file size and mean SSIM against the source
// frames, next to FFmpeg's palettegen (stats_mode=full) + paletteuse with its default dithering,
// and next to gifski at quality 100 when its binary is there (bench/gif_gifski.sh installs it;
// VELMORA_GIFSKI names another one). SSIM is measured for all three the same way: FFmpeg's ssim
// filter, GIF against the lossless source, both as 4:4:4, averaged over the frames.
// Two clips: gradients whose colours sweep round the colour wheel once (the colours of a frame
// are not those of the clip as a whole, as in most real footage), which is judged, and the same
// gradients in fixed colours, shown for comparison: one palette then serves every frame, and
// palettegen's SSIM is so close to 1 that nobody can be 0.03 above it.
// Must: SSIM at least 0.03 above palettegen's at no larger size. Target: SSIM at or above
// gifski's at no larger size. The program exits non-zero when the must is missed.

#include "imaging/AnimatedGif.h"
#include "imaging/gif_readback.h"
#include "media/FfmpegDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velmora::testsupport::RunProcess;
using namespace velmora::imaging;

struct Fixture {
    fs::path folder;
    fs::path clip;
    std::vector<Picture> frames;
};

// The gradients of both clips; the judged one turns their hue by 72 degrees a second.
constexpr const char* kGradients = "gradients=s=640x360:r=10:d=5:n=4:c0=0x1f4e79:c1=0xf2a541:c2=0xc0392b:"
                                   "c3=0x8fd694:x0=0:y0=0:x1=639:y1=359:speed=0.02";
constexpr const char* kColourSweep = ",hue=h=t*72";

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void Require(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "gif_quality: %s failed\n", what.c_str());
        std::exit(2);
    }
}

void MakeClip(Fixture& fixture, const fs::path& folder, const std::string& source)
{
    fixture.folder = folder;
    fixture.frames.clear();
    fs::create_directories(fixture.folder);
    fixture.clip = fixture.folder / "gradients.mkv";
    // Lossless RGB, so the decoded frames are the source exactly.
    Require(RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "ffv1",
                        "-pix_fmt", "bgr0", fixture.clip.string()})
                .ExitCode == 0,
            "making the clip");
    velmora::media::FfmpegDecoder decoder;
    Require(decoder.LoadFile(fixture.clip.string()), "opening the clip");
    while (decoder.Decode()) {
        Picture picture;
        decoder.CopyToBitmap(picture, PixelLayout::Bgr24);
        fixture.frames.push_back(std::move(picture));
    }
    Require(fixture.frames.size() == 50, "decoding 50 frames");
}

std::vector<std::uint8_t> OurGif(const Fixture& fixture)
{
    PictureOptions options;
    options.FormatIndex = static_cast<int>(OutputFormat::AnimatedGif);
    options.Gif = GifQuality::BestQuality;
    options.GifDither = true;
    options.AniDelaySeconds = 0.1;
    AnimatedGif gif(GifQuality::BestQuality, true, 640, 360);
    for (const Picture& frame : fixture.frames) {
        gif.AddFrame(frame, options);
    }
    return gif.FinishToBytes(options, {});
}

// Mean over the frames of the ssim filter's "All" value.
double MeanSsim(const fs::path& gif, const fs::path& source)
{
    const auto result = RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-i", gif.string(), "-i", source.string(),
                                    "-lavfi", "[0:v]format=yuv444p[a];[1:v]format=yuv444p[b];[a][b]ssim=stats_file=-",
                                    "-f", "null", "-"});
    Require(result.ExitCode == 0, "measuring SSIM of " + gif.string());
    std::istringstream lines(result.Out);
    std::string line;
    double sum = 0;
    int count = 0;
    while (std::getline(lines, line)) {
        const auto at = line.find("All:");
        if (at != std::string::npos) {
            sum += std::stod(line.substr(at + 4));
            ++count;
        }
    }
    Require(count == 50, "SSIM over 50 frames of " + gif.string());
    return sum / count;
}

struct Figures {
    std::string name;
    std::uintmax_t bytes = 0;
    double ssim = 0;
};

Figures Measure(const std::string& name, const fs::path& gif, const Fixture& fixture)
{
    return {name, fs::file_size(gif), MeanSsim(gif, fixture.clip)};
}

std::optional<fs::path> GifskiBinary()
{
    if (const char* named = std::getenv("VELMORA_GIFSKI")) {
        return fs::path(named);
    }
    // Where bench/gif_gifski.sh installs it, seen from the repository's top folder (bench/run-all.sh
    // runs the programs from there).
    const fs::path installed = "build/bench-tools/gifski/node_modules/gifski/bin/debian/gifski";
    if (fs::exists(installed)) {
        return installed;
    }
    return std::nullopt;
}

void BM_AdaptiveAnimatedGif(benchmark::State& state)
{
    const Fixture& fixture = Shared();
    std::size_t size = 0;
    for (auto _ : state) {
        size = OurGif(fixture).size();
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["seconds_per_frame"] = benchmark::Counter(static_cast<double>(fixture.frames.size()),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_AdaptiveAnimatedGif)->Unit(benchmark::kMillisecond)->Iterations(1);

// Writes the three GIFs of one clip and prints their figures; with `judged` also the must and the
// target.
bool Compare(const char* title, const Fixture& fixture, bool judged)
{
    std::vector<Figures> rows;
    const fs::path ours = fixture.folder / "velmora.gif";
    {
        const std::vector<std::uint8_t> bytes = OurGif(fixture);
        std::ofstream(ours, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    rows.push_back(Measure("velmora", ours, fixture));

    const fs::path palettegen = fixture.folder / "palettegen.gif";
    Require(RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", fixture.clip.string(), "-lavfi",
                        "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse", palettegen.string()})
                .ExitCode == 0,
            "ffmpeg palettegen");
    rows.push_back(Measure("ffmpeg palettegen+paletteuse", palettegen, fixture));

    std::optional<Figures> gifski;
    if (const auto binary = GifskiBinary()) {
        const fs::path pngs = fixture.folder / "png";
        fs::create_directories(pngs);
        Require(RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", fixture.clip.string(),
                            (pngs / "%03d.png").string()})
                    .ExitCode == 0,
                "writing PNG frames");
        std::vector<std::string> arguments{binary->string(), "--quiet", "--quality", "100", "--fps", "10",
                                           "--output", (fixture.folder / "gifski.gif").string()};
        for (int n = 1; n <= 50; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%03d.png", n);
            arguments.push_back((pngs / name).string());
        }
        Require(RunProcess(arguments).ExitCode == 0, "gifski");
        gifski = Measure("gifski -Q 100", fixture.folder / "gifski.gif", fixture);
        rows.push_back(*gifski);
    } else {
        std::printf("gifski: not installed (run bench/gif_gifski.sh or set VELMORA_GIFSKI)\n");
    }

    std::printf("%s\n%-30s %12s %10s\n", title, "encoder", "bytes", "mean SSIM");
    for (const Figures& row : rows) {
        std::printf("%-30s %12ju %10.5f\n", row.name.c_str(), row.bytes, row.ssim);
    }
    const Figures& velmora = rows[0];
    const Figures& reference = rows[1];
    const bool must = velmora.ssim >= reference.ssim + 0.03 && velmora.bytes <= reference.bytes;
    const char* prefix = judged ? "RATIO" : "(not judged)";
    std::printf("%s gif_size_vs_palettegen %.3f (must <= 1), SSIM %+.4f (must >= +0.03): %s\n", prefix,
                static_cast<double>(velmora.bytes) / static_cast<double>(reference.bytes),
                velmora.ssim - reference.ssim, judged ? (must ? "met" : "MISSED") : "-");
    if (gifski) {
        const bool target = velmora.ssim >= gifski->ssim && velmora.bytes <= gifski->bytes;
        std::printf("%s gif_size_vs_gifski %.3f (target <= 1), SSIM %+.4f (target >= 0): %s\n", prefix,
                    static_cast<double>(velmora.bytes) / static_cast<double>(gifski->bytes),
                    velmora.ssim - gifski->ssim, judged ? (target ? "met" : "missed") : "-");
    }
    std::printf("\n");
    return must;
}

void RemoveUnlessKept(const fs::path& folder)
{
    if (std::getenv("VELMORA_GIF_BENCH_KEEP")) {
        std::printf("files kept in %s\n", folder.c_str());
    } else {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = fs::temp_directory_path() / ("velmora-gif-bench-" + std::to_string(::getpid()));

    Fixture fixed;
    MakeClip(fixed, root / "fixed-colours", kGradients);
    Compare("Gradients in fixed colours (for comparison)", fixed, false);

    Fixture& sweep = Shared();
    MakeClip(sweep, root / "colour-sweep", std::string(kGradients) + kColourSweep);
    const bool must = Compare("Gradients sweeping round the colour wheel (judged)", sweep, true);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    RemoveUnlessKept(root);
    return must ? 0 : 1;
}
