// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <cstddef>

namespace velmora::imaging {

// The processors this process may run on (its affinity, as `taskset` sets it), at least one.
std::size_t UsableProcessors();

// The threads one encoding that can share its work (AV1, JPEG XL) uses, held for as long as it
// works. A run encodes its pictures side by side, one encoding for each processor: the threads
// of all encodings under way together should not outnumber the processors, or they only take
// turns and wait for each other. An encoding therefore gets the processors the encodings under
// way beside it leave (one each), at least one thread and at most eight; a lone picture, such as
// a capture, gets the whole machine up to eight. A small picture gets one thread: its tiles are
// too few to share, and starting threads costs more than it saves.
class EncoderThreadShare {
public:
    explicit EncoderThreadShare(const Picture& picture);
    EncoderThreadShare(int width, int height);
    ~EncoderThreadShare();
    EncoderThreadShare(const EncoderThreadShare&) = delete;
    EncoderThreadShare& operator=(const EncoderThreadShare&) = delete;

    std::size_t Threads() const { return threads_; }

private:
    std::size_t threads_ = 1;
};

} // namespace velmora::imaging
