// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/VideoDecoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::media {

struct FrameSize {
    int Width = 0;
    int Height = 0;
};

// One conversion task of the encoder as values: where the input is opened and what the GIF is
// made of.
struct GifTaskRequest {
    std::int64_t StartUs = 0;               // from the input's start
    std::optional<std::int64_t> DurationUs; // none: to the input's end
    std::optional<Rational> FrameRate;      // none: one GIF frame per frame of the input
    std::optional<FrameSize> Size;          // none: the input's pictures upright
    imaging::ToneMapChoice ToneMap; // of frames of a high dynamic range
};

// The encoder's frame rate from a rate as the user typed it, whatever the locale: the first
// character that is not a digit becomes ".", every later one goes ("2,5" -> 2.5, "1.2.3" ->
// 1.23), and the decimal is read as FFmpeg reads a rate. Throws std::invalid_argument naming
// the rate ("option -r: ...") when no rate above zero is left.
Rational EncoderRateFromText(std::string_view typed);

// The GIF's frame size width x height, checked as FFmpeg checks a size "WxH". Throws
// std::invalid_argument ("option -s: ...") when that is no size above zero or larger than a GIF
// can be.
FrameSize EncoderSize(int width, int height);
// The same check of a size "WxH" as the user typed it, blanks around it trimmed.
FrameSize EncoderSizeFromText(std::string_view typed);

// The fastest rate a GIF can show: its frame times are whole hundredths of a second, so frames
// closer together than that would share one time.
inline constexpr int kGifMaxFramesPerSecond = 100;

// Why an animated GIF of this request cannot be written from pictures of `pictureSize` (the
// input's pictures upright, which the GIF keeps when the request gives no size): a rate above
// kGifMaxFramesPerSecond, or a frame larger than FFmpeg's GIF encoder takes. Empty when it can
// be written.
std::string GifOutputRefusal(const GifTaskRequest& request, FrameSize pictureSize);

} // namespace velmora::media
