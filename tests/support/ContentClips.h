// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Clips of known content made from Debian's wallpaper photographs (package lomiri-wallpapers): shots
// that pan slowly over a photograph, joined by hard cuts and one-second cross-fades, with flashes
// of one or two frames; stretches of frames blurred by known amounts; runs of identical and of
// nearly identical frames. Each comes with the frames a choice by content has to find. The frames
// are composed here and encoded by the ffmpeg program (x264 with B-frames), 25 frames a second.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testsupport {

inline constexpr int kContentClipRate = 25;

// The photographs the clips are made of, each cut to width x height (as RGB rows, 3 bytes a
// pixel); `count` of them, all different. Throws std::runtime_error when fewer are installed.
std::vector<std::vector<std::uint8_t>> Photographs(int width, int height, int count);

// Shots with cuts, fades and flashes.
struct SceneClip {
    std::int64_t FrameCount = 0;
    std::vector<std::int64_t> Cuts;     // the first frame of each shot after a hard cut
    std::vector<std::int64_t> FadeEnds; // the first frame wholly of the new shot after a fade
    std::vector<std::int64_t> Flashes;  // the first frame of each flash
};
SceneClip WriteSceneClip(const std::filesystem::path& file, int width, int height);

// Intervals of `interval` frames, each of one photograph, every frame of it blurred but one.
struct SharpnessClip {
    std::int64_t FrameCount = 0;
    int Interval = 0;
    std::vector<std::int64_t> SharpFrames; // the unblurred frame of each interval
};
SharpnessClip WriteSharpnessClip(const std::filesystem::path& file, int width, int height, int interval);

// Stretches of `stretch` frames, each one photograph; some repeat the stretch before exactly, or
// nearly (a shade lighter, with a little noise).
struct DuplicatesClip {
    std::int64_t FrameCount = 0;
    int Stretch = 0;
    std::vector<std::int64_t> Duplicates; // the first frame of each stretch that repeats the one before
};
DuplicatesClip WriteDuplicatesClip(const std::filesystem::path& file, int width, int height, int stretch);

// Precision and recall of found frames against true ones, each true frame matched at most once by
// a found frame within `tolerance` frames of it.
struct Detection {
    int TruePositives = 0;
    int Found = 0;
    int Truth = 0;
    double Precision() const { return Found == 0 ? 1.0 : static_cast<double>(TruePositives) / Found; }
    double Recall() const { return Truth == 0 ? 1.0 : static_cast<double>(TruePositives) / Truth; }
};
Detection Match(const std::vector<std::int64_t>& found, const std::vector<std::int64_t>& truth, std::int64_t tolerance);

} // namespace velmora::testsupport
