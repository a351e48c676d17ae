// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/KeyFrameSeek.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <limits>

namespace velmora::media {
namespace {

// How far a seek that landed after its target goes back first; each further try goes back twice as
// far.
constexpr std::int64_t kSeekBackStepUs = 1'000'000;

} // namespace

KeyFrameSearch ReadToKeyFrame(AVFormatContext& format, int stream, std::int64_t target, bool stopPastTarget,
                              std::int64_t endPosition, AVPacket& keyFrame)
{
    for (;;) {
        av_packet_unref(&keyFrame);
        if (av_read_frame(&format, &keyFrame) < 0) {
            return KeyFrameSearch::Ended;
        }
        if (keyFrame.stream_index != stream) {
            continue;
        }
        if (endPosition >= 0 && keyFrame.pos >= endPosition) {
            av_packet_unref(&keyFrame);
            return KeyFrameSearch::Ended;
        }
        const std::int64_t time = keyFrame.pts != AV_NOPTS_VALUE ? keyFrame.pts : keyFrame.dts;
        if ((keyFrame.flags & AV_PKT_FLAG_KEY) != 0) {
            return time == AV_NOPTS_VALUE || time <= target ? KeyFrameSearch::AtOrBeforeTarget
                                                            : KeyFrameSearch::AfterTarget;
        }
        // A picture that lies after the target and comes before any key frame: the key frame that
        // the target's picture is decoded from was passed before the landing.
        if (stopPastTarget && time != AV_NOPTS_VALUE && time > target) {
            av_packet_unref(&keyFrame);
            return KeyFrameSearch::AfterTarget;
        }
    }
}

int PositionInput(AVFormatContext& format, int stream, std::int64_t timestamp)
{
    // The key frame at or before the timestamp; formats that cannot seek that way fall back to the
    // older call, which lands on the nearest key frame before.
    int result = avformat_seek_file(&format, stream, INT64_MIN, timestamp, timestamp, 0);
    if (result < 0) {
        result = av_seek_frame(&format, stream, timestamp, AVSEEK_FLAG_BACKWARD);
    }
    return result;
}

int RewindInput(AVFormatContext& format)
{
    if ((format.iformat->flags & AVFMT_NO_BYTE_SEEK) != 0) {
        return AVERROR(ENOSYS);
    }
    return av_seek_frame(&format, -1, 0, AVSEEK_FLAG_BYTE);
}

KeyFrameLanding SeekToKeyFrameAtOrBefore(AVFormatContext& format, int stream, std::int64_t target, AVPacket& keyFrame)
{
    // Not every container lands where it is asked to. One without an index of its key frames (an
    // MPEG transport stream) searches its packets' decoding times, lands on whatever packet comes
    // there, often after the key frame that the target's picture is decoded from, and its pictures
    // up to the next key frame cannot be decoded; one that indexes decoding times may land on a key
    // frame that is shown after the target. So the landing is checked: the packets before the first
    // key frame are dropped, and when that key frame is shown after the target, or the packets pass
    // the target before one comes, the seek goes back further, twice as far each time, until the
    // landing is right or lies before the video's first picture.
    const AVStream* video = format.streams[stream];
    const std::int64_t firstStep = std::max<std::int64_t>(1, av_rescale_q(kSeekBackStepUs, AV_TIME_BASE_Q, video->time_base));
    const std::int64_t videoStart = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    constexpr std::int64_t kLongestStep = std::numeric_limits<std::int64_t>::max() / 4;
    KeyFrameLanding landing;
    std::int64_t backStep = 0;
    for (;;) {
        const std::int64_t landingTarget = target - backStep;
        bool fromTheStart = landingTarget < videoStart - firstStep || backStep >= kLongestStep;
        landing.Result = PositionInput(format, stream, landingTarget);
        if (landing.Result < 0 && backStep > 0) {
            // Going back further than the container can: its very beginning is the last landing.
            landing.Result = RewindInput(format);
            fromTheStart = true;
        }
        if (landing.Result < 0) {
            return landing;
        }
        // From the start, the video's first key frame is the landing, wherever it lies.
        const KeyFrameSearch found = ReadToKeyFrame(format, stream, target, !fromTheStart, -1, keyFrame);
        if (found != KeyFrameSearch::Ended && (found == KeyFrameSearch::AtOrBeforeTarget || fromTheStart)) {
            landing.KeyFrameRead = true;
            return landing;
        }
        av_packet_unref(&keyFrame);
        if (fromTheStart) {
            // Not one key frame in the whole stream: it does not mark them. Its pictures are decoded
            // from wherever the container lands.
            landing.KeyFramesMarked = false;
            landing.Result = PositionInput(format, stream, target);
            return landing;
        }
        backStep = backStep == 0 ? firstStep : std::min(backStep * 2, kLongestStep);
    }
}

} // namespace velmora::media
