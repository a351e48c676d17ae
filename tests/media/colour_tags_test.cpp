// SPDX-License-Identifier: GPL-3.0-or-later
// Colour tags that a file can fill with numbers no enumerator names (the fuzzer found a stream
// whose transfer tag read 225): they read as unspecified, and reading them is no fault.
#include "media/ColourInfo.h"
#include "media/ColourTags.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <memory>

namespace velmora::media {
namespace {

// Stores a number in an enum field as FFmpeg does when a file holds it, without naming it.
template <typename Enum>
void StoreNumber(Enum& field, int number)
{
    std::memcpy(&field, &number, sizeof number);
}

TEST(ColourTags, NumbersNoEnumeratorNamesReadAsUnspecifiedAndKnownOnesAsThemselves)
{
    AVColorTransferCharacteristic transfer{};
    AVColorPrimaries primaries{};
    AVColorSpace matrix{};
    AVColorRange range{};
    for (const int strange : {225, -1, 1 << 20}) {
        SCOPED_TRACE(strange);
        StoreNumber(transfer, strange);
        StoreNumber(primaries, strange);
        StoreNumber(matrix, strange);
        StoreNumber(range, strange);
        EXPECT_EQ(TransferTag(transfer), AVCOL_TRC_UNSPECIFIED);
        EXPECT_EQ(PrimariesTag(primaries), AVCOL_PRI_UNSPECIFIED);
        EXPECT_EQ(MatrixTag(matrix), AVCOL_SPC_UNSPECIFIED);
        EXPECT_EQ(RangeTag(range), AVCOL_RANGE_UNSPECIFIED);
    }
    EXPECT_EQ(TransferTag(AVCOL_TRC_SMPTE2084), AVCOL_TRC_SMPTE2084);
    EXPECT_EQ(PrimariesTag(AVCOL_PRI_BT2020), AVCOL_PRI_BT2020);
    EXPECT_EQ(MatrixTag(AVCOL_SPC_BT709), AVCOL_SPC_BT709);
    EXPECT_EQ(RangeTag(AVCOL_RANGE_JPEG), AVCOL_RANGE_JPEG);
}

TEST(ColourTags, AStreamWithTagsNoEnumeratorNamesHasNoColourNamed)
{
    const std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
        avformat_alloc_context(), [](AVFormatContext* context) { avformat_free_context(context); });
    ASSERT_NE(format, nullptr);
    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    ASSERT_NE(stream, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    StoreNumber(stream->codecpar->color_trc, 225);
    StoreNumber(stream->codecpar->color_primaries, 225);
    StoreNumber(stream->codecpar->color_space, 225);
    StoreNumber(stream->codecpar->color_range, 225);
    // As a stream that names no colour at all.
    const VideoColour colour = ColourOfStream(*stream);
    const VideoColour untagged;
    EXPECT_EQ(colour.Transfer, untagged.Transfer);
    EXPECT_EQ(colour.Primaries, untagged.Primaries);
    EXPECT_EQ(colour.Matrix, untagged.Matrix);
    EXPECT_EQ(colour.Range, untagged.Range);
}

} // namespace
} // namespace velmora::media
