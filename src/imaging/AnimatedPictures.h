// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "imaging/PictureOptions.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace velmora::imaging {

// The options of the full-colour animations.
struct AnimationOptions {
    // How long each frame shows, as the animated GIF's delay: kept in whole hundredths of a
    // second (GifDelayHundredths), so the same typed delay plays alike in every animation.
    double DelaySeconds = 0.1;
    // Animated WebP only: every frame exact, or lossy at Quality (1..100). An animated PNG is
    // always lossless.
    bool Lossless = true;
    int Quality = 90;
};

// The common life of an animation of a picture-by-picture run: made at the start of the picture
// loop with the requested picture size, one frame per written picture, then written once by
// Finish. Every frame is placed at the top-left corner of a screen of that size (cut off, or
// filled with black where a picture is smaller). Both play for ever. Destroying one without
// Finish (a cancelled run) writes nothing.
class Animation {
public:
    virtual ~Animation() = default;

    // Adds a picture (either layout) as the next frame, encoding it now where the format allows,
    // so that a long run does not hold its pictures. Throws std::runtime_error when it fails.
    virtual void AddFrame(const Picture& picture) = 0;
    // The pictures added so far (an animated WebP may store fewer frames: see below).
    virtual int FrameCount() const = 0;

    // The whole file in memory; empty when there is no frame.
    virtual std::vector<std::uint8_t> FinishToBytes() = 0;

    // Writes the file to `path` through a temporary file renamed only once it is whole
    // (WriteFileAtomically). Returns false, writing nothing, when there is no frame. Throws
    // std::runtime_error (FileWriteError for the file) on failure; nothing is written then.
    bool Finish(const std::filesystem::path& path);
};

// Animated WebP through libwebp's animation encoder: frames that do not change from one to the
// next are merged into one longer frame, changed areas alone stored where that is smaller.
// Throws std::invalid_argument for a size below 1 or above 16383, or a quality outside 1..100.
std::unique_ptr<Animation> CreateAnimatedWebp(int width, int height, const AnimationOptions& options);

// Animated PNG: 24-bit RGB frames, every row Paeth-filtered, compressed by libdeflate, in the
// acTL/fcTL/fdAT chunks of APNG; the first frame is also the still picture that readers without
// APNG show. Tagged sRGB. Throws std::invalid_argument for a size below 1 or above 2^24.
std::unique_ptr<Animation> CreateApng(int width, int height, const AnimationOptions& options);

// The animation a run of the animated WebP or animated PNG format writes, with the delay and
// the lossless or quality choice of the options; nullptr for every other format.
std::unique_ptr<Animation> CreateAnimation(const PictureOptions& options, int width, int height);

// A picture placed on a black screen of width x height at the top-left corner, as 24-bit BGR.
Picture OnScreen(const Picture& picture, int width, int height);

} // namespace velmora::imaging
