// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/VideoDecoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::run {

// How a run chooses the frames it takes pictures of. Frame numbers count from 0, the stream's
// first picture, in the order the pictures are shown.
enum class FrameChoiceMode {
    PicturesPerSecond, // the run's rate: one picture per step of time (the default)
    EveryNthFrame,     // frames first, first + N, first + 2N, ... of the time window
    FrameList,         // the frames a list names, whatever the time window
    TimeList,          // for each listed time, the first frame at or after it
    KeyFrames,         // the stream's key frames inside the time window
    Scenes,            // the first frame of each new shot inside the time window (ContentSelection.h)
};

// The scene threshold and the near-duplicate threshold when the user names none: content
// differences in percent (imaging::ContentDifference). Two shots of different subjects differ by
// 10 or more, the frames of one moving shot by less than 5; a picture and its copy re-encoded or
// lit a shade differently by less than 1.
inline constexpr double kDefaultSceneThreshold = 6.0;
inline constexpr double kDefaultSimilarThreshold = 1.5;

// A range of frame numbers, both ends included.
struct FrameRange {
    std::int64_t First = 0;
    std::int64_t Last = 0;
};

struct FrameChoice {
    FrameChoiceMode Mode = FrameChoiceMode::PicturesPerSecond;
    std::int64_t EveryN = 1;          // EveryNthFrame
    std::vector<FrameRange> Frames;   // FrameList, in rising order
    std::vector<std::int64_t> TimesUs; // TimeList, counted from the video's first picture, rising
    std::vector<std::string> TimeTexts; // TimeList, each time as the user wrote it, for messages
    double SceneThreshold = kDefaultSceneThreshold; // Scenes: the least difference that starts a shot
    // PicturesPerSecond and EveryNthFrame: of each interval's frames the sharpest, not the first.
    bool Sharpest = false;
    // Any mode: a picture that differs from the last one written by less than this is left out.
    std::optional<double> SkipSimilarBelow;

    bool ByRate() const { return Mode == FrameChoiceMode::PicturesPerSecond; }
    // Whether the frames are chosen by what they show: every frame of the time window is decoded
    // and measured (ContentSelection).
    bool ByContent() const
    {
        return Mode == FrameChoiceMode::Scenes ||
               (Sharpest && (Mode == FrameChoiceMode::PicturesPerSecond || Mode == FrameChoiceMode::EveryNthFrame));
    }
    // Whether any picture's content is measured at all; nothing is when this is false.
    bool MeasuresContent() const { return ByContent() || SkipSimilarBelow.has_value(); }
};

// A list of frame numbers and ranges, "0,10,20-30". Throws std::invalid_argument naming the item
// that is not a number or a range, or that does not come after the one before it.
std::vector<FrameRange> ParseFrameList(const std::string& text);

// One frame a run takes: its number in the stream, its time and whether it is a key frame.
struct ChosenFrame {
    std::int64_t Number = 0;
    std::int64_t TimeUs = 0;
    bool Key = false;
};

// The frames the choice names in a video whose pictures are `stamps` (see
// media::IVideoDecoder::FrameStamps), inside the time window from startUs to endUs (both
// included) where the mode goes by the window. A listed time after the last frame's own time but
// before the video's end (videoEndUs) is the last frame, as a capture there is. Throws
// std::invalid_argument naming the list item that lies past the video's last frame or its end.
std::vector<ChosenFrame> ChooseFrames(const FrameChoice& choice, const std::vector<media::FrameStamp>& stamps,
                                      std::int64_t startUs, std::int64_t endUs, std::int64_t videoEndUs);

// The frame of the stream that a picture at timeUs is: the first frame at or after it (the last
// frame past the end). nullopt for a video without frames.
std::optional<ChosenFrame> FrameAtTime(const std::vector<media::FrameStamp>& stamps, std::int64_t timeUs);

} // namespace velmora::run
