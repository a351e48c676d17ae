// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "imaging/PictureOptions.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QLocale;

namespace velmora::imaging {

// The delay between pictures as typed in the format dialog, in seconds.
struct GifDelay {
    double Seconds = 0.1;
    // round(Seconds x 100) with a half going to the even neighbour, kept inside the
    // kShortestGifDelayHundredths..65535 hundredths that a GIF frame is written with.
    int Hundredths = 10;
    // Seconds in the shortest general decimal form (up to 15 significant digits, the locale's
    // decimal separator): the text the dialog shows from now on ("0.1" for an unreadable text).
    std::string Text = "0.1";
};

// The shortest delay a GIF frame is written with. Browsers and most viewers play a delay of 0 or
// 1 hundredth as 10 hundredths, so a shorter delay would make the GIF play slower, not faster.
inline constexpr int kShortestGifDelayHundredths = 2;

// A delay in the hundredths a GIF frame carries: round(seconds x 100), a half going to the even
// neighbour, held inside kShortestGifDelayHundredths..65535.
int GifDelayHundredths(double seconds);

// Reads a delay text in the user's locale; a text that is not a number counts as 0.1 s.
GifDelay ParseGifDelay(std::string_view text);
GifDelay ParseGifDelay(std::string_view text, const QLocale& locale);

// A "Best Quality (slowest)" GIF collects its pictures first, stacked as they would be in one tall
// strip; the strip holds at most this many rows, so 63000 div H pictures of height H.
inline constexpr int kGifStripRowLimit = 63000;

enum class GifFrameResult {
    Added,     // the picture is a frame of the GIF
    StripFull, // "Best Quality": no room for another picture; the run ends its picture loop
};

enum class GifWriteStage { Starting, Running, Ending };

// How the finish talks to its caller. Every member may be left empty.
struct GifFinishHost {
    // Let pending window events run, after waiting about `wait` (zero: only what is pending).
    // A caller without a window leaves it empty, and then nothing waits at all.
    std::function<void(std::chrono::milliseconds wait)> PumpEvents;
    // "Best Quality" frame assembly: about to add frame `frame` (0-based) of `frameCount`.
    // GifFrameProgressWidth turns it into the width of the progress strip.
    std::function<void(int frame, int frameCount)> FrameProgress;
    // Writing the file: Starting (0), Running with the percentage done, Ending (100).
    std::function<void(GifWriteStage stage, int percentDone)> WriteProgress;
    // Asked after every wait and every frame: true stops the finish, which then throws
    // GifFinishStopped and writes nothing.
    std::function<bool()> StopRequested;
    // Called every few milliseconds while a long step of the "Best Quality" colour reduction (the
    // palette of the whole strip, the reduction of one frame) works on a thread beside: lets
    // pending events run without waiting, and returns true to stop the finish as StopRequested
    // does, the step then given up within a small part of its work. Left empty, the steps run on
    // the caller's thread, and a stop is heard only between them.
    std::function<bool()> PollDuringStep;
};

// The finish was stopped by its host; no GIF was written.
class GifFinishStopped : public std::runtime_error {
public:
    GifFinishStopped() : std::runtime_error("the animated GIF was stopped before it was written") {}
};

// Width of the progress strip for frame `frame` of `frameCount` while a "Best Quality" GIF is
// assembled: round(barWidth / (frameCount - 1) x frame); 0 (an empty bar) with a single frame.
int GifFrameProgressWidth(int barWidth, int frame, int frameCount);

// Whether the finish merges unchanged pixels into transparency and crops frames. Always Full in
// the program; None exists to measure what the optimisation saves.
enum class GifOptimisation { Full, None };

// The animated GIF of a picture-by-picture run: created at the start of the picture loop, one
// frame per written picture, then written once by Finish. Destroying it without Finish (a
// cancelled run, a declined overwrite question) writes nothing.
//
// Colour reduction by GifQuality: BestQuality builds one adaptive palette of up to 256 colours
// (libimagequant) from the colours of all its collected frames, Web216, GrayScale (256 greys), Windows20, WindowsGray4 and
// Monochrome (black and white) map every frame onto that fixed palette, Floyd-Steinberg when
// dithering is on, the nearest colour otherwise. (Windows256, which the run normally hands to the
// encoder, maps onto the Windows 256-colour palette.)
//
// The written GIF is a GIF89a stream: a "NETSCAPE2.0" loop-forever extension on the first frame
// when there is more than one frame, and a graphic control extension with the frame's delay on
// every frame. Pixels that do not change from one frame to the next become transparent, frames are
// cropped to what changed, and a frame with no change at all is dropped, its delay added to the
// frame before.
class AnimatedGif {
public:
    // width x height is the requested picture size; every frame is placed at the top-left corner
    // of a screen of that size (cut off or filled with black where a picture does not fit).
    // Throws std::invalid_argument for a size below 1 or above 65535.
    // "Best Quality" reduces its frames on up to `workers` threads at once (0: as many as
    // GifReductionWorkers gives); the GIF is the same whatever their number.
    AnimatedGif(GifQuality quality, bool dither, int width, int height,
                GifOptimisation optimisation = GifOptimisation::Full, std::size_t workers = 0);
    ~AnimatedGif();
    AnimatedGif(const AnimatedGif&) = delete;
    AnimatedGif& operator=(const AnimatedGif&) = delete;

    // Adds a picture as the next frame. For the fixed palettes the picture is reduced now and
    // its delay taken from options.AniDelaySeconds. For
    // "Best Quality" the picture is only stored; once H x (frames + 1) would exceed
    // kGifStripRowLimit nothing is added and StripFull is returned.
    GifFrameResult AddFrame(const Picture& picture, const PictureOptions& options);

    // Assembles and writes the GIF to `path` through a temporary file in the same folder that is
    // renamed only when complete, so no half-written GIF ever stands under that name. "Best
    // Quality" reduces its stored pictures here, one by one, with the host's waits and progress,
    // each with the delay of options.AniDelaySeconds. Returns false, writing nothing,
    // when there is no frame. Throws std::runtime_error on failure; the GIF is then not written.
    // Finish may run once.
    bool Finish(const std::filesystem::path& path, const PictureOptions& options, const GifFinishHost& host);

    // The same assembly into memory instead of a file (empty when there is no frame).
    std::vector<std::uint8_t> FinishToBytes(const PictureOptions& options, const GifFinishHost& host);

    int FrameCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The frames of width x height that a "Best Quality" finish reduces side by side: one for each
// processor this process may run on, as many as fit in about 112 MB (four of 720p), at least one.
std::size_t GifReductionWorkers(int width, int height);

// The operations as the run calls them.
std::unique_ptr<AnimatedGif> CreateAnimatedGif(const PictureOptions& options, int width, int height);
GifFrameResult AddAnimatedGifFrame(AnimatedGif& gif, const Picture& picture, const PictureOptions& options);
bool FinishAnimatedGif(AnimatedGif& gif, const std::filesystem::path& path, const PictureOptions& options,
                       const GifFinishHost& host);

} // namespace velmora::imaging
