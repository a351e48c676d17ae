// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/VideoDecoder.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::media {

// Which end of a task an option string belongs to: the input accepts "-ss" (where to begin) and
// "-t" (how much to read), the output "-r" (frame rate), "-t" (duration) and "-s" (frame size).
enum class OptionSide { Input, Output };

struct FrameSize {
    int Width = 0;
    int Height = 0;
};

// An option string in the ffmpeg program's command-line syntax, read into values.
struct EncoderOptions {
    std::optional<std::int64_t> StartUs;    // -ss
    std::optional<std::int64_t> DurationUs; // -t
    std::optional<Rational> FrameRate;      // -r
    std::optional<FrameSize> Size;          // -s
};

// Reads " -r 5 -t 12.5 -s 320x240" and the like. Times take seconds ("12.5") or "hh:mm:ss.xxx";
// rates a decimal, a fraction or a name ("ntsc"); sizes "WxH" or a name ("vga"). An option this
// component does not know, one given twice, a missing or unreadable value, a negative time and a
// rate or size of zero throw std::invalid_argument naming the option.
EncoderOptions ParseEncoderOptions(const std::string& text, OptionSide side);

// The fastest rate a GIF can show: its frame times are whole hundredths of a second, so frames
// closer together than that would share one time.
inline constexpr int kGifMaxFramesPerSecond = 100;

// Why an animated GIF of these output options cannot be written from pictures of `pictureSize`
// (the input's pictures upright, which the GIF keeps when the options give no size): a rate
// above kGifMaxFramesPerSecond, or a frame larger than FFmpeg's GIF encoder takes. Empty when it
// can be written.
std::string GifOutputRefusal(const EncoderOptions& output, FrameSize pictureSize);

} // namespace velmora::media
