// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Readers for the WebP, AVIF, JPEG XL and animated files, each the format's own reference
// decoder or one independent of ours: dwebp, avifdec and djxl (their PNG output read by libpng),
// the ffmpeg program for APNG, and Pillow for animated WebP (Debian's ffmpeg cannot decode
// animated WebP).

#include "imaging/Picture.h"
#include "support/ChildProcess.h"
#include "support/ReadBack.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::testsupport {

// Many colours, no two neighbours alike: what a lossless mode must keep exactly.
inline imaging::Picture Varied(int width, int height, int seed = 0,
                               imaging::PixelLayout layout = imaging::PixelLayout::Bgr24)
{
    imaging::Picture picture(width, height, layout);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            p[2] = static_cast<std::uint8_t>(x * 37 + y * 91 + 5 + seed * 40);
            p[1] = static_cast<std::uint8_t>((x * 11) ^ (y * 53) ^ seed);
            p[0] = static_cast<std::uint8_t>(x * y * 7 + 13 + seed);
        }
    }
    return picture;
}

// The picture as top-down RGB bytes, to compare with what a decoder gives.
inline std::vector<std::uint8_t> RgbBytes(const imaging::Picture& picture)
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p = picture.Pixel(x, y);
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        }
    return rgb;
}

// Mean absolute difference of two equally long byte buffers; infinite when the lengths differ.
inline double MeanAbsoluteError(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return INFINITY;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return sum / static_cast<double>(a.size());
}

// A still file decoded by its format's reference decoder, chosen by the extension (webp, avif,
// jxl), into an 8-bit PNG that libpng reads.
inline PngFacts ReadWithReferenceDecoder(const std::filesystem::path& file)
{
    const std::string extension = file.extension().string();
    const std::filesystem::path png = file.parent_path() / (".decoded-" + file.filename().string() + ".png");
    std::vector<std::string> commandLine;
    if (extension == ".webp")
        commandLine = {"dwebp", "-quiet", file.string(), "-o", png.string()};
    else if (extension == ".avif")
        commandLine = {"avifdec", "-d", "8", file.string(), png.string()};
    else if (extension == ".jxl")
        commandLine = {"djxl", file.string(), png.string(), "--bits_per_sample=8"};
    else
        throw std::invalid_argument("no reference decoder for " + file.string());
    const ProcessResult decoder = RunProcess(commandLine);
    if (decoder.ExitCode != 0)
        throw std::runtime_error(commandLine[0] + " could not read " + file.string() + ": " + decoder.Err);
    PngFacts facts = ReadWithLibpng(png);
    std::filesystem::remove(png);
    return facts;
}

// An animation as a player shows it: the screen after every frame, and how long each stays.
struct PlayedAnimation {
    int Width = 0;
    int Height = 0;
    int Loop = -1; // plays: 0 for ever; -1 when the file says nothing
    std::vector<int> DelaysMilliseconds;
    std::vector<std::vector<std::uint8_t>> Frames; // top-down RGB
};

namespace detail {

inline const char* const kPillowAnimationScript = R"PY(
import sys
from PIL import Image
for name in sys.argv[1:]:
    im = Image.open(name)
    frames = getattr(im, "n_frames", 1)
    delays = []
    with open(name + ".rgb", "wb") as raw:
        for index in range(frames):
            im.seek(index)
            im.load()
            delays.append(str(int(round(im.info.get("duration", 0)))))
            raw.write(im.convert("RGB").tobytes())
    print(im.size[0], im.size[1], im.info.get("loop", -1), frames, " ".join(delays))
)PY";

inline std::vector<std::vector<std::uint8_t>> SplitFrames(const std::vector<std::uint8_t>& raw, int width, int height)
{
    const std::size_t frameBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3U;
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t at = 0; frameBytes > 0 && at + frameBytes <= raw.size(); at += frameBytes)
        frames.emplace_back(raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    return frames;
}

} // namespace detail

// Animations (animated WebP or APNG) played by Pillow, all in one child process.
inline std::vector<PlayedAnimation> PlayWithPillow(const std::vector<std::filesystem::path>& files)
{
    std::vector<std::string> commandLine{"/usr/bin/python3", "-c", detail::kPillowAnimationScript};
    for (const auto& file : files)
        commandLine.push_back(file.string());
    const ProcessResult python = RunProcess(commandLine);
    if (python.ExitCode != 0)
        throw std::runtime_error("Pillow could not play the animations: " + python.Err);
    std::istringstream lines(python.Out);
    std::vector<PlayedAnimation> played;
    for (const auto& file : files) {
        PlayedAnimation animation;
        int frames = 0;
        lines >> animation.Width >> animation.Height >> animation.Loop >> frames;
        for (int i = 0; i < frames; ++i) {
            int delay = 0;
            lines >> delay;
            animation.DelaysMilliseconds.push_back(delay);
        }
        const std::filesystem::path raw = file.string() + ".rgb";
        animation.Frames = detail::SplitFrames(ReadBytes(raw), animation.Width, animation.Height);
        std::filesystem::remove(raw);
        played.push_back(std::move(animation));
    }
    if (!lines)
        throw std::runtime_error("Pillow's account of the animations was cut short: " + python.Out);
    return played;
}

// An APNG played by the ffmpeg program: every frame as RGB and the duration of each.
inline PlayedAnimation PlayApngWithFfmpeg(const std::filesystem::path& file, int width, int height)
{
    const ProcessResult probe = RunProcess({"ffprobe", "-v", "error", "-f", "apng", "-i", file.string(), "-show_entries",
                                            "packet=duration_time", "-of", "csv=p=0"});
    if (probe.ExitCode != 0)
        throw std::runtime_error("ffprobe could not read " + file.string() + ": " + probe.Err);
    PlayedAnimation animation;
    animation.Width = width;
    animation.Height = height;
    std::istringstream durations(probe.Out);
    for (double seconds = 0; durations >> seconds;)
        animation.DelaysMilliseconds.push_back(static_cast<int>(std::lround(seconds * 1000)));
    const std::filesystem::path raw = file.string() + ".rgb";
    const ProcessResult decode = RunProcess({"ffmpeg", "-v", "error", "-y", "-f", "apng", "-i", file.string(), "-fps_mode",
                                             "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()});
    if (decode.ExitCode != 0)
        throw std::runtime_error("ffmpeg could not decode " + file.string() + ": " + decode.Err);
    animation.Frames = detail::SplitFrames(ReadBytes(raw), width, height);
    std::filesystem::remove(raw);
    return animation;
}

} // namespace velmora::testsupport
