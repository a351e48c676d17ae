// SPDX-License-Identifier: GPL-3.0-or-later
// Time and size of lossless 1080p pictures: PNG row filters and deflate settings, and TIFF with ZIP.
// The pictures are decoded frames of H.264 clips: FFmpeg's moving test pattern with film-like
// noise (as bench/cli_vs_ffmpeg.sh makes it, and a noisier one) and clean, and a pan over one of
// Debian's wallpaper photographs when it is installed. For every combination of a row filter
// (Paeth or Up on every row, or a filter chosen per row by the smallest sum of absolute
// differences) and a compressor (libdeflate at levels 1..12, zlib at levels 6 and 9 with its
// default and filtered strategies) it prints the milliseconds per picture (filtering included)
// and the total size; then TIFF strips of 64 rows, plain and through the horizontal predictor, at
// libdeflate's levels 4..7 beside zlib's level 6 on one plain strip (FFmpeg's TIFF); then the time
// and size of the PNG and ZIP TIFF encoders themselves. Run it on one core (taskset -c 0) and on two
// (taskset -c 0-1): everything here is single-threaded, the second figure shows the noise of a
// shared machine. Prints figures only; it has no target.
#include "BenchSupport.h"
#include "imaging/PictureEncoders.h"
#include "imaging/SaveParameters.h"
#include "imaging/WorkingPicture.h"
#include "media/FfmpegDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libdeflate.h>
#include <zlib.h>
}

namespace {

using velmora::bench::RunOrThrow;
using velmora::imaging::Picture;
using velmora::imaging::PixelLayout;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kFramesPerClip = 3;

double MillisecondsOf(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Decoded frames, spread over the clip, of a 1080p H.264 clip that ffmpeg makes from `input`
// (its arguments up to the encoder's) with `encoder`'s options.
std::vector<Picture> DecodedFrames(const fs::path& folder, const std::string& name, const std::vector<std::string>& input,
                                   const std::vector<std::string>& encoder)
{
    const fs::path clip = folder / (name + ".mp4");
    std::vector<std::string> arguments = {"ffmpeg", "-v", "error"};
    arguments.insert(arguments.end(), input.begin(), input.end());
    arguments.insert(arguments.end(), {"-frames:v", "25", "-c:v", "libx264"});
    arguments.insert(arguments.end(), encoder.begin(), encoder.end());
    arguments.insert(arguments.end(), {"-pix_fmt", "yuv420p", "-y", clip.string()});
    RunOrThrow(arguments);
    velmora::media::FfmpegDecoder decoder;
    if (!decoder.LoadFile(clip.string()))
        throw std::runtime_error("cannot open the benchmark clip");
    std::vector<Picture> frames;
    for (int n = 0; n < 25 && static_cast<int>(frames.size()) < kFramesPerClip; ++n) {
        if (!decoder.Decode())
            throw std::runtime_error("cannot decode the benchmark clip");
        if (n % 8 != 4)
            continue;
        Picture copy;
        decoder.CopyToBitmap(copy, PixelLayout::Bgrx32);
        frames.push_back(velmora::imaging::TakePicture(copy));
    }
    return frames;
}

Bytes RgbRows(const Picture& picture)
{
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width()) * 3U;
    Bytes rgb(rowBytes * static_cast<std::size_t>(picture.Height()));
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.Row(y);
        std::uint8_t* out = &rgb[static_cast<std::size_t>(y) * rowBytes];
        for (int x = 0; x < picture.Width(); ++x, p += picture.BytesPerPixel(), out += 3) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    }
    return rgb;
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// One row through PNG filter `type` (0..4) into `out` (without the type byte).
void FilterRow(int type, const std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::uint8_t* out)
{
    for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= 3 ? row[i - 3] : 0;
        const int b = above[i];
        const int c = i >= 3 ? above[i - 3] : 0;
        int predicted = 0;
        switch (type) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        default: break;
        }
        out[i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

std::size_t SumOfAbsoluteDifferences(const std::uint8_t* bytes, std::size_t n)
{
    std::size_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += static_cast<std::size_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(bytes[i]))));
    return sum;
}

// The filtered PNG data: every row with filter `fixedType` (0..4), or with -1 every row with the
// filter of the smallest sum.
Bytes Filtered(const Bytes& rgb, int width, int height, int fixedType)
{
    const bool adaptive = fixedType < 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3U;
    Bytes filtered((rowBytes + 1U) * static_cast<std::size_t>(height));
    const Bytes zeros(rowBytes, 0);
    Bytes candidate(rowBytes);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = &rgb[static_cast<std::size_t>(y) * rowBytes];
        const std::uint8_t* above = y > 0 ? row - rowBytes : zeros.data();
        std::uint8_t* out = &filtered[static_cast<std::size_t>(y) * (rowBytes + 1U)];
        if (!adaptive) {
            out[0] = static_cast<std::uint8_t>(fixedType);
            FilterRow(fixedType, row, above, rowBytes, out + 1);
            continue;
        }
        std::size_t best = SIZE_MAX;
        for (int type = 0; type <= 4; ++type) {
            FilterRow(type, row, above, rowBytes, candidate.data());
            const std::size_t sum = SumOfAbsoluteDifferences(candidate.data(), rowBytes);
            if (sum < best) {
                best = sum;
                out[0] = static_cast<std::uint8_t>(type);
                std::copy(candidate.begin(), candidate.end(), out + 1);
            }
        }
    }
    return filtered;
}

struct Compressor {
    std::string name;
    std::function<std::size_t(const Bytes&)> compressedSize;
};

std::size_t LibdeflateSize(const Bytes& data, int level)
{
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    if (c == nullptr)
        throw std::runtime_error("no libdeflate compressor");
    Bytes out(libdeflate_zlib_compress_bound(c, data.size()));
    const std::size_t size = libdeflate_zlib_compress(c, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    return size;
}

std::size_t ZlibSize(const Bytes& data, int level, int strategy)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, 15, 9, strategy) != Z_OK)
        throw std::runtime_error("no zlib stream");
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib did not finish");
    return size;
}

std::vector<Compressor> Compressors()
{
    std::vector<Compressor> all;
    for (int level = 1; level <= 12; ++level)
        all.push_back({"libdeflate " + std::to_string(level), [level](const Bytes& d) { return LibdeflateSize(d, level); }});
    for (int level : {6, 9}) {
        all.push_back({"zlib " + std::to_string(level), [level](const Bytes& d) { return ZlibSize(d, level, Z_DEFAULT_STRATEGY); }});
        all.push_back({"zlib " + std::to_string(level) + " filtered", [level](const Bytes& d) { return ZlibSize(d, level, Z_FILTERED); }});
    }
    return all;
}

struct Totals {
    double milliseconds = 0;
    std::size_t bytes = 0;
};

void PrintLine(const std::string& clip, const std::string& what, const Totals& totals, std::size_t pictures)
{
    std::printf("%-6s %-34s %9.1f ms/picture %12zu bytes\n", clip.c_str(), what.c_str(), totals.milliseconds / static_cast<double>(pictures),
                totals.bytes);
}

void SweepFiltersAndCompressors(const std::string& clip, const std::vector<Picture>& frames)
{
    std::vector<Bytes> rgb;
    for (const Picture& frame : frames)
        rgb.push_back(RgbRows(frame));
    for (const auto& [type, label] : {std::pair{4, "Paeth rows, "}, std::pair{2, "Up rows, "}, std::pair{-1, "min-SAD rows, "}}) {
        std::vector<Bytes> filtered;
        double filterMs = 0;
        for (std::size_t i = 0; i < frames.size(); ++i)
            filterMs += MillisecondsOf([&, type = type] { filtered.push_back(Filtered(rgb[i], frames[i].Width(), frames[i].Height(), type)); });
        for (const Compressor& compressor : Compressors()) {
            Totals totals{filterMs, 0};
            for (const Bytes& data : filtered)
                totals.milliseconds += MillisecondsOf([&] { totals.bytes += compressor.compressedSize(data); });
            PrintLine(clip, label + compressor.name, totals, frames.size());
        }
    }
}

// TIFF strips of 64 rows, plain and through the horizontal predictor, at libdeflate's levels 4..7,
// and FFmpeg's TIFF: the whole picture as one plain strip through zlib's level 6.
void SweepTiffStrips(const std::string& clip, const std::vector<Picture>& frames)
{
    constexpr int kRowsPerStrip = 64;
    for (bool differenced : {false, true}) {
        std::vector<Bytes> samples;
        for (const Picture& frame : frames) {
            Bytes rgb = RgbRows(frame);
            const std::size_t rowBytes = static_cast<std::size_t>(frame.Width()) * 3U;
            if (differenced)
                for (std::size_t at = 0; at < rgb.size(); at += rowBytes)
                    for (std::size_t i = rowBytes - 1; i >= 3; --i)
                        rgb[at + i] = static_cast<std::uint8_t>(rgb[at + i] - rgb[at + i - 3]);
            samples.push_back(std::move(rgb));
        }
        for (int level = 4; level <= 7; ++level) {
            Totals totals;
            for (std::size_t f = 0; f < frames.size(); ++f) {
                const std::size_t stripBytes = static_cast<std::size_t>(frames[f].Width()) * 3U * kRowsPerStrip;
                totals.milliseconds += MillisecondsOf([&] {
                    for (std::size_t at = 0; at < samples[f].size(); at += stripBytes) {
                        const Bytes strip(samples[f].begin() + static_cast<long>(at),
                                          samples[f].begin() + static_cast<long>(std::min(at + stripBytes, samples[f].size())));
                        totals.bytes += LibdeflateSize(strip, level);
                    }
                });
            }
            PrintLine(clip, std::string(differenced ? "TIFF differenced, " : "TIFF plain, ") + "libdeflate " + std::to_string(level),
                      totals, frames.size());
        }
        if (!differenced) {
            Totals totals;
            for (const Bytes& rgb : samples)
                totals.milliseconds += MillisecondsOf([&] { totals.bytes += ZlibSize(rgb, 6, Z_DEFAULT_STRATEGY); });
            PrintLine(clip, "TIFF plain, one strip, zlib 6", totals, frames.size());
        }
    }
}

// The encoders as the program uses them, fastest of `runs` for every picture.
void TimeEncoders(const std::string& clip, const std::vector<Picture>& frames, int runs)
{
    velmora::imaging::SaveParameters png;
    png.PngCompression = 9;
    velmora::imaging::SaveParameters tiff;
    tiff.TiffCompress = velmora::imaging::TiffCompression::Zip;
    tiff.SamplesPerPixel = 3;
    tiff.BitsPerSample = 8;
    const velmora::imaging::PngEncoder pngEncoder;
    const velmora::imaging::TiffEncoder tiffEncoder;
    const std::pair<const char*, const velmora::imaging::PictureEncoder*> encoders[] = {{"PNG encoder", &pngEncoder},
                                                                                         {"TIFF ZIP encoder", &tiffEncoder}};
    for (const auto& [name, encoder] : encoders) {
        const velmora::imaging::SaveParameters& parameters = encoder == &pngEncoder ? png : tiff;
        Totals totals;
        for (const Picture& frame : frames) {
            double fastest = 1e300;
            std::size_t size = 0;
            for (int run = 0; run < runs; ++run)
                fastest = std::min(fastest, MillisecondsOf([&] { size = encoder->Encode(frame, parameters).size(); }));
            totals.milliseconds += fastest;
            totals.bytes += size;
        }
        PrintLine(clip, name, totals, frames.size());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // "--encoders" times only the two encoders (for before and after a change, alternating).
    const bool encodersOnly = argc > 1 && std::string(argv[1]) == "--encoders";
    try {
        const fs::path folder = fs::temp_directory_path() / ("velmora-bench-png-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const std::vector<std::string> pattern = {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25"};
        const std::vector<std::string> veryfast = {"-preset", "veryfast"};
        const auto with = [](std::vector<std::string> arguments, const std::string& filters) {
            arguments.back() += filters;
            return arguments;
        };
        struct Clip {
            std::string name;
            std::vector<std::string> input, encoder;
        };
        std::vector<Clip> clips = {
            {"grain", with(pattern, ",noise=alls=10:allf=t+u"), {"-preset", "medium", "-crf", "23"}},
            {"noisy", with(pattern, ",noise=alls=10:allf=t+u"), veryfast},
            {"clean", pattern, veryfast}};
        const fs::path photograph = "/usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg";
        if (fs::exists(photograph))
            clips.push_back({"photo",
                             {"-loop", "1", "-i", photograph.string(), "-vf",
                              "scale=2880:-2,crop=1920:1080:x='t*200':y=100,noise=alls=4:allf=t", "-r", "25"},
                             {"-preset", "medium", "-crf", "23"}});
        for (const Clip& clip : clips) {
            const std::vector<Picture> frames = DecodedFrames(folder, clip.name, clip.input, clip.encoder);
            if (!encodersOnly) {
                SweepFiltersAndCompressors(clip.name, frames);
                SweepTiffStrips(clip.name, frames);
            }
            TimeEncoders(clip.name, frames, 3);
        }
        fs::remove_all(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
