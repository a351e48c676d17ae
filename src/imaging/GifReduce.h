// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Palette.h"
#include "imaging/Picture.h"
#include "imaging/PictureOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velmora::imaging {

// One frame after colour reduction, screen-sized.
struct ReducedGifFrame {
    std::vector<Rgb> Palette;          // at most 256 colours
    std::vector<std::uint8_t> Indices; // one palette index per screen pixel
    // 1 where the pixel keeps what the canvas shows (it carries no colour of its own).
    std::vector<std::uint8_t> Keep;
};

// A colour reduction given up because its stop flag was set.
class GifReductionStopped : public std::runtime_error {
public:
    GifReductionStopped() : std::runtime_error("the colour reduction was stopped") {}
};

// Reduces the colours of one screen-sized frame. `unchanged` is empty or marks the pixels whose
// source did not change since they were last drawn: those must come back with Keep set. Once
// prepared (or when nothing is collected), Reduce may run on several threads at once, each with a
// frame of its own: a reduction depends on nothing but its frame and the shared palette.
class GifFrameReducer {
public:
    virtual ~GifFrameReducer() = default;
    virtual ReducedGifFrame Reduce(const Picture& frame, const std::vector<std::uint8_t>& unchanged) = 0;
    // When all frames are known up front (the "Best Quality" strip), each is collected once and
    // Prepare is called before the first Reduce; an adaptive reducer then builds one palette for
    // all of them.
    virtual void Collect(const Picture& frame) { (void)frame; }
    virtual void Prepare() {}
    // Collect for every frame, then Prepare; a stop is heard between the frames.
    void Prepare(const std::vector<Picture>& frames);

    // A flag (null: none) that another thread may set while Prepare or Reduce runs: a long
    // reduction (the palette of a whole strip, a very large frame) then gives up within a small
    // part of its work and throws GifReductionStopped. The flag must outlive the reducer's work.
    void StopWhenSet(const std::atomic<bool>* stop) { stop_ = stop; }

protected:
    const std::atomic<bool>* StopFlag() const { return stop_; }
    bool StopIsSet() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>* stop_ = nullptr;
};

// The reducer of a colour choice: an adaptive palette per frame for BestQuality, a fixed palette
// otherwise; Floyd-Steinberg when `dither`, the nearest colour otherwise.
std::unique_ptr<GifFrameReducer> MakeGifFrameReducer(GifQuality quality, bool dither);

// Remembers, per pixel, the source colour that the shown pixel stands for, and tells which pixels
// of a new frame did not change beyond a small tolerance. Comparing with the colour last drawn,
// not with the frame before, keeps a slow fade from drifting away unseen.
class GifChangeTracker {
public:
    explicit GifChangeTracker(int tolerance) : tolerance_(tolerance) {}

    // Empty before the first frame, else 1 per unchanged pixel. `frame` is screen-sized BGR24.
    std::vector<std::uint8_t> Unchanged(const Picture& frame) const;
    // The frame was drawn: every pixel that changed now stands for the frame's colour.
    void Update(const Picture& frame, const std::vector<std::uint8_t>& unchanged);

private:
    int tolerance_;
    Picture represented_;
};

// The largest per-channel difference that still counts as "unchanged". Decoded video keeps a
// little noise in still areas; redrawing it would cost size and show nothing.
inline constexpr int kGifUnchangedTolerance = 2;

} // namespace velmora::imaging
