// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/FrameSource.h"

#include "media/VideoDecoder.h"
#include "video/Preview.h"

namespace velmora::run {

// Puts two ways of moving through a video behind one set of calls. The preview version hands each
// call on, so a seek the user gave up comes back as false from the preview itself. The decoder
// version moves a cursor and passes it a callback that ticks the pacer, which is how events get
// handled in the middle of a long seek.
bool PreviewFrameSource::SeekTo(std::int64_t timeUs) { return preview_.MYSeek(timeUs); }

bool PreviewFrameSource::DecodeOnTo(std::int64_t timeUs) { return preview_.DecodeOnTo(timeUs); }

bool PreviewFrameSource::StepToward(std::int64_t timeUs) { return preview_.DecodeNextToward(timeUs); }

std::int64_t PreviewFrameSource::CurrentTimeUs() const { return preview_.PictureTimeUs(); }

const media::IVideoDecoder& PreviewFrameSource::Decoder() const { return preview_.Decoder(); }

media::IVideoDecoder& PreviewFrameSource::Decoder() { return preview_.Decoder(); }

void PreviewFrameSource::ProcessEvents() { preview_.ProcessEvents(); }

void PreviewFrameSource::Delay(int ms) { preview_.Delay(ms); }

void PreviewFrameSource::KeepResponsive() { preview_.KeepResponsive(); }

DecoderFrameSource::DecoderFrameSource(media::IVideoDecoder& decoder, VideoState& state, IPreviewHost& host)
    : host_(host), cursor_(decoder, state), pacer_(host)
{
}

// The callback's constant true tells the cursor to carry on, so no seek ends early and the result
// is true even when the video ended before timeUs.
bool DecoderFrameSource::SeekTo(std::int64_t timeUs)
{
    // The preview's seek, without the picture it would show: the same decoding, the same count
    // of frame durations, so the same pictures are taken. Nobody can give it up.
    cursor_.SeekTo(timeUs, [this] {
        KeepResponsive();
        return true;
    });
    return true;
}

bool DecoderFrameSource::DecodeOnTo(std::int64_t timeUs)
{
    cursor_.DecodeOnTo(timeUs, [this] {
        KeepResponsive();
        return true;
    });
    return true;
}

// No callback goes in here, so a caller that loops over steps has to call KeepResponsive between
// them.
bool DecoderFrameSource::StepToward(std::int64_t timeUs) { return cursor_.DecodeNextToward(timeUs); }

std::int64_t DecoderFrameSource::CurrentTimeUs() const { return cursor_.PictureTimeUs(); }

void DecoderFrameSource::ProcessEvents() { host_.ProcessEvents(); }

void DecoderFrameSource::Delay(int ms) { DelayWithEvents(host_, ms); }

void DecoderFrameSource::KeepResponsive() { pacer_.Tick(); }

} // namespace velmora::run
