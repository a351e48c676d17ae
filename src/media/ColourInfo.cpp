// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/ColourInfo.h"
#include "media/ColourTags.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

#include <string>

namespace velmora::media {

namespace {

// Gathers what a video states about its colour and brightness, from the stream's parameters and
// side data and from decoded frames. ColourOfStream builds a VideoColour, and AddFrameLight then
// fills in, from a frame, light values that the stream left unset. HdrTransferOf and PeakNitsOf
// each judge a single frame by itself and use no VideoColour.
std::string NameOr(const char* name)
{
    return name != nullptr ? std::string(name) : std::string("unknown");
}

// Side data of the stream as the demuxer found it (in the container or the codec's headers).
const std::uint8_t* StreamSideData(const AVStream& stream, AVPacketSideDataType type)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
    const AVPacketSideData* data = av_packet_side_data_get(stream.codecpar->coded_side_data,
                                                           stream.codecpar->nb_coded_side_data, type);
    // Points into the stream's own side data, so it must not be freed or outlive the stream. The
    // caller casts it to the struct that belongs to the type it asked for.
    return data != nullptr ? data->data : nullptr;
#else
    for (int index = 0; index < stream.nb_side_data; ++index) {
        if (stream.side_data[index].type == type) {
            return stream.side_data[index].data;
        }
    }
    return nullptr;
#endif
}

} // namespace

VideoColour ColourOfStream(const AVStream& stream)
{
    const AVCodecParameters& parameters = *stream.codecpar;
    VideoColour colour;
    // An unspecified tag leaves the field at its default, while a specified one that FFmpeg cannot
    // name becomes "unknown". The three tags below follow the same rule.
    if (const AVColorTransferCharacteristic transfer = TransferTag(parameters.color_trc); transfer != AVCOL_TRC_UNSPECIFIED) {
        colour.Transfer = NameOr(av_color_transfer_name(transfer));
    }
    if (const AVColorPrimaries primaries = PrimariesTag(parameters.color_primaries); primaries != AVCOL_PRI_UNSPECIFIED) {
        colour.Primaries = NameOr(av_color_primaries_name(primaries));
    }
    if (const AVColorSpace matrix = MatrixTag(parameters.color_space); matrix != AVCOL_SPC_UNSPECIFIED) {
        colour.Matrix = NameOr(av_color_space_name(matrix));
    }
    if (const AVColorRange range = RangeTag(parameters.color_range); range != AVCOL_RANGE_UNSPECIFIED) {
        colour.Range = NameOr(av_color_range_name(range));
    }
    if (const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(parameters.format))) {
        // The first component stands for all: 10 for yuv420p10, for example. A format without a
        // descriptor leaves the field alone.
        colour.BitsPerSample = format->comp[0].depth;
    }
    // The metadata may carry primaries alone, so the luminances count only when has_luminance is
    // set.
    if (const auto* mastering = reinterpret_cast<const AVMasteringDisplayMetadata*>(
            StreamSideData(stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA));
        mastering != nullptr && mastering->has_luminance) {
        colour.MasteringMaxNits = av_q2d(mastering->max_luminance);
        colour.MasteringMinNits = av_q2d(mastering->min_luminance);
    }
    if (const auto* light = reinterpret_cast<const AVContentLightMetadata*>(
            StreamSideData(stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL))) {
        colour.MaxContentLightNits = static_cast<int>(light->MaxCLL);
        colour.MaxFrameAverageLightNits = static_cast<int>(light->MaxFALL);
    }
    return colour;
}

void AddFrameLight(const AVFrame& frame, VideoColour& colour)
{
    // The maximum alone decides, and both limits are written together, so a pair never mixes
    // stream and frame values.
    if (const AVFrameSideData* data = av_frame_get_side_data(&frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA);
        data != nullptr && !colour.MasteringMaxNits) {
        const auto& mastering = *reinterpret_cast<const AVMasteringDisplayMetadata*>(data->data);
        if (mastering.has_luminance) {
            colour.MasteringMaxNits = av_q2d(mastering.max_luminance);
            colour.MasteringMinNits = av_q2d(mastering.min_luminance);
        }
    }
    if (const AVFrameSideData* data = av_frame_get_side_data(&frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL);
        data != nullptr && !colour.MaxContentLightNits) {
        const auto& light = *reinterpret_cast<const AVContentLightMetadata*>(data->data);
        colour.MaxContentLightNits = static_cast<int>(light.MaxCLL);
        colour.MaxFrameAverageLightNits = static_cast<int>(light.MaxFALL);
    }
}

std::optional<HdrTransfer> HdrTransferOf(const AVFrame& frame)
{
    // PQ and HLG are told by the transfer tag alone; any other tag, unspecified included, gives no
    // value.
    switch (TransferTag(frame.color_trc)) {
    case AVCOL_TRC_SMPTE2084:
        return HdrTransfer::Pq;
    case AVCOL_TRC_ARIB_STD_B67:
        return HdrTransfer::Hlg;
    default:
        return std::nullopt;
    }
}

double PeakNitsOf(const AVFrame& frame)
{
    if (const AVFrameSideData* data = av_frame_get_side_data(&frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
        const auto& light = *reinterpret_cast<const AVContentLightMetadata*>(data->data);
        // A MaxCLL of 0 means unknown, so the search goes on to the mastering display's peak:
        // MaxCLL 0 with a max_luminance of 10000000/10000 gives 1000 nits.
        if (light.MaxCLL > 0) {
            return light.MaxCLL;
        }
    }
    if (const AVFrameSideData* data = av_frame_get_side_data(&frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
        const auto& mastering = *reinterpret_cast<const AVMasteringDisplayMetadata*>(data->data);
        // The denominator is tested first because av_q2d divides by it, and a positive number over
        // 0 would give infinity, which passes the test for being above 0.
        if (mastering.has_luminance && mastering.max_luminance.den != 0 && av_q2d(mastering.max_luminance) > 0) {
            return av_q2d(mastering.max_luminance);
        }
    }
    // Reached when neither kind of side data holds a usable peak, so the caller gets a figure for
    // every frame.
    return kDefaultHdrPeakNits;
}

} // namespace velmora::media
