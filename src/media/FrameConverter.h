// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/DeepPicture.h"
#include "imaging/Picture.h"
#include "imaging/PictureOptions.h"
#include "media/HdrToSdr.h"
#include "media/PictureOrientation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace velmora::media {

struct ScalerFreer {
    void operator()(SwsContext* context) const;
};
struct AlignedFreer {
    void operator()(std::uint8_t* bytes) const;
};

// Whether the frame's samples span the full 0-255, not video's 16-235: as its range says, or as the
// deprecated full-range "J" pixel formats say by themselves.
bool IsFullRange(const AVFrame& frame);

// The frame as an upright 16-bit picture of its own colours (nothing tone mapped), for a frame of
// more than 8 bits a sample; false, leaving `target` alone, for any other frame or on failure.
bool ConvertDeep(const AVFrame& frame, const PictureOrientation& orientation, imaging::DeepPicture& target);

// Turns decoded frames into upright bitmaps of one layout (32-bit BGRX or 24-bit BGR). It keeps
// its swscale context and buffers from frame to frame, so that frames of one video cost no set-up
// after the first; one converter serves one thread at a time.
//
// Frames of a high dynamic range (PQ or HLG) are tone mapped (HdrToSdr) unless tone mapping is
// off; every other frame takes the plain conversion, whatever the setting.
class FrameConverter {
public:
    explicit FrameConverter(imaging::PixelLayout layout) : layout_(layout) {}

    void SetToneMapping(const imaging::ToneMapChoice& mode) { toneMapping_ = mode; }
    const imaging::ToneMapChoice& ToneMapping() const { return toneMapping_; }
    // Whether Convert maps this frame's light.
    bool MapsTone(const AVFrame& frame) const;

    // Converts `frame` (stored as the stream keeps it) into `target`, turned as `orientation` says.
    // On failure (an empty frame, a format swscale cannot read, no memory) returns false and
    // leaves `target` as it was.
    bool Convert(const AVFrame& frame, const PictureOrientation& orientation, imaging::Picture& target);

private:
    // The frame as 16-bit RGB in the padded buffer, then tone mapped into `mapped_`.
    bool ConvertMapped(const AVFrame& frame, int paddedWidth);
    bool EnsureBuffer(std::size_t bytes);

    imaging::PixelLayout layout_;
    imaging::ToneMapChoice toneMapping_;
    std::optional<HdrToSdr> toneMap_; // rebuilt when the transfer or the peak changes
    double toneMapPeakNits_ = 0.0;     // the peak toneMap_ was built for, as the frame told it
    std::vector<std::uint8_t> mapped_;
    // Rebuilt only when the frame's size or format changes.
    std::unique_ptr<SwsContext, ScalerFreer> scaler_;
    // What swscale writes into: rows padded to whole blocks and spare bytes after the last row,
    // in the stored orientation. Reused from frame to frame.
    std::unique_ptr<std::uint8_t, AlignedFreer> buffer_;
    std::size_t bufferBytes_ = 0;
    imaging::Picture spare_; // the finished picture, swapped with the caller's when complete
};

} // namespace velmora::media
