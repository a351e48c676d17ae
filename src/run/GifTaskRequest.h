// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/PictureOptions.h"
#include "media/EncoderOptions.h"
#include "run/PictureRate.h"

#include <cstdint>
#include <string>

namespace velmora::run {

// The encoder task of a run: the input opened at the window's start, the window's length, the
// rate as the user gave it and, unless the original size is kept, the size as typed. Throws
// std::invalid_argument ("option -r: ..." or "option -s: ...") when the rate or the size cannot
// be read.
media::GifTaskRequest GifTaskRequestFor(const PictureRate& rate, const imaging::SizeOptions& size,
                                        std::int64_t startPointUs, std::int64_t endPointUs);

// The animated GIF the encoder writes: OutputPics under the output folder, the video's whole file
// name with its extension, then ".gif" (clip.mp4 -> OutputPics/clip.mp4.gif).
std::string EncoderOutputName(const std::string& outputFolder, const std::string& videoPath);
// The same name in the folder `pictureFolder` itself (with its trailing separator).
std::string EncoderOutputNameIn(const std::string& pictureFolder, const std::string& videoPath);

} // namespace velmora::run
