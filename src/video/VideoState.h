// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace velmora {

// The record of the loaded video and its time window. The main window owns the one instance and
// hands it by reference to the player, the time window, the run and the capture. Times are
// microseconds; a FrameCount of 0 means that no video is loaded.
struct VideoState {
    std::int64_t DurationUs = 0;
    std::int64_t FramesPerSecond = 0;
    std::int64_t FrameCount = 0;
    std::int64_t FrameDurationUs = 0;
    std::int32_t VideoWidth = 0;
    std::int32_t VideoHeight = 0;
    double VideoAspect = 0.0;
    std::int64_t StartPointUs = 0;
    std::int64_t EndPointUs = 0;
    double RangeSeconds = 0.0;
    std::int32_t OutputPictureCount = 0;
    std::int64_t PositionUs = 0;
    std::int64_t CurrentFrame = 0;
    std::int64_t PreviewPositionUs = 0;

    bool HasVideo() const { return FrameCount != 0; }
};

} // namespace velmora
