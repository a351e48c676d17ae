// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velmora {

// Paces playback by the pictures' own times: a picture stays on the screen until the next one is
// due, counted on the clock from the picture that playback started with, so that a video plays at
// the speed it was filmed at however fast the decoder is. The next picture is taken to follow one
// frame duration after the one shown; the wait after each picture then makes up for the time its
// decoding took.
//
// The count starts afresh where the pictures' times leave the clock: when the same picture is
// shown again or an earlier one comes (the window held playback, or a seek went back), when a
// seek jumps ahead, and when the pictures fall far behind the clock (a slow decoder, a busy
// window), which would otherwise be made up by showing the next pictures without a pause.
class PlaybackPacer {
public:
    // Playback starts (again): the next picture starts the count.
    void Restart() { counting_ = false; }

    // The picture of time pictureUs was shown at nowMs on the tick counter; how many milliseconds
    // it should stay before the next one is shown. frameDurationUs is the video's frame duration
    // (a guess of 40 ms stands in for none).
    int HoldMs(std::int64_t pictureUs, std::int64_t nowMs, std::int64_t frameDurationUs);

    // A step further than this from one picture to the next is taken for a seek; pictures later
    // than this behind the clock start the count again.
    static constexpr std::int64_t kMaxStepUs = 250'000;
    static constexpr std::int64_t kMaxLateUs = 250'000;

private:
    void StartCount(std::int64_t pictureUs, std::int64_t nowUs);

    bool counting_ = false;
    std::int64_t firstPictureUs_ = 0;
    std::int64_t firstShownUs_ = 0;
    std::int64_t lastPictureUs_ = 0;
};

} // namespace velmora
