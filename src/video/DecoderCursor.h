// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "video/PreviewHost.h"
#include "video/VideoState.h"

#include <cstdint>
#include <functional>

namespace velmora {
namespace media {
class IVideoDecoder;
}

// The decoder's place in the video: seeking to a time and decoding forward. A picture without a
// time of its own is placed by counting frame durations in PreviewPositionUs. Shared by the
// preview, which shows where it lands, and by a run without a display, which only reads.
class DecoderCursor {
public:
    DecoderCursor(media::IVideoDecoder& decoder, VideoState& state) : decoder_(decoder), state_(state) {}

    // Runs after every picture decoded while searching; false gives the search up.
    using Yield = std::function<bool()>;

    // Moves the decoder to the first picture at or after targetUs; past the end of the video, to
    // the last picture. A landing on the very start is searched forward like any other. False
    // when `yield` gave the search up.
    bool SeekTo(std::int64_t targetUs, const Yield& yield);

    // Decodes the next picture and advances PreviewPositionUs by one frame when one comes.
    bool DecodeNext();
    // The decoder's picture time, or PreviewPositionUs when the decoder reports 0 or less.
    std::int64_t PictureTimeUs() const;

    media::IVideoDecoder& Decoder() { return decoder_; }
    const media::IVideoDecoder& Decoder() const { return decoder_; }

private:
    enum class SeekOutcome { Found, RanOutOfPictures, GaveUp };
    SeekOutcome SeekForward(std::int64_t targetUs, const Yield& yield);

    media::IVideoDecoder& decoder_;
    VideoState& state_;
};

// Handles the host's pending events until `ms` milliseconds have passed on the millisecond tick
// counter, waiting for events in between; handles them at least once. A host without an event
// loop handles them once.
void DelayWithEvents(IPreviewHost& host, int ms);

} // namespace velmora
