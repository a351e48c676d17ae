// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/DecoderCursor.h"

#include "media/VideoDecoder.h"

#include <chrono>

namespace velmora {

namespace {

// Whole milliseconds of a monotonic clock: the tick counter a delay counts on.
std::int64_t TickCountMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool DecoderCursor::SeekTo(std::int64_t targetUs, const Yield& yield)
{
    const SeekOutcome outcome = SeekForward(targetUs, yield);
    if (outcome == SeekOutcome::GaveUp) {
        return false;
    }
    if (outcome == SeekOutcome::RanOutOfPictures && !decoder_.HasPicture() && decoder_.PTS() > 0 &&
        decoder_.PTS() < targetUs) {
        // The search passed the last picture, which the decoder no longer holds once it has
        // reported the end; look for that picture again so that it is the one taken.
        if (SeekForward(decoder_.PTS(), yield) == SeekOutcome::GaveUp) {
            return false;
        }
    }
    return true;
}

DecoderCursor::SeekOutcome DecoderCursor::SeekForward(std::int64_t targetUs, const Yield& yield)
{
    decoder_.Seek(targetUs);
    state_.PreviewPositionUs = targetUs;

    // The decoder may need a few packets before its first picture after a seek.
    constexpr int kFirstPictureTries = 10;
    bool decoded = false;
    for (int attempt = 0; attempt < kFirstPictureTries && !decoded; ++attempt) {
        decoded = decoder_.Decode();
    }
    // Pictures counted from where the decoder landed: the nominal time of a picture whose own time
    // is unknown (0) after a landing on the very start.
    std::int64_t picturesSinceLanding = 0;
    std::int64_t pictureTimeUs = 0;
    if (decoded) {
        state_.PreviewPositionUs += state_.FrameDurationUs;
        pictureTimeUs = decoder_.PTS();
        if (pictureTimeUs <= 0 && targetUs <= 0) {
            return SeekOutcome::Found; // landed on the very start, which is the target
        }
    }

    while (pictureTimeUs < targetUs) {
        state_.PreviewPositionUs += state_.FrameDurationUs;
        if (!decoder_.Decode()) {
            return SeekOutcome::RanOutOfPictures;
        }
        ++picturesSinceLanding;
        const std::int64_t pts = decoder_.PTS();
        pictureTimeUs = pts > 0 ? pts : picturesSinceLanding * state_.FrameDurationUs;
        if (yield && !yield()) {
            return SeekOutcome::GaveUp;
        }
    }
    return SeekOutcome::Found;
}

bool DecoderCursor::DecodeNext()
{
    if (!decoder_.Decode()) {
        return false;
    }
    state_.PreviewPositionUs += state_.FrameDurationUs;
    return true;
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
    const std::int64_t start = TickCountMs();
    for (;;) {
        host.ProcessEvents();
        const std::int64_t remaining = static_cast<std::int64_t>(ms) - (TickCountMs() - start);
        if (remaining <= 0) {
            return;
        }
        host.WaitForEvents(static_cast<int>(remaining));
    }
}

} // namespace velmora
