// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/PictureOptions.h"

#include <cstdint>
#include <string>

namespace velmora::run {

// A number as the encoder's option strings write it, whatever the user's locale: a plain decimal
// with a full stop as the decimal separator, of up to 15 significant digits and never with an
// exponent ("2.5", "12", "0.04", "0.000001").
std::string DecimalText(double value);

// The input options of the encoder task: nothing from the video's start, else " -ss " and the
// start point in seconds.
std::string EncoderInputOptionsFor(std::int64_t startPointUs);

// Appends one option to `options` after a blank. The values of "-r", "-aspect" and "-t" are
// made readable whatever was typed: the first character that is not a digit becomes ".", every
// later one goes ("2,5" -> "2.5", "1.2.3" -> "1.23"). Other options are appended as they are.
void AddOption(std::string& options, const std::string& option);

// The output options of the encoder task: the rate as typed, the window's length and, unless
// the original size is kept, the size as typed (" -r 5 -t 12.5 -s 320x240").
std::string EncoderOutputOptionsFor(const std::string& rateText, std::int64_t startPointUs, std::int64_t endPointUs,
                                    const imaging::SizeOptions& size);

// The animated GIF the encoder writes: OutputPics under the output folder, the video's whole file
// name with its extension, then ".gif" (clip.mp4 -> OutputPics/clip.mp4.gif).
std::string EncoderOutputName(const std::string& outputFolder, const std::string& videoPath);

} // namespace velmora::run
