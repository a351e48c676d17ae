// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/MediaKind.h"

#include "media/AvErrorText.h"
#include "media/InputFile.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <string_view>

namespace velmora::media {
namespace {

// Demuxers that read picture files: FFmpeg opens a PNG or a JPEG as a video stream of one frame,
// and an animated GIF or PNG as frames too; none of them is a video to take pictures of.
bool IsPictureDemuxer(std::string_view name)
{
    constexpr std::string_view kPipeSuffix = "_pipe";
    const bool pipe = name.size() > kPipeSuffix.size() && name.substr(name.size() - kPipeSuffix.size()) == kPipeSuffix;
    return pipe || name == "image2" || name == "gif" || name == "apng" || name == "webp" || name == "ico" ||
           name == "alias_pix" || name == "brender_pix";
}

MediaKindResult Result(MediaKind kind, std::string reason) { return MediaKindResult{kind, std::move(reason)}; }

} // namespace

MediaKindResult ProbeMediaKind(const std::string& path)
{
    OpenedInput input = OpenInputFile(path);
    if (!input.Context) {
        return Result(MediaKind::Unreadable, input.Error);
    }
    AVFormatContext* context = input.Context.get();
    const std::string_view demuxer = context->iformat != nullptr && context->iformat->name != nullptr
                                         ? std::string_view(context->iformat->name)
                                         : std::string_view();
    if (IsPictureDemuxer(demuxer)) {
        return Result(MediaKind::StillPicture, "a picture file, not a video");
    }
    const int found = avformat_find_stream_info(context, nullptr);
    if (found < 0) {
        return Result(MediaKind::Unreadable, "its streams cannot be read: " + AvErrorText(found));
    }
    bool sound = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            return Result(MediaKind::Video, {});
        }
        sound = sound || type == AVMEDIA_TYPE_AUDIO;
    }
    return sound ? Result(MediaKind::SoundOnly, "it holds sound only, no video stream")
                 : Result(MediaKind::Unreadable, "it holds no video stream");
}

} // namespace velmora::media
