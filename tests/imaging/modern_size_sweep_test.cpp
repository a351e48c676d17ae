// SPDX-License-Identifier: GPL-3.0-or-later
// Every small picture size through the WebP, AVIF and JPEG XL writers and the animations, read
// back at its size: sizes that are no multiple of a block are where a writer reads or writes past
// the end of a picture. The stills are decoded by the formats' own libraries in this process
// (a thousand reference-decoder runs would take minutes), the animations by one Pillow process.
#include "modern_readback.h"

#include "imaging/AnimatedPictures.h"
#include "imaging/ModernEncoders.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

extern "C" {
#include <avif/avif.h>
#include <webp/decode.h>
}
#include <jxl/decode_cxx.h>

namespace velmora::imaging {
namespace {

namespace fs = std::filesystem;
using testsupport::RgbBytes;

using testsupport::Varied;

// Encodes pictures of many small sizes, reads them back and compares the result with the source.
// For the stills, SweepStill walks the sizes and calls the encoder and decoder that a
// StillSweepCase pairs up; each decoder reduces its library's output to a Decoded with three bytes
// per pixel in RGB order, so that it can be held against RgbBytes of the source. Data that cannot
// be decoded raises an exception, which ends that test. The animation test instead writes its
// files first and has them played in one call, so it relies on the order in which files and
// expected frames were stored.
struct Decoded {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;
};

Decoded DecodeWebp(const std::vector<std::uint8_t>& bytes)
{
    Decoded decoded;
    // libwebp allocates the pixels itself and fills in width and height; a null return is its only
    // sign of failure.
    std::uint8_t* rgb = WebPDecodeRGB(bytes.data(), bytes.size(), &decoded.Width, &decoded.Height);
    if (rgb == nullptr)
        throw std::runtime_error("libwebp could not decode the WebP");
    // The rows come without padding, so the length is width * height * 3: a 5x3 picture has 45
    // bytes. They are copied because the buffer belongs to libwebp and is released on the next
    // line.
    decoded.Rgb.assign(rgb, rgb + static_cast<std::size_t>(decoded.Width) * static_cast<std::size_t>(decoded.Height) * 3U);
    WebPFree(rgb);
    return decoded;
}

Decoded DecodeAvif(const std::vector<std::uint8_t>& bytes)
{
    // Both objects are held with the library's own destroy functions, so the exceptions below do
    // not leak them.
    const std::unique_ptr<avifDecoder, decltype(&avifDecoderDestroy)> decoder(avifDecoderCreate(), avifDecoderDestroy);
    const std::unique_ptr<avifImage, decltype(&avifImageDestroy)> image(avifImageCreateEmpty(), avifImageDestroy);
    if (avifDecoderReadMemory(decoder.get(), image.get(), bytes.data(), bytes.size()) != AVIF_RESULT_OK)
        throw std::runtime_error("libavif could not decode the AVIF");
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    // The defaults ask for RGBA at the image's own depth, so format and depth are set before the
    // pixels are allocated; the allocation derives the row length from them.
    rgb.format = AVIF_RGB_FORMAT_RGB;
    rgb.depth = 8;
    avifRGBImageAllocatePixels(&rgb);
    // The result is kept rather than acted on at once: the pixel buffer has no owning pointer, so
    // it has to be freed before the exception for a failed conversion is thrown.
    const avifResult converted = avifImageYUVToRGB(image.get(), &rgb);
    Decoded decoded{static_cast<int>(image->width), static_cast<int>(image->height), {}};
    if (converted == AVIF_RESULT_OK)
        decoded.Rgb.assign(rgb.pixels, rgb.pixels + static_cast<std::size_t>(rgb.rowBytes) * rgb.height);
    avifRGBImageFreePixels(&rgb);
    if (converted != AVIF_RESULT_OK)
        throw std::runtime_error("libavif could not convert the AVIF to RGB");
    return decoded;
}

Decoded DecodeJxl(const std::vector<std::uint8_t>& bytes)
{
    const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size()) != JXL_DEC_SUCCESS)
        throw std::runtime_error("libjxl refuses the decoder's settings");
    // The whole file was handed over in one piece. A stream that ends too early therefore gets no
    // more data and falls into the throwing branch below.
    JxlDecoderCloseInput(decoder.get());
    // Three channels of eight bits, and an alignment of 0, which leaves the rows unpadded; byte
    // order has no effect on single bytes.
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    Decoded decoded;
    for (;;) {
        // Each call runs to the next event. The basic info comes before the request for a buffer,
        // so width and height are known when the buffer is sized.
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            JxlDecoderGetBasicInfo(decoder.get(), &info);
            decoded.Width = static_cast<int>(info.xsize);
            decoded.Height = static_cast<int>(info.ysize);
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            // libjxl writes straight into this vector, so it must not be resized again before the
            // full image is reported.
            decoded.Rgb.resize(static_cast<std::size_t>(decoded.Width) * static_cast<std::size_t>(decoded.Height) * 3U);
            JxlDecoderSetImageOutBuffer(decoder.get(), &format, decoded.Rgb.data(), decoded.Rgb.size());
        } else if (status == JXL_DEC_FULL_IMAGE || status == JXL_DEC_SUCCESS) {
            return decoded;
        } else {
            throw std::runtime_error("libjxl could not decode the JPEG XL");
        }
    }
}

// Every width 1..64 at every height 1..16, and a video's size.
std::vector<std::pair<int, int>> SweptSizes()
{
    // Holds 64 * 16 + 1 = 1025 sizes, with the width running fastest: 1x1, 2x1, 3x1 and so on.
    std::vector<std::pair<int, int>> sizes;
    for (int height = 1; height <= 16; ++height)
        for (int width = 1; width <= 64; ++width)
            sizes.emplace_back(width, height);
    sizes.emplace_back(426, 240);
    return sizes;
}

std::string Named(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Lossless exact, lossy only at its size: a near-random picture of a few pixels is no measure of
// a lossy mode. One case per format, so that they run side by side.
struct StillSweepCase {
    const char* Name;
    std::function<std::vector<std::uint8_t>(const Picture&, const SaveParameters&)> Encode;
    std::function<Decoded(const std::vector<std::uint8_t>&)> Decode;
    // When true, SweepStill encodes each size a second time without loss and compares every byte;
    // when false, only the size is checked.
    bool HasLossless;
};

void SweepStill(const StillSweepCase& format)
{
    // One parameter set serves all the formats, so the WebP and the JPEG XL switches are set
    // together.
    SaveParameters lossless;
    lossless.WebpLossless = true;
    lossless.JxlLossless = true;
    lossless.JxlEffort = 1;
    SaveParameters lossy;
    lossy.AvifSpeed = 10;
    lossy.JxlEffort = 3;
    for (const auto& [width, height] : SweptSizes()) {
        SCOPED_TRACE(std::string(format.Name) + " " + Named(width, height));
        const Picture picture = Varied(width, height);
        const std::vector<std::uint8_t> rgb = RgbBytes(picture);
        const Decoded lossyRead = format.Decode(format.Encode(picture, lossy));
        EXPECT_EQ(lossyRead.Width, width);
        EXPECT_EQ(lossyRead.Height, height);
        // The byte count also shows up rows that were returned with padding, which width and
        // height alone would not.
        EXPECT_EQ(lossyRead.Rgb.size(), rgb.size());
        if (format.HasLossless) {
            const Decoded losslessRead = format.Decode(format.Encode(picture, lossless));
            EXPECT_EQ(losslessRead.Width, width);
            EXPECT_EQ(losslessRead.Height, height);
            EXPECT_EQ(losslessRead.Rgb, rgb);
        }
        // EXPECT lets the loop go on, so without this a single fault could be reported for up to
        // 1025 sizes. The trace names the size that failed.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(ModernSizeSweep, WebpAtEverySize)
{
    SweepStill({"WebP", [](const Picture& p, const SaveParameters& s) { return WebpEncoder().Encode(p, s); }, DecodeWebp, true});
}

TEST(ModernSizeSweep, AvifAtEverySize)
{
    SweepStill({"AVIF", [](const Picture& p, const SaveParameters& s) { return AvifEncoder().Encode(p, s); }, DecodeAvif, false});
}

TEST(ModernSizeSweep, JpegXlAtEverySize)
{
    SweepStill({"JPEG XL", [](const Picture& p, const SaveParameters& s) { return JxlEncoder().Encode(p, s); }, DecodeJxl, true});
}

// Two frames of every size in both animations, played by one Pillow process.
TEST(ModernSizeSweep, AnimationsAtEverySize)
{
    const std::vector<std::pair<int, int>> sizes = SweptSizes();
    testsupport::ScratchFolder folder;
    std::vector<fs::path> animations;
    std::vector<std::vector<std::uint8_t>> expectedFrames;
    for (const auto& [width, height] : sizes) {
        const Picture first = Varied(width, height), second = Varied(width, height, 1);
        // Each size adds the WebP first and the APNG second; the index arithmetic of the check
        // below depends on this order.
        for (const auto create : {&CreateAnimatedWebp, &CreateApng}) {
            auto animation = create(width, height, {});
            animation->AddFrame(first);
            animation->AddFrame(second);
            animations.push_back(folder.File(Named(width, height) + (create == &CreateApng ? ".png" : ".webp")));
            ASSERT_TRUE(animation->Finish(animations.back()));
        }
        expectedFrames.push_back(RgbBytes(first));
        expectedFrames.push_back(RgbBytes(second));
    }

    const auto played = testsupport::PlayWithPillow(animations);
    ASSERT_EQ(played.size(), animations.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE(animations[i].filename().string());
        // Two files and two expected frames belong to each size. File 5 gives size 2, which is
        // 3x1, and its frames are expected at 4 and 5.
        const std::size_t size = i / 2;
        EXPECT_EQ(played[i].Width, sizes[size].first);
        EXPECT_EQ(played[i].Height, sizes[size].second);
        // ASSERT, because the next lines index both frames.
        ASSERT_EQ(played[i].Frames.size(), 2u);
        EXPECT_EQ(played[i].Frames[0], expectedFrames[size * 2]);
        EXPECT_EQ(played[i].Frames[1], expectedFrames[size * 2 + 1]);
    }
}

} // namespace
} // namespace velmora::imaging
