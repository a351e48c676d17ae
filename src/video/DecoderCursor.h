// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "video/PreviewHost.h"
#include "video/VideoState.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace velmora {
namespace media {
class IVideoDecoder;
}

// The decoder's place in the video: seeking to a time and decoding forward. A picture without a
// time of its own is placed by counting frame durations in PreviewPositionUs. Shared by the
// preview, which shows where it lands, and by a run without a display, which only reads.
//
// Decoding toward a time leaves out the pictures before it that no other picture refers to (where
// the decoder can); they still count their frame durations, so PreviewPositionUs counts as if each
// had been decoded.
class DecoderCursor {
public:
    DecoderCursor(media::IVideoDecoder& decoder, VideoState& state) : decoder_(decoder), state_(state) {}

    // Runs after every picture decoded while searching; false gives the search up.
    using Yield = std::function<bool()>;

    enum class Reach { Found, RanOutOfPictures, GaveUp };

    // Moves the decoder to the first picture at or after targetUs; past the end of the video, to
    // the last picture. A landing on the very start is searched forward like any other. Where
    // the picture is found, PreviewPositionUs ends one frame duration past the count that found
    // it. False when `yield` gave the search up, the count left where the search stopped.
    bool SeekTo(std::int64_t targetUs, const Yield& yield);

    // Decodes on, without seeking, to the first picture at or after targetUs. When the pictures run
    // out first, the decoder holds the last one if it can keep it.
    Reach DecodeOnTo(std::int64_t targetUs, const Yield& yield);

    // Decodes the next picture and advances PreviewPositionUs by one frame when one comes.
    bool DecodeNext();
    // The same, for a caller that wants the first picture at or after targetUs (see above).
    bool DecodeNextToward(std::int64_t targetUs);
    // The decoder's picture time, or PreviewPositionUs when the decoder reports 0 or less.
    std::int64_t PictureTimeUs() const;

    media::IVideoDecoder& Decoder() { return decoder_; }
    const media::IVideoDecoder& Decoder() const { return decoder_; }

private:
    Reach SeekForward(std::int64_t targetUs, const Yield& yield);
    // The frame durations of the pictures the last decode left out.
    void CountLeftOutPictures();

    media::IVideoDecoder& decoder_;
    VideoState& state_;
};

// Handles the host's pending events until `ms` milliseconds have passed on the millisecond tick
// counter, waiting for events in between; handles them at least once. A host without an event
// loop handles them once.
void DelayWithEvents(IPreviewHost& host, int ms);

// Keeps a window answering during long work without slowing the work down: the host's pending
// events are handled when a few milliseconds have passed since they last were, never by sleeping.
class EventPacer {
public:
    explicit EventPacer(IPreviewHost& host) : host_(host) {}

    // Handles the pending events when their time has come.
    void Tick();

private:
    // Short enough that a click or a key is answered at once, long enough that handling events
    // costs nothing next to decoding.
    static constexpr std::chrono::milliseconds kInterval{10};

    IPreviewHost& host_;
    std::chrono::steady_clock::time_point lastHandled_{};
};

} // namespace velmora
