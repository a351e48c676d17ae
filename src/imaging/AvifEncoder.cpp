// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/EncoderThreads.h"
#include "imaging/ModernEncoders.h"

#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <avif/avif.h>
}

namespace velmora::imaging {
namespace {

// AV1 frames are at most 65536 pixels wide and high; the still-image profile keeps to less.
constexpr int kAvifMaxSide = 16384;

struct ImageDeleter {
    void operator()(avifImage* image) const { avifImageDestroy(image); }
};
struct EncoderDeleter {
    void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
};

// The encoded file, freed with it.
class AvifOutput {
public:
    AvifOutput() = default;
    ~AvifOutput() { avifRWDataFree(&data_); }
    AvifOutput(const AvifOutput&) = delete;
    AvifOutput& operator=(const AvifOutput&) = delete;

    avifRWData* Get() { return &data_; }
    std::vector<std::uint8_t> Bytes() const { return {data_.data, data_.data + data_.size}; }

private:
    avifRWData data_ = AVIF_DATA_EMPTY;
};

void Check(avifResult result, const char* step)
{
    if (result != AVIF_RESULT_OK)
        throw std::runtime_error(std::string("AVIF encoding failed (") + step + "): " + avifResultToString(result));
}

} // namespace

int AvifQuantizerForQuality(int quality)
{
    if (quality < 1 || quality > 100)
        throw std::invalid_argument("an AVIF quality lies between 1 and 100, not " + std::to_string(quality));
    return ((100 - quality) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

std::vector<std::uint8_t> AvifEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, kAvifMaxSide, "AVIF");
    const int quantizer = AvifQuantizerForQuality(parameters.AvifQuality);
    if (parameters.AvifSpeed < AVIF_SPEED_SLOWEST || parameters.AvifSpeed > AVIF_SPEED_FASTEST)
        throw std::invalid_argument("an AVIF speed lies between 0 and 10, not " + std::to_string(parameters.AvifSpeed));

    const std::unique_ptr<avifImage, ImageDeleter> image(
        avifImageCreate(picture.Width(), picture.Height(), 8, AVIF_PIXEL_FORMAT_YUV420));
    if (!image)
        throw std::runtime_error("out of memory for an AVIF picture");
    // sRGB as the colour box (nclx) says it: BT.709 primaries, the sRGB curve. The samples keep
    // the video's own limited range (16-235): at the same quantiser the full range spends about
    // a sixth more bytes on levels a video picture never had.
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
    image->yuvRange = AVIF_RANGE_LIMITED;

    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = picture.Layout() == PixelLayout::Bgr24 ? AVIF_RGB_FORMAT_BGR : AVIF_RGB_FORMAT_BGRA;
    rgb.ignoreAlpha = AVIF_TRUE; // the fourth byte of a preview frame is unused
    rgb.pixels = const_cast<std::uint8_t*>(picture.Row(0)); // read only: libavif's struct has no const
    rgb.rowBytes = static_cast<std::uint32_t>(picture.Stride());
    Check(avifImageRGBToYUV(image.get(), &rgb), "colour conversion");

    const std::unique_ptr<avifEncoder, EncoderDeleter> encoder(avifEncoderCreate());
    if (!encoder)
        throw std::runtime_error("out of memory for the AVIF encoder");
    encoder->speed = parameters.AvifSpeed;
    encoder->minQuantizer = quantizer;
    encoder->maxQuantizer = quantizer;
    const EncoderThreadShare threads(picture);
    encoder->maxThreads = static_cast<int>(threads.Threads());
    AvifOutput output;
    Check(avifEncoderWrite(encoder.get(), image.get(), output.Get()), "AV1 encoder");
    return output.Bytes();
}

} // namespace velmora::imaging
