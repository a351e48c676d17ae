// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FfmpegProgram.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace velmora::testsupport {

namespace {

constexpr int kWaitMs = 120'000;

QByteArray RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error")} + arguments);
    if (!ffmpeg.waitForFinished(kWaitMs) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        throw std::runtime_error("the ffmpeg program failed: " + ffmpeg.errorString().toStdString() + " " +
                                 ffmpeg.readAllStandardError().toStdString());
    }
    return ffmpeg.readAllStandardOutput();
}

QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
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
    if (!any) {
        throw std::runtime_error("the ffmpeg program wrote an unreadable picture");
    }
    return value;
}

} // namespace

void CopyWithRotateTag(const std::filesystem::path& from, const std::filesystem::path& to, int degrees)
{
    RunFfmpeg({QStringLiteral("-y"), QStringLiteral("-i"), PathText(from), QStringLiteral("-c"), QStringLiteral("copy"),
               QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(degrees), PathText(to)});
}

std::vector<imaging::Picture> PicturesShownByFfmpeg(const std::filesystem::path& clip, int count)
{
    const QByteArray bytes =
        RunFfmpeg({QStringLiteral("-i"), PathText(clip), QStringLiteral("-frames:v"), QString::number(count),
                   QStringLiteral("-f"), QStringLiteral("image2pipe"), QStringLiteral("-c:v"), QStringLiteral("ppm"),
                   QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    std::vector<imaging::Picture> pictures;
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        if (bytes.mid(offset, 2) != "P6") {
            throw std::runtime_error("the ffmpeg program wrote no PPM picture");
        }
        offset += 2;
        const int width = ReadHeaderNumber(bytes, offset);
        const int height = ReadHeaderNumber(bytes, offset);
        if (ReadHeaderNumber(bytes, offset) != 255 || width <= 0 || height <= 0) {
            throw std::runtime_error("the ffmpeg program wrote an unexpected PPM picture");
        }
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
