// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/FrameSource.h"

#include "media/VideoDecoder.h"
#include "video/Preview.h"
#include "video/VideoState.h"

namespace velmora::run {

int PreviewFrameSource::VideoStreamCount() const { return preview_.Decoder().VideoStreamCount(); }

bool PreviewFrameSource::SeekTo(std::int64_t timeUs) { return preview_.MYSeek(timeUs); }

bool PreviewFrameSource::Step() { return preview_.DecodeNext(); }

std::int64_t PreviewFrameSource::CurrentTimeUs() const { return preview_.PictureTimeUs(); }

bool PreviewFrameSource::CopyCurrent(imaging::Picture& picture, imaging::PixelLayout layout)
{
    return preview_.Decoder().CopyToBitmap(picture, layout);
}

void PreviewFrameSource::ProcessEvents() { preview_.ProcessEvents(); }

void PreviewFrameSource::Delay(int ms) { preview_.Delay(ms); }

DecoderFrameSource::DecoderFrameSource(media::IVideoDecoder& decoder, VideoState& state, IPreviewHost& host)
    : state_(state), host_(host), cursor_(decoder, state)
{
}

int DecoderFrameSource::VideoStreamCount() const { return cursor_.Decoder().VideoStreamCount(); }

bool DecoderFrameSource::SeekTo(std::int64_t timeUs)
{
    // The preview's seek, without the picture it would show: the same decoding, the same count
    // of frame durations, so the same pictures are taken. Nobody can give it up.
    cursor_.SeekTo(timeUs, [this] {
        Delay(1);
        return true;
    });
    state_.PreviewPositionUs += state_.FrameDurationUs;
    return true;
}

bool DecoderFrameSource::Step() { return cursor_.DecodeNext(); }

std::int64_t DecoderFrameSource::CurrentTimeUs() const { return cursor_.PictureTimeUs(); }

bool DecoderFrameSource::CopyCurrent(imaging::Picture& picture, imaging::PixelLayout layout)
{
    return cursor_.Decoder().CopyToBitmap(picture, layout);
}

void DecoderFrameSource::ProcessEvents() { host_.ProcessEvents(); }

void DecoderFrameSource::Delay(int ms) { DelayWithEvents(host_, ms); }

} // namespace velmora::run
