// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "video/VideoState.h"

#include <string>

namespace velmora {
namespace media {
class IVideoDecoder;
}

inline constexpr const char* kLaunchErrorText = "Launch error, please reinstall.";
inline constexpr const char* kUnrecognizedVideoText = "Fail to recognize the video format!";

enum class LoadStage {
    Loaded,          // everything derived, first picture decoded
    LibrariesMissing,// nothing changed
    OpenFailed,      // decoder closed the previous file; VideoState unchanged
    ProbeFailed,     // VideoState keeps what the derivation had assigned before the fault
};

struct LoadResult {
    LoadStage Stage = LoadStage::Loaded;
    std::string Message; // the exact text to show the user; empty when loaded
    std::string Reason;  // why it failed, in the decoder's words; empty when it has none
    bool Ok() const { return Stage == LoadStage::Loaded; }
};

// How the load reads up to its first picture. KeyFramesAhead is for a run of the key frames alone
// that follows at once: the load reads key frames only, so that the key frames after the first,
// which the decoder's frame threads begin while the first is decoded, are the run's next pictures
// instead of work thrown away. The first picture is then the stream's first key frame.
enum class LoadReading { EveryFrame, KeyFramesAhead };

// Opens and probes a video and derives the values of VideoState: duration, frame rate (whole
// frames per second), frame count, frame duration, size, aspect, the full time window (with its
// RangeSeconds), positions back to 0; then decodes the first picture. OutputPictureCount depends
// on the pictures-per-second box and is the caller's (RecountOutputPictures), like the
// presentation (texts, buttons, preview).
// Failures: LibrariesMissing changes nothing; OpenFailed leaves VideoState as it was (the decoder
// has closed the earlier file); ProbeFailed leaves the fields assigned before the fault (a frame
// count of 0 included) and the rest as they were.
LoadResult LoadVideo(media::IVideoDecoder& decoder, const std::string& path, VideoState& state,
                     LoadReading reading = LoadReading::EveryFrame);

// The frame-rate rule: whole frames per second from a rational rate. A zero denominator or a
// negative rate throws std::domain_error.
std::int64_t WholeFramesPerSecond(int num, int den);

// "Original Info: hh:mm:ss / W x H / N FPS".
std::string OriginalInfoText(const VideoState& state);

// Pictures per second typed in the frames box, read in the user's locale; fallback when unreadable.
double ParsePicturesPerSecond(const std::string& text, double fallback);

// RangeSeconds and OutputPictureCount from the time window and the pictures-per-second text
// (1 when unreadable).
void RecountOutputPictures(VideoState& state, const std::string& picturesPerSecondText);
// The same from a rate already read.
void RecountOutputPictures(VideoState& state, double picturesPerSecond);

} // namespace velmora
