// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/HdrClips.h"

#include "support/ChildProcess.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace velmora::testsupport {

namespace {

// A photograph Debian ships with its desktop artwork (package desktop-base).
const std::filesystem::path kPhotograph = "/usr/share/desktop-base/softwaves-theme/grub/grub-16x9.png";

// Puts the shared options in front of the given ones and waits for the result. -nostdin keeps
// ffmpeg from reading the test's input, and -y lets it replace a clip left from an earlier run
// instead of asking.
void RunFfmpeg(const std::vector<std::string>& arguments)
{
    std::vector<std::string> commandLine{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    const ProcessResult ffmpeg = RunProcess(commandLine);
    if (ffmpeg.ExitCode != 0) {
        throw std::runtime_error("the ffmpeg program failed: " + ffmpeg.Err);
    }
}

// The transfer name goes into three places that must agree: the zscale conversion of the samples,
// the x265 stream parameters and the output's colour tags. The light parameters are joined
// straight to the end of the x265 list, so a non-empty one has to begin with a colon.
void WriteHdrCopy(const std::filesystem::path& sdr, const std::filesystem::path& target, const std::string& transfer,
                  const std::string& lightParameters)
{
    RunFfmpeg({"-i", sdr.string(), "-vf",
               "zscale=tin=bt709:pin=bt709:min=bt709:rin=tv:t=" + transfer +
                   ":p=bt2020:m=bt2020nc:r=tv,format=yuv420p10le",
               "-c:v", "libx265", "-preset", "fast", "-crf", "10", "-x265-params",
               "log-level=error:colorprim=bt2020:transfer=" + transfer + ":colormatrix=bt2020nc" + lightParameters,
               "-color_primaries", "bt2020", "-color_trc", transfer, "-colorspace", "bt2020nc", "-color_range", "tv",
               target.string()});
}

struct Lab {
    double L;
    double A;
    double B;
};

// Undoes the sRGB curve, giving 0 to 1. Sample 10 is 0.0392 and takes the straight part (about
// 0.0030); sample 11 is 0.0431 and already takes the power part.
double SrgbToLinear(std::uint8_t sample)
{
    const double value = sample / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Takes the samples blue first, in the order MeanDeltaE2000 reads them from a pixel. White (255,
// 255, 255) gives x, y and z of about 1, and so L = 100 with A and B close to 0.
Lab LabOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    const double r = SrgbToLinear(red);
    const double g = SrgbToLinear(green);
    const double b = SrgbToLinear(blue);
    // D65 white.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // The cube root is too steep near black, so a straight line replaces it there. Both meet at t
    // = 216/24389: the root is 6/29, and the line gives (8 + 16) / 116, the same.
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// atan2 gives -180 to 180 degrees, while the hue steps below count from 0 to 360: -90 becomes 270.
double Degrees(double radians)
{
    const double degrees = radians * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation), with kL = kC = kH = 1.
double DeltaE2000(const Lab& one, const Lab& two)
{
    const double c1 = std::hypot(one.A, one.B);
    const double c2 = std::hypot(two.A, two.B);
    const double meanC = (c1 + c2) / 2.0;
    const double meanC7 = std::pow(meanC, 7.0);
    // Stretches the A axis for colours near grey: the factor 1 + g is 1.5 at zero chroma and falls
    // towards 1 as chroma grows. The constant 25^7 also keeps the divisor above zero for two
    // greys.
    const double g = 0.5 * (1.0 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * one.A;
    const double a2 = (1.0 + g) * two.A;
    const double cp1 = std::hypot(a1, one.B);
    const double cp2 = std::hypot(a2, two.B);
    const double hp1 = (a1 == 0 && one.B == 0) ? 0.0 : Degrees(std::atan2(one.B, a1));
    const double hp2 = (a2 == 0 && two.B == 0) ? 0.0 : Degrees(std::atan2(two.B, a2));
    const double deltaL = two.L - one.L;
    const double deltaC = cp2 - cp1;
    double deltaH = 0.0;
    // A grey has no hue, so the difference stays 0 if either colour is one. Otherwise it takes the
    // short way round the circle: from 350 to 10 is -340, which becomes 20.
    if (cp1 * cp2 != 0.0) {
        deltaH = hp2 - hp1;
        if (deltaH > 180.0) {
            deltaH -= 360.0;
        } else if (deltaH < -180.0) {
            deltaH += 360.0;
        }
    }
    const double deltaBigH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(Radians(deltaH / 2.0));
    const double meanL = (one.L + two.L) / 2.0;
    const double meanCp = (cp1 + cp2) / 2.0;
    // With a grey on either side the sum is left unhalved: the grey's hue was set to 0, so the sum
    // is simply the other colour's hue.
    double meanH = hp1 + hp2;
    if (cp1 * cp2 != 0.0) {
        if (std::abs(hp1 - hp2) <= 180.0) {
            meanH /= 2.0;
        } else {
            // The hues lie on both sides of 0, where a plain mean would point the opposite way.
            // For 350 and 20 the sum is 370, giving 5 rather than 185.
            meanH = (hp1 + hp2 < 360.0) ? (hp1 + hp2 + 360.0) / 2.0 : (hp1 + hp2 - 360.0) / 2.0;
        }
    }
    const double t = 1.0 - 0.17 * std::cos(Radians(meanH - 30.0)) + 0.24 * std::cos(Radians(2.0 * meanH)) +
                     0.32 * std::cos(Radians(3.0 * meanH + 6.0)) - 0.20 * std::cos(Radians(4.0 * meanH - 63.0));
    const double deltaTheta = 30.0 * std::exp(-std::pow((meanH - 275.0) / 25.0, 2.0));
    const double meanCp7 = std::pow(meanCp, 7.0);
    const double rc = 2.0 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7.0)));
    const double sl = 1.0 + 0.015 * std::pow(meanL - 50.0, 2.0) / std::sqrt(20.0 + std::pow(meanL - 50.0, 2.0));
    const double sc = 1.0 + 0.045 * meanCp;
    const double sh = 1.0 + 0.015 * meanCp * t;
    // Couples the chroma and hue terms for blues: deltaTheta peaks at 30 degrees for a mean hue of
    // 275 and fades quickly away from it, so elsewhere this is almost 0.
    const double rt = -std::sin(Radians(2.0 * deltaTheta)) * rc;
    return std::sqrt(std::pow(deltaL / sl, 2.0) + std::pow(deltaC / sc, 2.0) + std::pow(deltaBigH / sh, 2.0) +
                     rt * (deltaC / sc) * (deltaBigH / sh));
}

} // namespace

// The ordinary clip must be written first, because both HDR copies are made from it. Its crop
// starts at x = 320, the last position that fits in 640 pixels, and reaches x = 224 in frame 24,
// so it stays inside the scaled photograph.
HdrClips WriteHdrClips(const std::filesystem::path& folder)
{
    if (!std::filesystem::exists(kPhotograph)) {
        throw std::runtime_error("the photograph " + kPhotograph.string() + " is missing (package desktop-base)");
    }
    HdrClips clips{folder / "sdr.mp4", folder / "pq.mp4", folder / "hlg.mp4"};
    // The photograph at twice the clip's size, from its right edge, where the white emblem is, on to the left,
    // 4 pixels a frame.
    RunFfmpeg({"-loop", "1", "-framerate", "25", "-i", kPhotograph.string(), "-vf",
               "scale=640:360,crop=320:180:x='320-n*4':y=60,format=yuv420p", "-frames:v",
               std::to_string(kHdrClipFrames), "-c:v", "libx264", "-preset", "fast", "-crf", "8", "-color_primaries",
               "bt709", "-color_trc", "bt709", "-colorspace", "bt709", "-color_range", "tv", clips.Sdr.string()});
    // The mastering luminance is in units of 0.0001 cd/m2, so 10000000 is the 1000 cd/m2 that
    // max-cll repeats in whole units.
    WriteHdrCopy(clips.Sdr, clips.Pq, "smpte2084",
                 ":hdr10=1:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50)"
                 ":max-cll=1000,400");
    WriteHdrCopy(clips.Sdr, clips.Hlg, "arib-std-b67", "");
    return clips;
}

// The photograph is turned into float samples before zscale changes the light, so rounding to 10
// bits comes once, at the end. npl=100 places the photograph's white at 100 cd/m2 on the PQ scale.
void WriteRgb10Clip(const std::filesystem::path& file)
{
    RunFfmpeg({"-loop", "1", "-framerate", "25", "-i", kPhotograph.string(), "-vf",
               "scale=320:180,format=gbrpf32le,zscale=tin=iec61966-2-1:pin=bt709:t=smpte2084:p=bt2020:npl=100,"
               "format=gbrp10le",
               "-frames:v", "5", "-c:v", "ffv1", "-color_primaries", "bt2020", "-color_trc", "smpte2084",
               "-colorspace", "rgb", "-color_range", "pc", file.string()});
}

// Uses no zscale step: the photograph's values are only widened to 10 bits, and the BT.709 tags
// say how a decoder is to read them.
void WriteSdrRgb10Clip(const std::filesystem::path& file)
{
    RunFfmpeg({"-loop", "1", "-framerate", "25", "-i", kPhotograph.string(), "-vf", "scale=320:180,format=gbrp10le",
               "-frames:v", "5", "-c:v", "ffv1", "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace",
               "rgb", "-color_range", "pc", file.string()});
}

// Averages the per-pixel differences, so a large error in a small area can hide in a low mean.
double MeanDeltaE2000(const imaging::Picture& left, const imaging::Picture& right)
{
    // Refusing empty pictures also keeps the division at the end from being 0 by 0.
    if (left.Width() != right.Width() || left.Height() != right.Height() || left.Empty()) {
        throw std::invalid_argument("the pictures differ in size");
    }
    double sum = 0.0;
    for (int y = 0; y < left.Height(); ++y) {
        for (int x = 0; x < left.Width(); ++x) {
            const std::uint8_t* a = left.Pixel(x, y);
            const std::uint8_t* b = right.Pixel(x, y);
            // Only the first three samples of a pixel are used, blue, green and red, so a fourth
            // one has no influence.
            sum += DeltaE2000(LabOf(a[0], a[1], a[2]), LabOf(b[0], b[1], b[2]));
        }
    }
    // Widening before the multiplication keeps the pixel count from overflowing an int.
    return sum / (static_cast<double>(left.Width()) * left.Height());
}

} // namespace velmora::testsupport
