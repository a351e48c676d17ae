// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/EncoderThreads.h"
#include "imaging/ModernEncoders.h"
#include "imaging/PackedPixels.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <jxl/encode_cxx.h>
#include <jxl/thread_parallel_runner_cxx.h>

namespace velmora::imaging {
namespace {

// A JPEG XL code stream of the default level holds at most 2^18 pixels in each direction.
constexpr int kJxlMaxSide = 1 << 18;

// Turns any status other than success into an exception naming the step. It fits only the set-up
// calls; the output loop in Encode tests the status itself, because there a request for more room
// is no failure.
void Check(JxlEncoderStatus status, const char* step)
{
    if (status != JXL_ENC_SUCCESS)
        throw std::runtime_error(std::string("JPEG XL encoding failed: ") + step);
}

} // namespace

// The results run from 0.1 down at quality 100 to about 23.87 at quality 1, so each of them passes
// the distance check in JxlEncoder::Encode.
double JxlDistanceForQuality(int quality)
{
    if (quality < 1 || quality > 100)
        throw std::invalid_argument("a JPEG XL quality lies between 1 and 100, not " + std::to_string(quality));
    // Linear from 0.1 at 100 to 6.4 at 30, then a parabola that grows to about 24 at 1: the scale
    // JPEG XL's own tools use, so that a quality means the same there and here.
    if (quality >= 30)
        return 0.1 + (100 - quality) * 0.09;
    const double q = quality;
    // Both branches meet at 30: 15.9 - 34.5 + 25 gives 6.4, as does 0.1 + 70 * 0.09. The fractions
    // must stay floating point, since 53 / 3000 in integers is 0.
    return 53.0 / 3000.0 * q * q - 23.0 / 20.0 * q + 25.0;
}

std::vector<std::uint8_t> JxlEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, kJxlMaxSide, "JPEG XL");
    if (parameters.JxlEffort < 1 || parameters.JxlEffort > 9)
        throw std::invalid_argument("a JPEG XL effort lies between 1 and 9, not " + std::to_string(parameters.JxlEffort));
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. A
    // lossless save ignores the distance, so its value is not checked then.
    if (!parameters.JxlLossless && !(parameters.JxlDistance >= 0.1 && parameters.JxlDistance <= 25.0))
        throw std::invalid_argument("a JPEG XL distance lies between 0.1 and 25");

    const JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
    if (!encoder)
        throw std::runtime_error("out of memory for the JPEG XL encoder");
    const EncoderThreadShare threads(picture);
    JxlThreadParallelRunnerPtr runner;
    // With a single thread no runner is set, and libjxl works on the calling thread.
    if (threads.Threads() > 1) {
        runner = JxlThreadParallelRunnerMake(nullptr, threads.Threads());
        if (!runner)
            throw std::runtime_error("out of memory for the JPEG XL encoder's threads");
        Check(JxlEncoderSetParallelRunner(encoder.get(), JxlThreadParallelRunner, runner.get()), "threads");
    }

    JxlBasicInfo info;
    // Fills every field with its default, so it has to come before the assignments below.
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<std::uint32_t>(picture.Width());
    info.ysize = static_cast<std::uint32_t>(picture.Height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // Lossless keeps the samples as they are instead of the encoder's internal XYB colours.
    info.uses_original_profile = parameters.JxlLossless ? JXL_TRUE : JXL_FALSE;
    // libjxl wants the basic info before the colour encoding, and both before the first frame.
    Check(JxlEncoderSetBasicInfo(encoder.get(), &info), "picture size");

    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    Check(JxlEncoderSetColorEncoding(encoder.get(), &colour), "colour encoding");

    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr); // owned by the encoder
    if (settings == nullptr)
        throw std::runtime_error("out of memory for the JPEG XL encoder");
    Check(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, parameters.JxlEffort), "effort");
    if (parameters.JxlLossless)
        Check(JxlEncoderSetFrameLossless(settings, JXL_TRUE), "lossless mode");
    else
        Check(JxlEncoderSetFrameDistance(settings, static_cast<float>(parameters.JxlDistance)), "distance");

    const std::vector<std::uint8_t> rgb = PackedRgb(picture);
    // Three bytes per pixel with no row padding (alignment 0), matching the packed buffer. The
    // byte order has no effect on 8-bit samples.
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    Check(JxlEncoderAddImageFrame(settings, &format, rgb.data(), rgb.size()), "picture");
    // Marks the frame as the last one; without this the loop below could not bring the stream to
    // its end.
    JxlEncoderCloseInput(encoder.get());

    // A first guess: 1000 x 1000 pixels are 3,000,000 bytes of RGB and start with 750,000. The
    // floor of 4096 gives tiny pictures a useful start for the doubling.
    std::vector<std::uint8_t> out(std::max<std::size_t>(4096, rgb.size() / 4));
    std::size_t used = 0;
    for (;;) {
        // Taken afresh in each pass, because the resize below may move the buffer.
        std::uint8_t* next = out.data() + used;
        std::size_t available = out.size() - used;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &available);
        used = static_cast<std::size_t>(next - out.data());
        if (status == JXL_ENC_SUCCESS)
            break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            throw std::runtime_error("JPEG XL encoding failed");
        // The bytes written so far survive the resize, and the next pass goes on after them at
        // `used`.
        out.resize(out.size() * 2);
    }
    out.resize(used);
    return out;
}

} // namespace velmora::imaging
