// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small media files that the tests make themselves through libavcodec/libavformat. Every video
// frame shows its own index as a 4 x 4 grid of black and white cells (bit 0 top left, row by row),
// coarse enough to survive lossy coding and any later resizing, so a test can tell exactly which
// frame a decoder, a seek or a run produced.

#include "imaging/Picture.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testsupport {

enum class ClipCodec {
    Mpeg4, // MPEG-4 Part 2, always available
    H264,  // libx264
    Hevc,  // libx265
    Vp9,   // libvpx-vp9, with hidden alternate reference frames
    Mpeg2, // MPEG-2 video, as broadcast transport streams carry it
};

enum class ClipPattern {
    IndexGrid, // the frame's index, as above
    // Fine grain over a luma slope and colour gradients, shifting from frame to frame: no two
    // turns or mirrors of it look alike, and a picture one pixel off differs everywhere. No index.
    Scene,
};

struct ClipRecipe {
    int RateNum = 25; // frame rate RateNum / RateDen
    int RateDen = 1;
    int Width = 160;
    int Height = 120;
    int FrameCount = 25;
    int GopSize = 12; // frames from one key frame to the next
    ClipCodec Codec = ClipCodec::Mpeg4;
    bool BFrames = false;      // reordered frames (decode order differs from display order)
    int BFrameCount = 2;       // at most this many in a row; from 3 on, H.264 and HEVC stack them in pyramids
    bool OpenGop = false;      // H.264 and HEVC: pictures after a key frame that display before it
    bool WriteDuration = true; // false: a Matroska file written as a live stream, no duration anywhere
    // How long the last frame lasts, in microseconds; 0 for one frame period. Sets the length of
    // the clip (mp4, without B-frames), e.g. 3 frames at 2 per second lasting 1.25 s in all.
    std::int64_t LastFrameDurationUs = 0;
    ClipPattern Pattern = ClipPattern::IndexGrid;
    // The index the first frame carries; the others count on from it (a second piece of a video).
    int FirstIndex = 0;
    // Added to every time the container stores, in microseconds: the first picture then lies at
    // this time of the file's clock (a transport stream adds its own muxing delay on top).
    std::int64_t StartOffsetUs = 0;
    // A display matrix stored with the video stream (mp4 and mov keep it), as phones record how
    // to show their pictures: FFmpeg's matrix of a turn by DisplayTurnDegrees (90 shows the
    // pictures turned clockwise, like a "rotate" tag of 90), then mirrored left and right when
    // DisplayMirror is set. None when the turn is 0 and nothing is mirrored.
    double DisplayTurnDegrees = 0.0;
    bool DisplayMirror = false;
    // How the stream says its samples relate to RGB: untagged (read as BT.601) or BT.709, in
    // video's 16-235 range or the full 0-255 (H.264 carries both; other codecs may drop them).
    bool TagBt709 = false;
    bool FullRange = false;
    // A variable frame rate: each frame's time in ticks of 1 / RateNum * RateDen seconds, rising
    // (as many as FrameCount); empty for one frame every tick.
    std::vector<std::int64_t> FrameTicks{};
};

// Writes a clip; the container follows the file's extension (.mp4, .avi, .mkv, .mov, ...).
// Throws std::runtime_error when FFmpeg refuses.
void WriteClip(const std::filesystem::path& file, const ClipRecipe& spec);

// Clips written one after the other into one file, byte by byte, as transport streams are joined
// (the file's extension, such as .ts, names the container of every piece). Each piece keeps its own
// times, so they go back at a join when a piece starts earlier in the clock than the one before ends.
void WriteJoinedClips(const std::filesystem::path& file, const std::vector<ClipRecipe>& pieces);

// A sound file without any video stream (16-bit PCM in WAV, a 440 Hz tone).
void WriteAudioOnly(const std::filesystem::path& file, double seconds);

// An mp4 whose index (written at the end) was cut away, as after an interrupted download.
void WriteTruncatedMp4(const std::filesystem::path& file);

// An H.264 mp4 of `frameCount` frames whose picture data has 16 bytes overwritten every 400 from
// near its start, as a bad copy leaves a file: it loads, and the decoder conceals the damage and
// complains of it in its own log from the first picture on.
void WriteDamagedH264(const std::filesystem::path& file, int frameCount);

// Bytes that are no media file at all (fixed seed, so every run sees the same bytes).
void WriteRandomBytes(const std::filesystem::path& file, std::size_t size, unsigned seed = 20240611u);

// The presentation time of a frame, in microseconds, rounded to the nearest like FFmpeg does.
std::int64_t FrameTimeUs(const ClipRecipe& spec, std::int64_t frameIndex);

// The index a frame of WriteClip carries, read from a decoded picture (either layout, any size
// of at least 4 x 4); -1 when the picture does not carry a readable index.
int FrameIndexOf(const imaging::Picture& picture);
// A file's bytes, whole (empty when it cannot be read).
std::string FileBytes(const std::filesystem::path& file);

// The index of the frame a picture file holds (decoded by FFmpeg); -1 when it cannot be read.
int FrameIndexInFile(const std::filesystem::path& file);

// The mean absolute difference of two pictures' colour samples, over the first three bytes of
// every pixel; the pictures have the same size.
double MeanAbsoluteDifference(const imaging::Picture& left, const imaging::Picture& right);

// A clip's file name as a test case's name: "reordered-b.mp4" becomes "reordered_b_mp4".
std::string TestNameOfFile(std::string fileName);

// A fresh folder for one test, removed with everything in it when the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path File(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace velmora::testsupport
