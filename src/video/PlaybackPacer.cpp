// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/PlaybackPacer.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr std::int64_t kGuessedFrameDurationUs = 40'000;

} // namespace

void PlaybackPacer::StartCount(std::int64_t pictureUs, std::int64_t nowUs)
{
    counting_ = true;
    firstPictureUs_ = pictureUs;
    firstShownUs_ = nowUs;
}

int PlaybackPacer::HoldMs(std::int64_t pictureUs, std::int64_t nowMs, std::int64_t frameDurationUs)
{
    const std::int64_t frameUs = frameDurationUs > 0 ? frameDurationUs : kGuessedFrameDurationUs;
    const std::int64_t nowUs = nowMs * 1000;
    if (!counting_ || pictureUs <= lastPictureUs_ || pictureUs - lastPictureUs_ > kMaxStepUs) {
        StartCount(pictureUs, nowUs);
    }
    lastPictureUs_ = pictureUs;
    std::int64_t nextDueUs = firstShownUs_ + (pictureUs - firstPictureUs_) + frameUs;
    if (nowUs - nextDueUs > kMaxLateUs) {
        // Counted so that the next picture is due now: it comes without a pause, the ones after it
        // at their pace again.
        StartCount(pictureUs, nowUs - frameUs);
        nextDueUs = nowUs;
    }
    const std::int64_t holdUs = std::max<std::int64_t>(0, nextDueUs - nowUs);
    return static_cast<int>((holdUs + 999) / 1000);
}

} // namespace velmora
