// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FrameConverter.h"
#include "media/ColourTags.h"
#include "media/ColourInfo.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>
#include <utility>

namespace velmora::media {

void ScalerFreer::operator()(SwsContext* context) const
{
    sws_freeContext(context);
}

void AlignedFreer::operator()(std::uint8_t* bytes) const
{
    av_free(bytes);
}

namespace {

// swscale's SIMD code stores whole blocks of pixels, so it writes past the end of a row whose
// width is not a multiple of its block, and past the end of the last row. Its rows are therefore
// padded to a multiple of this many pixels (every block size divides it) and followed by spare bytes.
constexpr int kConverterRowPixels = 64;
constexpr std::size_t kConverterTailBytes = 256;

// The deprecated full-range "J" formats are the plain formats with full range.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

// The planar 10- and 12-bit YUV formats video of a high dynamic range comes in, and how far their
// chroma planes are subsampled.
struct PlanarYuv {
    int Bits = 0;
    int ChromaShiftX = 0;
    int ChromaShiftY = 0;
};

std::optional<PlanarYuv> PlanarYuvOf(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P10:
        return PlanarYuv{10, 1, 1};
    case AV_PIX_FMT_YUV422P10:
        return PlanarYuv{10, 1, 0};
    case AV_PIX_FMT_YUV444P10:
        return PlanarYuv{10, 0, 0};
    case AV_PIX_FMT_YUV420P12:
        return PlanarYuv{12, 1, 1};
    case AV_PIX_FMT_YUV422P12:
        return PlanarYuv{12, 1, 0};
    case AV_PIX_FMT_YUV444P12:
        return PlanarYuv{12, 0, 0};
    default:
        return std::nullopt;
    }
}

// Kr and Kb of the matrices such video names (none named: BT.2020's).
std::optional<std::pair<float, float>> LumaWeightsOf(AVColorSpace matrix)
{
    switch (matrix) {
    case AVCOL_SPC_UNSPECIFIED:
    case AVCOL_SPC_BT2020_NCL:
        return std::pair{0.2627F, 0.0593F};
    case AVCOL_SPC_BT709:
        return std::pair{0.2126F, 0.0722F};
    default:
        return std::nullopt;
    }
}

// Maps the frame's planes straight into 8-bit pixels, rows `stride` bytes apart, each chroma sample
// serving the pixels it covers; the rows are shared out among threads, each pixel mapped alone, so
// the result is the same however many threads there are. False when the frame is not planar YUV
// of one of those formats and matrices.
bool MapPlanes(const AVFrame& frame, const HdrToSdr& toneMap, std::uint8_t* out, std::size_t stride, int bytesPerPixel)
{
    const auto layout = PlanarYuvOf(static_cast<AVPixelFormat>(frame.format));
    const auto weights = LumaWeightsOf(MatrixTag(frame.colorspace));
    if (!layout || !weights) {
        return false;
    }
    const float scale = static_cast<float>(1 << (layout->Bits - 8));
    const bool fullRange = RangeTag(frame.color_range) == AVCOL_RANGE_JPEG;
    const auto [kr, kb] = *weights;
    const float kg = 1.0F - kr - kb;
    YuvToSignal yuv;
    yuv.LumaBlack = fullRange ? 0.0F : 16.0F * scale;
    yuv.LumaSpan = fullRange ? 255.0F * scale : 219.0F * scale;
    yuv.ChromaMiddle = 128.0F * scale;
    yuv.ChromaSpan = fullRange ? 255.0F * scale : 224.0F * scale;
    yuv.CrToRed = 2.0F * (1.0F - kr);
    yuv.CbToBlue = 2.0F * (1.0F - kb);
    yuv.CbToGreen = -yuv.CbToBlue * kb / kg;
    yuv.CrToGreen = -yuv.CrToRed * kr / kg;
    yuv.ChromaShiftX = layout->ChromaShiftX;

    const auto mapRows = [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const auto* luma = reinterpret_cast<const std::uint16_t*>(frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0]);
            const int chromaRow = y >> layout->ChromaShiftY;
            const auto* cb = reinterpret_cast<const std::uint16_t*>(frame.data[1] + static_cast<std::ptrdiff_t>(chromaRow) * frame.linesize[1]);
            const auto* cr = reinterpret_cast<const std::uint16_t*>(frame.data[2] + static_cast<std::ptrdiff_t>(chromaRow) * frame.linesize[2]);
            toneMap.MapYuvRow(luma, cb, cr, frame.width, yuv, out + static_cast<std::size_t>(y) * stride, bytesPerPixel);
        }
    };
    // Large pictures are worth a few threads; a thread that cannot be had leaves its rows here.
    constexpr int kRowsPerThread = 128;
    const int threads = std::clamp(std::min(static_cast<int>(std::thread::hardware_concurrency()),
                                            frame.height / kRowsPerThread),
                                   1, 8);
    std::vector<std::thread> helpers;
    const int rowsEach = (frame.height + threads - 1) / threads;
    int handedOut = rowsEach;
    for (int band = 1; band < threads; ++band) {
        const int first = band * rowsEach;
        const int end = std::min(frame.height, first + rowsEach);
        try {
            helpers.emplace_back(mapRows, first, end);
            handedOut = end;
        } catch (const std::system_error&) {
            break;
        }
    }
    mapRows(0, std::min(rowsEach, frame.height));
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (handedOut < frame.height) {
        mapRows(handedOut, frame.height);
    }
    return true;
}

} // namespace

bool IsFullRange(const AVFrame& frame)
{
    bool fullRange = RangeTag(frame.color_range) == AVCOL_RANGE_JPEG;
    PlainFormat(static_cast<AVPixelFormat>(frame.format), fullRange);
    return fullRange;
}

bool ConvertDeep(const AVFrame& frame, const PictureOrientation& orientation, imaging::DeepPicture& target)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (descriptor == nullptr || descriptor->comp[0].depth <= 8 || frame.width <= 0 || frame.height <= 0 ||
        (descriptor->flags & AV_PIX_FMT_FLAG_PAL) != 0) {
        return false;
    }
    bool fullRange = RangeTag(frame.color_range) == AVCOL_RANGE_JPEG;
    std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                       AV_PIX_FMT_RGB48, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                       nullptr));
    if (!scaler) {
        return false;
    }
    if ((descriptor->flags & AV_PIX_FMT_FLAG_RGB) == 0) {
        const int colorspace = MatrixTag(frame.colorspace) == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : MatrixTag(frame.colorspace);
        sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(colorspace), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    // Padded like the 8-bit buffer: swscale may store whole blocks past a row's end.
    const int paddedWidth = (frame.width + kConverterRowPixels - 1) / kConverterRowPixels * kConverterRowPixels;
    const int stride = paddedWidth * 6;
    std::unique_ptr<std::uint8_t, AlignedFreer> buffer(static_cast<std::uint8_t*>(
        av_malloc(static_cast<std::size_t>(stride) * static_cast<std::size_t>(frame.height) + kConverterTailBytes)));
    if (!buffer) {
        return false;
    }
    std::array<std::uint8_t*, 4> planes{buffer.get(), nullptr, nullptr, nullptr};
    std::array<int, 4> strides{stride, 0, 0, 0};
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes.data(), strides.data()) !=
        frame.height) {
        return false;
    }
    imaging::DeepPicture picture;
    picture.Width = orientation.UprightWidth(frame.width, frame.height);
    picture.Height = orientation.UprightHeight(frame.width, frame.height);
    picture.Rgb.resize(static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 3);
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            int storedX = orientation.SwapsAxes ? y : x;
            int storedY = orientation.SwapsAxes ? x : y;
            if (orientation.FromRight) {
                storedX = frame.width - 1 - storedX;
            }
            if (orientation.FromBottom) {
                storedY = frame.height - 1 - storedY;
            }
            const auto* from = reinterpret_cast<const std::uint16_t*>(buffer.get() + static_cast<std::ptrdiff_t>(storedY) * stride) +
                               static_cast<std::ptrdiff_t>(storedX) * 3;
            std::copy(from, from + 3, picture.Pixel(x, y));
        }
    }
    // FFmpeg's primaries and transfers are numbered as ITU-T H.273 numbers them.
    picture.Primaries = static_cast<std::uint8_t>(PrimariesTag(frame.color_primaries));
    picture.Transfer = static_cast<std::uint8_t>(TransferTag(frame.color_trc));
    picture.Matrix = 0;
    picture.FullRange = true;
    target = std::move(picture);
    return true;
}

bool FrameConverter::MapsTone(const AVFrame& frame) const
{
    return toneMapping_.Mode == imaging::ToneMapping::Auto && HdrTransferOf(frame).has_value();
}

bool FrameConverter::EnsureBuffer(std::size_t bytes)
{
    if (!buffer_ || bufferBytes_ != bytes) {
        buffer_.reset(static_cast<std::uint8_t*>(av_malloc(bytes)));
        bufferBytes_ = buffer_ ? bytes : 0;
    }
    return static_cast<bool>(buffer_);
}

bool FrameConverter::ConvertMapped(const AVFrame& frame, int paddedWidth)
{
    const HdrTransfer transfer = *HdrTransferOf(frame);
    const double peakNits = PeakNitsOf(frame);
    if (!toneMap_ || toneMap_->Transfer() != transfer || toneMap_->Curve() != toneMapping_.Curve ||
        toneMapPeakNits_ != peakNits) {
        toneMap_.emplace(transfer, peakNits, toneMapping_.Curve);
        toneMapPeakNits_ = peakNits;
    }
    const int bytesPerPixel = imaging::BytesPerPixel(layout_);
    const std::size_t mappedStride = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(bytesPerPixel);
    mapped_.resize(mappedStride * static_cast<std::size_t>(frame.height));
    if (MapPlanes(frame, *toneMap_, mapped_.data(), mappedStride, bytesPerPixel)) {
        return true;
    }
    // Any other layout goes through swscale's 16-bit RGB.
    bool fullRange = RangeTag(frame.color_range) == AVCOL_RANGE_JPEG;
    const AVPixelFormat sourceFormat = PlainFormat(static_cast<AVPixelFormat>(frame.format), fullRange);
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width, frame.height, sourceFormat, frame.width,
                                       frame.height, AV_PIX_FMT_RGB48, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler_) {
        return false;
    }
    // Streams of a high dynamic range that name no matrix are BT.2020's.
    const int colorspace = MatrixTag(frame.colorspace) == AVCOL_SPC_UNSPECIFIED ? SWS_CS_BT2020 : MatrixTag(frame.colorspace);
    sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(colorspace), fullRange ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    const int stride = paddedWidth * 6;
    if (!EnsureBuffer(static_cast<std::size_t>(stride) * static_cast<std::size_t>(frame.height) +
                      kConverterTailBytes)) {
        return false;
    }
    std::array<std::uint8_t*, 4> planes{buffer_.get(), nullptr, nullptr, nullptr};
    std::array<int, 4> strides{stride, 0, 0, 0};
    if (sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, planes.data(), strides.data()) !=
        frame.height) {
        return false;
    }
    for (int y = 0; y < frame.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(buffer_.get() + static_cast<std::ptrdiff_t>(y) * stride);
        toneMap_->MapRow(row, frame.width, mapped_.data() + static_cast<std::size_t>(y) * mappedStride, bytesPerPixel);
    }
    return true;
}

bool FrameConverter::Convert(const AVFrame& frame, const PictureOrientation& orientation, imaging::Picture& target)
{
    if (frame.width <= 0 || frame.height <= 0) {
        return false;
    }
    if (MapsTone(frame)) {
        const int paddedWidth = (frame.width + kConverterRowPixels - 1) / kConverterRowPixels * kConverterRowPixels;
        if (!ConvertMapped(frame, paddedWidth)) {
            return false;
        }
        const int uprightWidth = orientation.UprightWidth(frame.width, frame.height);
        const int uprightHeight = orientation.UprightHeight(frame.width, frame.height);
        if (spare_.Width() != uprightWidth || spare_.Height() != uprightHeight || spare_.Layout() != layout_) {
            spare_ = imaging::Picture(uprightWidth, uprightHeight, layout_);
        }
        CopyUpright(mapped_.data(), static_cast<std::size_t>(frame.width) * imaging::BytesPerPixel(layout_), frame.width,
                    frame.height, orientation, spare_);
        std::swap(target, spare_);
        return true;
    }
    bool fullRange = RangeTag(frame.color_range) == AVCOL_RANGE_JPEG;
    const AVPixelFormat sourceFormat = PlainFormat(static_cast<AVPixelFormat>(frame.format), fullRange);
    const AVPixelFormat targetFormat = layout_ == imaging::PixelLayout::Bgrx32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24;

    // The cached context is freed by sws_getCachedContext when it cannot be reused.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width, frame.height, sourceFormat, frame.width,
                                       frame.height, targetFormat, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler_) {
        return false;
    }
    const int colorspace = MatrixTag(frame.colorspace) == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : MatrixTag(frame.colorspace);
    sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(colorspace), fullRange ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);

    // swscale never writes into a caller's picture: it writes into the padded buffer, from which
    // the rows are copied into the tightly packed spare picture, turned upright on the way (the one
    // copy each picture takes anyway). That picture is swapped with the target only when complete,
    // so a failure leaves the target as it was; the two pictures change places and are reused from
    // frame to frame.
    const int bytesPerPixel = imaging::BytesPerPixel(layout_);
    const int paddedWidth = (frame.width + kConverterRowPixels - 1) / kConverterRowPixels * kConverterRowPixels;
    const int stride = paddedWidth * bytesPerPixel;
    const std::size_t bufferBytes =
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(frame.height) + kConverterTailBytes;
    if (!buffer_ || bufferBytes_ != bufferBytes) {
        buffer_.reset(static_cast<std::uint8_t*>(av_malloc(bufferBytes)));
        bufferBytes_ = buffer_ ? bufferBytes : 0;
        if (!buffer_) {
            return false;
        }
    }
    std::array<std::uint8_t*, 4> planes{buffer_.get(), nullptr, nullptr, nullptr};
    std::array<int, 4> strides{stride, 0, 0, 0};
    const int rows =
        sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, planes.data(), strides.data());
    if (rows != frame.height) {
        return false;
    }

    const int uprightWidth = orientation.UprightWidth(frame.width, frame.height);
    const int uprightHeight = orientation.UprightHeight(frame.width, frame.height);
    if (spare_.Width() != uprightWidth || spare_.Height() != uprightHeight || spare_.Layout() != layout_) {
        spare_ = imaging::Picture(uprightWidth, uprightHeight, layout_);
    }
    CopyUpright(buffer_.get(), static_cast<std::size_t>(stride), frame.width, frame.height, orientation, spare_);
    std::swap(target, spare_);
    return true;
}

} // namespace velmora::media
