// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/FfmpegDecoder.h"

#include <memory>
#include <string>

struct AVFormatContext;

namespace velmora::media {

// A video file opened by FFmpeg for reading, or why it could not be opened.
struct OpenedInput {
    std::unique_ptr<AVFormatContext, FormatContextCloser> Context; // empty when the open failed
    std::string Error; // "cannot open NAME: why" when it failed
};

// Opens the regular file `path` and nothing else, whatever its name looks like. The name is made
// absolute and given to FFmpeg as "file:" + that name, with the file protocol as the only one
// allowed: a relative name with a colon ("a:b.mp4") is a file in the current folder, never a
// protocol, and a name such as "http:..." or "pipe:..." cannot make FFmpeg reach the network or
// another stream, neither for the file itself nor for the files a playlist inside it points to.
// A FIFO or a device is refused, since it would block the open or the probe for as long as
// nothing writes to it. The streams are not probed yet.
OpenedInput OpenInputFile(const std::string& path);

} // namespace velmora::media
