// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string_view>

namespace velmora::media {

// Which of the FFmpeg libraries' own log lines ("[h264 @ 0x...] error while decoding MB 3 4")
// reach the program. By themselves the libraries print them on standard error, where they bury a
// command line's own messages and break its progress line, and where a window has no use for them.
enum class FfmpegLogLevel {
    Nothing,  // every line is dropped
    Warnings, // warnings and errors
};

// One whole line, without its line end. Called on whichever thread FFmpeg logs from, one call at
// a time.
using FfmpegLogSink = std::function<void(std::string_view line)>;

// From now on the libraries' lines of `level` and worse go to `sink`, and no other line is made;
// nothing goes anywhere else. A null sink drops every line.
void RouteFfmpegLog(FfmpegLogLevel level, FfmpegLogSink sink);

} // namespace velmora::media
