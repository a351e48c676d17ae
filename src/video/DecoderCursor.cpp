// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/DecoderCursor.h"

#include "media/VideoDecoder.h"

namespace velmora {

bool DecoderCursor::SeekTo(std::int64_t targetUs, const Yield& yield)
{
    // Past the last picture the search runs out of pictures; the decoder still holds the last one,
    // which is the one taken.
    if (SeekForward(targetUs, yield) == Reach::GaveUp) {
        return false;
    }
    // The count after a seek runs one frame ahead of the picture found, so that the next decode
    // toward a time measures from where that picture ends; the preview and a run without a
    // display count alike and take the same pictures.
    state_.PreviewPositionUs += state_.FrameDurationUs;
    return true;
}

DecoderCursor::Reach DecoderCursor::SeekForward(std::int64_t targetUs, const Yield& yield)
{
    decoder_.Seek(targetUs);
    state_.PreviewPositionUs = targetUs;

    // The decoder may need a few packets before its first picture after a seek.
    constexpr int kFirstPictureTries = 10;
    bool decoded = false;
    for (int attempt = 0; attempt < kFirstPictureTries && !decoded; ++attempt) {
        decoded = decoder_.DecodeToward(targetUs);
    }
    // Pictures counted from where the decoder landed: the nominal time of a picture whose own time
    // is unknown (0) after a landing on the very start.
    std::int64_t picturesSinceLanding = 0;
    std::int64_t pictureTimeUs = 0;
    if (decoded) {
        state_.PreviewPositionUs += state_.FrameDurationUs;
        CountLeftOutPictures();
        pictureTimeUs = decoder_.PTS();
        if (pictureTimeUs <= 0 && targetUs <= 0) {
            return Reach::Found; // landed on the very start, which is the target
        }
    }

    while (pictureTimeUs < targetUs) {
        state_.PreviewPositionUs += state_.FrameDurationUs;
        if (!decoder_.DecodeToward(targetUs)) {
            return Reach::RanOutOfPictures;
        }
        CountLeftOutPictures();
        ++picturesSinceLanding;
        const std::int64_t pts = decoder_.PTS();
        pictureTimeUs = pts > 0 ? pts : picturesSinceLanding * state_.FrameDurationUs;
        if (yield && !yield()) {
            return Reach::GaveUp;
        }
    }
    return Reach::Found;
}

DecoderCursor::Reach DecoderCursor::DecodeOnTo(std::int64_t targetUs, const Yield& yield)
{
    while (PictureTimeUs() < targetUs) {
        if (!DecodeNextToward(targetUs)) {
            return Reach::RanOutOfPictures;
        }
        if (yield && !yield()) {
            return Reach::GaveUp;
        }
    }
    return Reach::Found;
}

bool DecoderCursor::DecodeNext()
{
    if (!decoder_.Decode()) {
        return false;
    }
    state_.PreviewPositionUs += state_.FrameDurationUs;
    return true;
}

bool DecoderCursor::DecodeNextToward(std::int64_t targetUs)
{
    if (!decoder_.DecodeToward(targetUs)) {
        return false;
    }
    state_.PreviewPositionUs += state_.FrameDurationUs;
    CountLeftOutPictures();
    return true;
}

void DecoderCursor::CountLeftOutPictures()
{
    state_.PreviewPositionUs += state_.FrameDurationUs * decoder_.PicturesLeftOut();
}

std::int64_t DecoderCursor::PictureTimeUs() const
{
    const std::int64_t pts = decoder_.PTS();
    return pts > 0 ? pts : state_.PreviewPositionUs;
}

void DelayWithEvents(IPreviewHost& host, int ms)
{
    if (!host.HasEventLoop()) {
        host.ProcessEvents();
        return;
    }
    const std::int64_t start = host.TickCountMs();
    for (;;) {
        host.ProcessEvents();
        const std::int64_t remaining = static_cast<std::int64_t>(ms) - (host.TickCountMs() - start);
        if (remaining <= 0) {
            return;
        }
        host.WaitForEvents(static_cast<int>(remaining));
    }
}

void EventPacer::Tick()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastHandled_ < kInterval) {
        return;
    }
    host_.ProcessEvents();
    // Counted from the end of the handling: a slow handler does not make the next one come sooner.
    lastHandled_ = std::chrono::steady_clock::now();
}

} // namespace velmora
