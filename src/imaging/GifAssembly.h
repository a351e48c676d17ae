// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/AnimatedGif.h"
#include "imaging/GifReduce.h"
#include "imaging/GifStream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velmora::imaging {

// One frame as it goes into the stream: a rectangle of the screen with its own compact colour
// list (the transparent slot, when used, is the entry after the last colour).
struct GifFramePlan {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Colors;
    // Width x Height indices while the plan is made; once it is added, they wait deflated in
    // PackedIndices (IndicesOf gives them back), and Uses counts the pixels of each entry.
    std::vector<std::uint8_t> Indices;
    std::vector<std::uint8_t> PackedIndices;
    std::vector<std::size_t> Uses;
    int TransparentIndex = -1;
    int DelayHundredths = 0;
    // Bytes of the image block with its own colour table, once measured (0: not yet).
    std::size_t EncodedBytes = 0;
};

// Turns reduced frames into the frames of the stream and writes it.
//
// Each frame is compared with the canvas: pixels that show what is already there turn transparent
// (merge), the frame is cut down to the rectangle of what changed (crop), and a frame that changes
// nothing is dropped with its delay added to the frame before. Because scattered transparent
// pixels can break the runs that LZW compresses well, every frame is encoded both with as many
// and with as few transparent pixels as possible, and the smaller is kept: both show the same
// picture. Colour lists hold only the colours a frame uses; when all frames together use at most
// 255 colours they share one global table.
class GifAssembler {
public:
    GifAssembler(int width, int height, std::unique_ptr<GifFrameReducer> reducer, GifOptimisation optimisation);

    // Every frame, when all are known before the first Add (see GifFrameReducer::Prepare): each
    // collected once, then Prepare.
    void Prepare(const std::vector<Picture>& frames) { reducer_->Prepare(frames); }
    void Collect(const Picture& frame) { reducer_->Collect(frame); }
    void Prepare() { reducer_->Prepare(); }
    // See GifFrameReducer::StopWhenSet: Prepare and Add then give up when the flag is set.
    void StopWhenSet(const std::atomic<bool>* stop) { reducer_->StopWhenSet(stop); }
    // `frame` is screen-sized BGR24.
    void Add(const Picture& frame, int delayHundredths);

    // Add in three steps, so that the colour reduction of many frames can run side by side: for
    // each frame in order NoteChanges (which pixels did not change since they were last drawn;
    // it only compares with the frames before, never with what they were reduced to), then
    // Reduce, on any thread and in any order, then AddReduced in the frames' order.
    std::vector<std::uint8_t> NoteChanges(const Picture& frame);
    ReducedGifFrame Reduce(const Picture& frame, const std::vector<std::uint8_t>& unchanged) const
    {
        return reducer_->Reduce(frame, unchanged);
    }
    void AddReduced(const ReducedGifFrame& reduced, int delayHundredths);

    const std::vector<GifFramePlan>& Plans() const { return plans_; }

    // The GIF89a stream. `progress` receives the percentage of frames written.
    std::vector<std::uint8_t> Write(const std::function<void(int percent)>& progress) const;
    // The same stream handed to `sink` piece by piece as it is made, so that it never has to be
    // held whole; a failure of the sink ends the write with that failure.
    void Write(const GifByteSink& sink, const std::function<void(int percent)>& progress) const;

private:
    void AddPlan(const ReducedGifFrame& reduced, int delayHundredths);
    void Write(GifStreamWriter& stream, const std::function<void(int percent)>& progress) const;

    int width_;
    int height_;
    std::unique_ptr<GifFrameReducer> reducer_;
    GifOptimisation optimisation_;
    GifChangeTracker tracker_;
    // What a viewer shows after the frames so far, one colour per pixel of the screen.
    std::vector<Rgb> canvas_;
    bool canvasDrawn_ = false; // false before the first frame
    std::vector<GifFramePlan> plans_;
};

// A picture placed at the top-left corner of a width x height BGR24 screen: cut off where it is
// larger, black where it is smaller.
Picture PlaceOnScreen(const Picture& picture, int width, int height);

// Whether a picture already is a width x height BGR24 screen, as PlaceOnScreen would make it.
inline bool FitsScreen(const Picture& picture, int width, int height)
{
    return picture.Width() == width && picture.Height() == height && picture.Layout() == PixelLayout::Bgr24;
}

} // namespace velmora::imaging
