// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FfmpegProgram.h"

#include "support/ChildProcess.h"

#include <QByteArray>

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace velmora::testsupport {

namespace {

// Runs ffmpeg with the given arguments and returns its standard output as bytes. The log is
// limited to errors, so the exception carries just what went wrong.
QByteArray RunFfmpeg(const std::vector<std::string>& arguments)
{
    std::vector<std::string> commandLine{"ffmpeg", "-nostdin", "-v", "error"};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    const ProcessResult ffmpeg = RunProcess(commandLine);
    if (ffmpeg.ExitCode != 0) {
        throw std::runtime_error("the ffmpeg program failed: " + ffmpeg.Err);
    }
    return QByteArray::fromStdString(ffmpeg.Out);
}

// Reads the header of one binary PPM picture ("P6", width, height, 255, one white space) at
// `offset` and moves past it; comments do not occur in what ffmpeg writes.
int ReadHeaderNumber(const QByteArray& bytes, qsizetype& offset)
{
    while (offset < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[offset])) != 0) {
        ++offset;
    }
    int value = 0;
    bool any = false;
    while (offset < bytes.size() && bytes[offset] >= '0' && bytes[offset] <= '9') {
        value = value * 10 + (bytes[offset] - '0');
        any = true;
        ++offset;
    }
    // Tells a number 0 from no number at all, as at the end of the bytes.
    if (!any) {
        throw std::runtime_error("the ffmpeg program wrote an unreadable picture");
    }
    return value;
}

} // namespace

void CopyWithRotateTag(const std::filesystem::path& from, const std::filesystem::path& to, int degrees)
{
    // The packets are copied without decoding, so only the tag differs; -y overwrites an existing
    // `to`.
    RunFfmpeg({"-y", "-i", from.string(), "-c", "copy", "-metadata:s:v:0", "rotate=" + std::to_string(degrees), to.string()});
}

void CopyAsPaletteVideo(const std::filesystem::path& from, const std::filesystem::path& to)
{
    RunFfmpeg({"-y", "-i", from.string(), "-an", "-c:v", "png", "-pix_fmt", "pal8", to.string()});
}

void CopyWithTimesLeapingAhead(const std::filesystem::path& from, const std::filesystem::path& to, int frame,
                               int seconds)
{
    // The condition is 0 before packet `frame`, counted from 0, and 1 from it on. Dividing by TB
    // turns seconds into ticks: 3600 seconds at a time base of 1/12800 add 46080000. The comma is
    // escaped because a bare one would start another bitstream filter.
    const std::string leap = "setts=ts=TS+gte(N\\," + std::to_string(frame) + ")*" + std::to_string(seconds) + "/TB";
    RunFfmpeg({"-y", "-i", from.string(), "-c", "copy", "-bsf:v", leap, to.string()});
}

std::vector<imaging::Picture> PicturesShownByFfmpeg(const std::filesystem::path& clip, int count)
{
    // The pictures arrive back to back in one stream, with nothing between them, so each header
    // has to tell where the next picture begins.
    const QByteArray bytes =
        RunFfmpeg({"-i", clip.string(), "-frames:v", std::to_string(count), "-f", "image2pipe", "-c:v", "ppm", "-pix_fmt",
                   "rgb24", "-"});
    std::vector<imaging::Picture> pictures;
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        // Near the end mid returns fewer bytes, so a stray remainder fails this comparison instead
        // of being read past.
        if (bytes.mid(offset, 2) != "P6") {
            throw std::runtime_error("the ffmpeg program wrote no PPM picture");
        }
        offset += 2;
        const int width = ReadHeaderNumber(bytes, offset);
        const int height = ReadHeaderNumber(bytes, offset);
        // A highest value of 255 means one byte a sample, which the size below relies on.
        if (ReadHeaderNumber(bytes, offset) != 255 || width <= 0 || height <= 0) {
            throw std::runtime_error("the ffmpeg program wrote an unexpected PPM picture");
        }
        // Exactly one byte is skipped: the samples are binary, and a first sample may itself have
        // the value of a white space.
        ++offset; // the one white space before the samples
        const qsizetype sampleBytes = static_cast<qsizetype>(width) * height * 3;
        if (bytes.size() - offset < sampleBytes) {
            throw std::runtime_error("the ffmpeg program wrote a cut picture");
        }
        imaging::Picture picture(width, height, imaging::PixelLayout::Bgr24);
        const auto* rgb = reinterpret_cast<const std::uint8_t*>(bytes.constData() + offset);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* from = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
                std::uint8_t* to = picture.Pixel(x, y);
                // PPM stores red first and the picture blue first, so the outer two bytes change
                // places.
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        }
        pictures.push_back(std::move(picture));
        offset += sampleBytes;
    }
    return pictures;
}

} // namespace velmora::testsupport
