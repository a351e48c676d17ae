// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/PictureOrientation.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace velmora::media {

namespace {

// The entries that a quarter turn (or no turn) leaves at zero may be this much of the others:
// the tangent of about one degree, as little as a rounded matrix is off.
constexpr double kQuarterTurnTolerance = 0.0175;

// A turned picture is gathered in square tiles of the upright picture: the stored rows that one
// tile reads from stay in the first-level cache while its columns are gathered, instead of every
// upright row walking down the whole stored picture.
constexpr int kTilePixels = 32;

// True when both `small` entries are next to nothing beside both `large` ones, which are not zero.
bool NegligibleBeside(double small1, double small2, double large1, double large2)
{
    const double smallerLarge = std::min(std::abs(large1), std::abs(large2));
    return smallerLarge > 0.0 && std::max(std::abs(small1), std::abs(small2)) <= kQuarterTurnTolerance * smallerLarge;
}

// Upright pixel (x, y) is read at stored + origin + x * stepX + y * stepY (byte offsets).
template <int PixelBytes>
void Gather(const std::uint8_t* stored, std::ptrdiff_t origin, std::ptrdiff_t stepX, std::ptrdiff_t stepY,
            imaging::Picture& target)
{
    const int width = target.Width();
    const int height = target.Height();
    for (int tileTop = 0; tileTop < height; tileTop += kTilePixels) {
        const int tileBottom = std::min(tileTop + kTilePixels, height);
        for (int tileLeft = 0; tileLeft < width; tileLeft += kTilePixels) {
            const int tileRight = std::min(tileLeft + kTilePixels, width);
            for (int y = tileTop; y < tileBottom; ++y) {
                std::uint8_t* to = target.Pixel(tileLeft, y);
                std::ptrdiff_t from = origin + y * stepY + tileLeft * stepX;
                for (int x = tileLeft; x < tileRight; ++x) {
                    std::memcpy(to, stored + from, PixelBytes);
                    to += PixelBytes;
                    from += stepX;
                }
            }
        }
    }
}

} // namespace

PictureOrientation OrientationOfDisplayMatrix(std::span<const std::int32_t, 9> matrix)
{
    const double a = matrix[0];
    const double b = matrix[1];
    const double c = matrix[3];
    const double d = matrix[4];
    if (NegligibleBeside(b, c, a, d)) {
        // Shown x follows stored x, shown y stored y; a negative entry mirrors that axis.
        return {.SwapsAxes = false, .FromRight = a < 0.0, .FromBottom = d < 0.0};
    }
    if (NegligibleBeside(a, d, b, c)) {
        // Shown x follows stored y (entry c), shown y stored x (entry b).
        return {.SwapsAxes = true, .FromRight = b < 0.0, .FromBottom = c < 0.0};
    }
    return {};
}

PictureOrientation StreamDisplayOrientation(const AVStream& stream)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 31, 102)
    const AVPacketSideData* sideData = av_packet_side_data_get(
        stream.codecpar->coded_side_data, stream.codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    const std::uint8_t* data = sideData != nullptr ? sideData->data : nullptr;
    const std::size_t size = sideData != nullptr ? sideData->size : 0;
#else
    std::size_t size = 0;
    const std::uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
#endif
    std::array<std::int32_t, 9> matrix{};
    if (data == nullptr || size < sizeof matrix) {
        return {};
    }
    // The side data's bytes carry no promise of alignment.
    std::memcpy(matrix.data(), data, sizeof matrix);
    return OrientationOfDisplayMatrix(matrix);
}

void CopyUpright(const std::uint8_t* stored, std::size_t storedStride, int storedWidth, int storedHeight,
                 const PictureOrientation& orientation, imaging::Picture& target)
{
    const int pixelBytes = target.BytesPerPixel();
    const auto stride = static_cast<std::ptrdiff_t>(storedStride);
    if (!orientation.SwapsAxes && !orientation.FromRight) {
        // Whole rows, in their order or upside down.
        for (int y = 0; y < storedHeight; ++y) {
            const int storedRow = orientation.FromBottom ? storedHeight - 1 - y : y;
            std::memcpy(target.Row(y), stored + storedRow * stride, target.Stride());
        }
        return;
    }
    // One step along a stored row and one step down a stored column, each reversed when that
    // axis is counted from its far edge; the origin is the stored pixel that becomes the upright
    // picture's top left.
    const std::ptrdiff_t alongRow = orientation.FromRight ? -pixelBytes : pixelBytes;
    const std::ptrdiff_t downColumn = orientation.FromBottom ? -stride : stride;
    const std::ptrdiff_t lastColumn = static_cast<std::ptrdiff_t>(storedWidth - 1) * pixelBytes;
    const std::ptrdiff_t lastRow = static_cast<std::ptrdiff_t>(storedHeight - 1) * stride;
    const std::ptrdiff_t origin = (orientation.FromRight ? lastColumn : 0) + (orientation.FromBottom ? lastRow : 0);
    const std::ptrdiff_t stepX = orientation.SwapsAxes ? downColumn : alongRow;
    const std::ptrdiff_t stepY = orientation.SwapsAxes ? alongRow : downColumn;
    if (pixelBytes == 4) {
        Gather<4>(stored, origin, stepX, stepY, target);
    } else {
        Gather<3>(stored, origin, stepX, stepY, target);
    }
}

} // namespace velmora::media
