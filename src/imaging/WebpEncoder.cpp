// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/ModernEncoders.h"
#include "imaging/WebpSupport.h"

#include <stdexcept>
#include <string>

namespace velmora::imaging {

WebPConfig WebpConfigFor(bool lossless, int quality)
{
    if (!lossless && (quality < 1 || quality > 100))
        throw std::invalid_argument("a WebP quality lies between 1 and 100, not " + std::to_string(quality));
    WebPConfig config;
    // Lossless: libwebp's middle effort (the "quality" of a lossless picture is how hard it
    // compresses, and 75 at method 4 is the library's own default).
    if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, lossless ? 75.0F : static_cast<float>(quality)))
        throw std::runtime_error("this libwebp does not match the one Velmora was built with");
    config.lossless = lossless ? 1 : 0;
    config.method = 4;
    // Lossless keeps the colour of every pixel exactly; nothing is transparent to lose.
    config.exact = lossless ? 1 : 0;
    if (!WebPValidateConfig(&config))
        throw std::invalid_argument("libwebp refuses the WebP settings");
    return config;
}

WebpInputPicture::WebpInputPicture(const Picture& picture, bool lossless)
{
    if (!WebPPictureInit(&picture_))
        throw std::runtime_error("this libwebp does not match the one Velmora was built with");
    picture_.width = picture.Width();
    picture_.height = picture.Height();
    // Lossless works on ARGB; lossy converts to YUV on import, which keeps the memory small.
    picture_.use_argb = lossless ? 1 : 0;
    const int stride = static_cast<int>(picture.Stride());
    const int imported = picture.Layout() == PixelLayout::Bgr24 ? WebPPictureImportBGR(&picture_, picture.Row(0), stride)
                                                                : WebPPictureImportBGRX(&picture_, picture.Row(0), stride);
    if (!imported) {
        WebPPictureFree(&picture_);
        throw std::runtime_error("out of memory for a WebP picture");
    }
}

WebpInputPicture::~WebpInputPicture() { WebPPictureFree(&picture_); }

const char* WebpErrorText(WebPEncodingError error)
{
    switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return "the picture's size is beyond the format";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        return "the picture is too large for one partition";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
        return "the file would exceed 4 GiB";
    default:
        return "the encoder failed";
    }
}

namespace {

constexpr int kStillLosslessLevel = 0;

// The encoded bytes collect here; freed with it.
class WebpMemoryOutput {
public:
    WebpMemoryOutput() { WebPMemoryWriterInit(&writer_); }
    ~WebpMemoryOutput() { WebPMemoryWriterClear(&writer_); }
    WebpMemoryOutput(const WebpMemoryOutput&) = delete;
    WebpMemoryOutput& operator=(const WebpMemoryOutput&) = delete;

    void AttachTo(WebPPicture* picture)
    {
        picture->writer = WebPMemoryWrite;
        picture->custom_ptr = &writer_;
    }
    std::vector<std::uint8_t> Bytes() const { return {writer_.mem, writer_.mem + writer_.size}; }

private:
    WebPMemoryWriter writer_{};
};

} // namespace

std::vector<std::uint8_t> WebpEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, kWebpMaxSide, "WebP");
    WebPConfig config = WebpConfigFor(parameters.WebpLossless, parameters.WebpQuality);
    if (parameters.WebpLossless) {
        // A still lossless picture takes libwebp's fastest lossless level 0 (method 0, effort 0)
        // rather than the library's default level 6 (method 4, effort 75). On pictures of a video
        // level 0 is about five times as fast as level 2 for some 4 % more bytes, and still half
        // the size of a PNG: a video's every frame stays quicker to write than as PNG.
        if (!WebPConfigLosslessPreset(&config, kStillLosslessLevel) || !WebPValidateConfig(&config))
            throw std::invalid_argument("libwebp refuses the WebP settings");
    }
    WebpInputPicture input(picture, parameters.WebpLossless);
    WebpMemoryOutput output;
    output.AttachTo(input.Get());
    if (!WebPEncode(&config, input.Get()))
        throw std::runtime_error(std::string("WebP encoding failed: ") + WebpErrorText(input.Get()->error_code));
    return output.Bytes();
}

} // namespace velmora::imaging
