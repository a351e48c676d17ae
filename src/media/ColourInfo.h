// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/HdrToSdr.h"
#include "media/VideoDecoder.h"

#include <optional>

struct AVFrame;
struct AVStream;

namespace velmora::media {

// The colour description a stream's parameters and side data give.
VideoColour ColourOfStream(const AVStream& stream);

// Fills in the light metadata `colour` lacks from a decoded frame's side data (where a codec
// carries them in its pictures rather than in the stream's headers).
void AddFrameLight(const AVFrame& frame, VideoColour& colour);

// The high dynamic range a decoded frame's transfer names; nullopt for any other transfer.
std::optional<HdrTransfer> HdrTransferOf(const AVFrame& frame);

// The brightest light, in cd/m2, a frame of a high dynamic range may hold, as its side data tell:
// the brightest pixel's light of the content, else the mastering display's peak, else
// kDefaultHdrPeakNits.
double PeakNitsOf(const AVFrame& frame);

} // namespace velmora::media
