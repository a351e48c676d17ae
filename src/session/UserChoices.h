// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frames/PictureEffect.h"
#include "imaging/PictureOptions.h"
#include "run/FrameChoice.h"
#include "run/FrameIndex.h"
#include "run/PictureNames.h"
#include "run/PictureRate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::session {

// The pictures per second a run takes when the user chose none.
inline constexpr double kDefaultPicturesPerSecond = 1.0;
// How long each frame of an animated GIF shows when the user chose nothing else.
inline constexpr double kDefaultGifDelaySeconds = imaging::PictureOptions{}.AniDelaySeconds;

// What the user chose for the pictures of a run or a capture, typed, each with its default here
// and nowhere else. A front end fills it from its controls or its command line.
struct UserChoices {
    imaging::PictureOptions Picture; // format and its options, the GIF delay included
    imaging::SizeOptions Size; // as numbers
    PictureEffect Effect = PictureEffect::None;
    run::PictureRate Rate{kDefaultPicturesPerSecond};
    std::string OutputFolder;
    // The time window; the whole video where a bound is not given.
    std::optional<std::int64_t> StartUs;
    std::optional<std::int64_t> EndUs;
    // Which frames: by the rate above unless a choice by frame is made.
    run::FrameChoice Frames;
    std::string NameTemplate = run::PictureNameTemplate::kDefault;
    run::FrameIndexFormat Index = run::FrameIndexFormat::None;
    // The report lists every picture's frame (see run::RunSettings::RecordFrames).
    bool RecordFrames = false;
};

} // namespace velmora::session
