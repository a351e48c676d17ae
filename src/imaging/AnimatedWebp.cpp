// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/AnimatedPictures.h"
#include "imaging/AnimatedGif.h"
#include "imaging/WebpSupport.h"

#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <webp/mux.h>
}

namespace velmora::imaging {
namespace {

// Encodes a run's pictures into one looping WebP as they arrive, so the pictures themselves are
// not collected here. AddFrame hands each one to libwebp's encoder with a start time worked out
// from the frame count; FinishToBytes adds a closing time, assembles the file and copies it out.
// The count therefore grows only after the encoder has accepted a picture. Once a finish with at
// least one frame has begun, a further frame or finish throws std::logic_error.
struct AnimEncoderDeleter {
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

// Owns the buffer that libwebp allocates for the assembled file and frees it on every way out,
// exceptions included. It cannot be copied, because two owners would free the same buffer; Bytes
// returns a copy that outlives it.
class WebpAssembled {
public:
    WebpAssembled() { WebPDataInit(&data_); }
    ~WebpAssembled() { WebPDataClear(&data_); }
    WebpAssembled(const WebpAssembled&) = delete;
    WebpAssembled& operator=(const WebpAssembled&) = delete;

    WebPData* Get() { return &data_; }
    std::vector<std::uint8_t> Bytes() const { return {data_.bytes, data_.bytes + data_.size}; }

private:
    WebPData data_{};
};

class AnimatedWebp final : public Animation {
public:
    AnimatedWebp(int width, int height, const AnimationOptions& options)
        : width_(width), height_(height), lossless_(options.Lossless),
          config_(WebpConfigFor(options.Lossless, options.Quality)),
          delayMilliseconds_(GifDelayHundredths(options.DelaySeconds) * 10)
    {
        if (width < 1 || height < 1 || width > kWebpMaxSide || height > kWebpMaxSide)
            throw std::invalid_argument("an animated WebP is 1 to " + std::to_string(kWebpMaxSide) +
                                        " pixels wide and high, not " + std::to_string(width) + "x" + std::to_string(height));
        WebPAnimEncoderOptions encoderOptions;
        // Fills in libwebp's defaults, so the loop count and background must be set after this
        // call or they would be overwritten.
        if (!WebPAnimEncoderOptionsInit(&encoderOptions))
            throw std::runtime_error("this libwebp does not match the one Velmora was built with");
        encoderOptions.anim_params.loop_count = 0; // for ever
        encoderOptions.anim_params.bgcolor = 0xFF000000; // opaque black
        encoder_.reset(WebPAnimEncoderNew(width, height, &encoderOptions));
        if (!encoder_)
            throw std::runtime_error("out of memory for the animated WebP encoder");
    }

    void AddFrame(const Picture& picture) override
    {
        if (finished_)
            throw std::logic_error("no frame can follow the finish of an animated WebP");
        // An empty screen means that the picture already has the right size and is encoded as it
        // is.
        const Picture screen = picture.Width() == width_ && picture.Height() == height_ ? Picture() : OnScreen(picture, width_, height_);
        WebpInputPicture input(screen.Empty() ? picture : screen, lossless_);
        // A frame is given its start time only: at a delay of 100 ms the first three start at 0,
        // 100 and 200. If this throws, frames_ still counts only the accepted pictures.
        if (!WebPAnimEncoderAdd(encoder_.get(), input.Get(), TimestampOf(frames_), &config_))
            throw std::runtime_error(std::string("animated WebP encoding failed: ") + WebPAnimEncoderGetError(encoder_.get()));
        ++frames_;
    }

    int FrameCount() const override { return frames_; }

    std::vector<std::uint8_t> FinishToBytes() override
    {
        if (frames_ == 0)
            return {};
        if (finished_)
            throw std::logic_error("an animated WebP is finished once");
        // Set before the encoder is called, so a finish that fails cannot be tried again and add a
        // second closing time.
        finished_ = true;
        // The end time of the last frame gives its duration.
        if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, TimestampOf(frames_), nullptr))
            throw std::runtime_error(std::string("animated WebP encoding failed: ") + WebPAnimEncoderGetError(encoder_.get()));
        WebpAssembled assembled;
        if (!WebPAnimEncoderAssemble(encoder_.get(), assembled.Get()))
            throw std::runtime_error(std::string("animated WebP assembly failed: ") + WebPAnimEncoderGetError(encoder_.get()));
        return assembled.Bytes();
    }

private:
    // Multiplies in 64 bits because the encoder takes an int. At 100 ms, frame 21474836 still fits
    // (2147483600), while the next one passes INT32_MAX and throws.
    int TimestampOf(int frame) const
    {
        const long long milliseconds = static_cast<long long>(frame) * delayMilliseconds_;
        if (milliseconds > INT32_MAX)
            throw std::runtime_error("an animated WebP plays at most about 24 days");
        return static_cast<int>(milliseconds);
    }

    int width_;
    int height_;
    bool lossless_;
    WebPConfig config_;
    int delayMilliseconds_;
    int frames_ = 0;
    bool finished_ = false;
    std::unique_ptr<WebPAnimEncoder, AnimEncoderDeleter> encoder_;
};

} // namespace

std::unique_ptr<Animation> CreateAnimatedWebp(int width, int height, const AnimationOptions& options)
{
    return std::make_unique<AnimatedWebp>(width, height, options);
}

} // namespace velmora::imaging
