// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/EncoderOptions.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/parseutils.h>
}

#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace velmora::media {
namespace {

// The largest side a GIF can describe.
constexpr int kMaxGifSide = 65535;

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

[[noreturn]] void Refuse(const std::string& name, const std::string& why)
{
    throw std::invalid_argument("option " + name + ": " + why);
}

std::int64_t ReadTime(const std::string& name, const std::string& value)
{
    std::int64_t us = 0;
    if (av_parse_time(&us, value.c_str(), 1) < 0) {
        Refuse(name, "\"" + value + "\" is not a time");
    }
    if (us < 0) {
        Refuse(name, "a time cannot be negative");
    }
    return us;
}

Rational ReadRate(const std::string& name, const std::string& value)
{
    AVRational rate{0, 1};
    if (av_parse_video_rate(&rate, value.c_str()) < 0 || rate.num <= 0 || rate.den <= 0) {
        Refuse(name, "\"" + value + "\" is not a frame rate above zero");
    }
    return Rational{rate.num, rate.den};
}

FrameSize ReadSize(const std::string& name, const std::string& value)
{
    FrameSize size;
    if (av_parse_video_size(&size.Width, &size.Height, value.c_str()) < 0 || size.Width <= 0 ||
        size.Height <= 0) {
        Refuse(name, "\"" + value + "\" is not a frame size");
    }
    if (size.Width > kMaxGifSide || size.Height > kMaxGifSide) {
        Refuse(name, "\"" + value + "\" is larger than a GIF can be");
    }
    return size;
}

bool Accepts(OptionSide side, const std::string& name)
{
    if (side == OptionSide::Input) {
        return name == "-ss" || name == "-t";
    }
    return name == "-r" || name == "-t" || name == "-s";
}

} // namespace

EncoderOptions ParseEncoderOptions(const std::string& text, OptionSide side)
{
    const std::vector<std::string> words = Words(text);
    EncoderOptions options;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const std::string& name = words[i];
        if (!Accepts(side, name)) {
            Refuse(name, side == OptionSide::Input ? "not supported for the input" : "not supported for the output");
        }
        if (!seen.insert(name).second) {
            Refuse(name, "given twice");
        }
        if (i + 1 >= words.size()) {
            Refuse(name, "the value is missing");
        }
        const std::string& value = words[i + 1];
        if (name == "-ss") {
            options.StartUs = ReadTime(name, value);
        } else if (name == "-t") {
            options.DurationUs = ReadTime(name, value);
        } else if (name == "-r") {
            options.FrameRate = ReadRate(name, value);
        } else {
            options.Size = ReadSize(name, value);
        }
    }
    return options;
}

std::string GifOutputRefusal(const EncoderOptions& output, FrameSize pictureSize)
{
    if (const auto& rate = output.FrameRate;
        rate && static_cast<std::int64_t>(rate->num) > static_cast<std::int64_t>(kGifMaxFramesPerSecond) * rate->den) {
        return "option -r: a GIF shows at most " + std::to_string(kGifMaxFramesPerSecond) +
               " frames per second (its frame times are whole hundredths of a second)";
    }
    const FrameSize size = output.Size.value_or(pictureSize);
    // The check FFmpeg's encoders make when they are opened: the frame's planes must stay well
    // within what an int can address. Its own complaint goes to the debug level, since the
    // refusal is told here.
    constexpr int kQuietLogOffset = AV_LOG_DEBUG - AV_LOG_ERROR;
    if (av_image_check_size2(static_cast<unsigned>(size.Width), static_cast<unsigned>(size.Height),
                             std::numeric_limits<std::int64_t>::max(), AV_PIX_FMT_NONE, kQuietLogOffset, nullptr) < 0) {
        const std::string text = std::to_string(size.Width) + "x" + std::to_string(size.Height);
        return output.Size ? "option -s: \"" + text + "\" is larger than the GIF encoder takes"
                           : "the video's pictures of " + text + " are larger than the GIF encoder takes";
    }
    return {};
}

} // namespace velmora::media
