// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/VideoDecoder.h"
#include "run/ContentSelection.h"
#include "run/FrameChoice.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

// Where the pictures of a choice by content will fall, before a run: the same selection the run
// makes, on a decoder of the caller's own, so that a dialog can show the frames (and tune the
// thresholds) while it is open. It works on the caller's thread, which may be any: a front end
// runs it in the background and stops it through the stop token.
namespace velmora {
struct VideoState;
}

namespace velmora::run {

// The choice and the time window a scan covers, as the run would take them.
struct ContentScanRequest {
    FrameChoice Choice;
    std::int64_t StartUs = 0;
    std::int64_t EndUs = 0;
    std::int64_t VideoEndUs = 0;       // the video's duration, for a list of times
    double FramesPerSecond = 25.0;     // the video's rate: the span a fade is looked for over
    // By rate: the time between two pictures (PictureStepUs) and the run's count of pictures
    // (VideoState::OutputPictureCount at that rate).
    std::int64_t PictureStepUs = 1'000'000;
    std::int64_t PictureCount = 0;
};

// The request for a run of the loaded video with this choice, over its time window, at this rate
// (for a choice by rate): what a run takes, so that a scan of it finds the run's frames.
ContentScanRequest ScanRequestFor(const FrameChoice& choice, const VideoState& state, double picturesPerSecond);

// One picture the run would write: its frame, and the score it was chosen by (see ContentPick).
struct ContentMark {
    ChosenFrame Frame;
    double Score = 0.0;
};

struct ContentScanOutcome {
    std::vector<ContentMark> Marks;    // in frame order
    std::int32_t LeftOutAsSimilar = 0; // chosen but left out as near-duplicates
    bool Stopped = false;              // the stop token asked: the marks are those found so far
    // Why the scan could not go on (a list past the video's end, frames that cannot be counted);
    // empty when it could.
    std::string Failure;
};

// How far a scan has come: frames offered so far of all it will offer.
using ContentScanProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The frames of the video that a choice by content (or any choice with SkipSimilarBelow) offers
// to its selection, in order: every frame of the time window for a choice by content, else the
// frames the choice names (by rate: the first frame at or after each picture's time). Throws
// std::invalid_argument as ChooseFrames does.
std::vector<ChosenFrame> FramesToOffer(const ContentScanRequest& request, const std::vector<media::FrameStamp>& stamps);

// Decodes the frames FramesToOffer names with `decoder` (open on the video, used by nothing else
// meanwhile) and returns the frames a run with the same choice writes. `stamps`: the decoder's
// FrameStamps. Stops soon after `stop` is asked, with the marks found so far.
ContentScanOutcome ScanContent(media::IVideoDecoder& decoder, const std::vector<media::FrameStamp>& stamps,
                               const ContentScanRequest& request, std::stop_token stop,
                               const ContentScanProgress& progress = {});

} // namespace velmora::run
