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

// The encoder set up for the quality and speed of the parameters, with its share of the threads.
std::unique_ptr<avifEncoder, EncoderDeleter> MakeEncoder(const SaveParameters& parameters, const EncoderThreadShare& threads)
{
    const int quantizer = AvifQuantizerForQuality(parameters.AvifQuality);
    if (parameters.AvifSpeed < AVIF_SPEED_SLOWEST || parameters.AvifSpeed > AVIF_SPEED_FASTEST)
        throw std::invalid_argument("an AVIF speed lies between 0 and 10, not " + std::to_string(parameters.AvifSpeed));
    std::unique_ptr<avifEncoder, EncoderDeleter> encoder(avifEncoderCreate());
    if (!encoder)
        throw std::runtime_error("out of memory for the AVIF encoder");
    encoder->speed = parameters.AvifSpeed;
    encoder->minQuantizer = quantizer;
    encoder->maxQuantizer = quantizer;
    encoder->maxThreads = static_cast<int>(threads.Threads());
    return encoder;
}

std::vector<std::uint8_t> Write(avifEncoder& encoder, const avifImage& image)
{
    AvifOutput output;
    Check(avifEncoderWrite(&encoder, &image, output.Get()), "AV1 encoder");
    return output.Bytes();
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
    const EncoderThreadShare threads(picture);
    const auto encoder = MakeEncoder(parameters, threads);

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
    return Write(*encoder, *image);
}

std::vector<std::uint8_t> AvifEncoder::Encode(const YuvPicture420& picture, const SaveParameters& parameters) const
{
    if (picture.Width < 1 || picture.Height < 1 || picture.Width > kAvifMaxSide || picture.Height > kAvifMaxSide)
        throw std::invalid_argument("an AVIF picture is 1 to " + std::to_string(kAvifMaxSide) + " pixels wide and high, not " +
                                    std::to_string(picture.Width) + "x" + std::to_string(picture.Height));
    const EncoderThreadShare threads(picture.Width, picture.Height);
    const auto encoder = MakeEncoder(parameters, threads);

    // The image only points at the planes (they stay the caller's): libavif reads them while it
    // encodes and, with imageOwnsYUVPlanes left false, never frees them.
    const std::unique_ptr<avifImage, ImageDeleter> image(avifImageCreateEmpty());
    if (!image)
        throw std::runtime_error("out of memory for an AVIF picture");
    image->width = static_cast<std::uint32_t>(picture.Width);
    image->height = static_cast<std::uint32_t>(picture.Height);
    image->depth = 8;
    image->yuvFormat = AVIF_PIXEL_FORMAT_YUV420;
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    image->matrixCoefficients =
        picture.Matrix == YuvMatrix::Bt709 ? AVIF_MATRIX_COEFFICIENTS_BT709 : AVIF_MATRIX_COEFFICIENTS_BT601;
    image->yuvRange = picture.FullRange ? AVIF_RANGE_FULL : AVIF_RANGE_LIMITED;
    // libavif's struct has no const; the planes are read only.
    image->yuvPlanes[AVIF_CHAN_Y] = const_cast<std::uint8_t*>(picture.Luma);
    image->yuvRowBytes[AVIF_CHAN_Y] = static_cast<std::uint32_t>(picture.LumaStride);
    image->yuvPlanes[AVIF_CHAN_U] = const_cast<std::uint8_t*>(picture.Cb);
    image->yuvRowBytes[AVIF_CHAN_U] = static_cast<std::uint32_t>(picture.CbStride);
    image->yuvPlanes[AVIF_CHAN_V] = const_cast<std::uint8_t*>(picture.Cr);
    image->yuvRowBytes[AVIF_CHAN_V] = static_cast<std::uint32_t>(picture.CrStride);
    image->imageOwnsYUVPlanes = AVIF_FALSE;
    return Write(*encoder, *image);
}

} // namespace velmora::imaging
