// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/EncoderOptions.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/parseutils.h>
}

#include <limits>
#include <stdexcept>

namespace velmora::media {
namespace {

// The largest side a GIF can describe.
constexpr int kMaxGifSide = 65535;

// The result is a view into the caller's text, so that text must outlive it.
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    // Text of nothing but blanks has to leave here: substr from npos would throw
    // std::out_of_range.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Compares characters directly, so neither the locale nor a negative char affects the answer, as
// they could with std::isdigit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A typed number made readable whatever the locale's decimal separator: the first character
// that is not a digit becomes ".", every later one goes.
std::string NormalisedNumber(std::string_view typed)
{
    std::string result;
    bool separatorPlaced = false;
    // Outer blanks go first, or a leading one would be taken for the separator. A slash counts as
    // one too, so "30000/1001" becomes "30000.1001".
    for (const char c : Trimmed(typed)) {
        if (IsDigit(c)) {
            result += c;
        } else if (!separatorPlaced) {
            result += '.';
            separatorPlaced = true;
        }
    }
    return result;
}

[[noreturn]] void Refuse(const std::string& name, const std::string& why)
{
    throw std::invalid_argument("option " + name + ": " + why);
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
    // The parser also takes FFmpeg's size names, such as "hd720", not just "WxH".
    if (av_parse_video_size(&size.Width, &size.Height, value.c_str()) < 0 || size.Width <= 0 ||
        size.Height <= 0) {
        Refuse(name, "\"" + value + "\" is not a frame size");
    }
    // Each side is checked alone, so 65535x65535 passes here; the frame as a whole is judged in
    // GifOutputRefusal.
    if (size.Width > kMaxGifSide || size.Height > kMaxGifSide) {
        Refuse(name, "\"" + value + "\" is larger than a GIF can be");
    }
    return size;
}

} // namespace

Rational EncoderRateFromText(std::string_view typed)
{
    const std::string value = NormalisedNumber(typed);
    // Only empty or blank text ends here; "abc" has become "." by now and is left to ReadRate.
    if (value.empty()) {
        Refuse("-r", "the value is missing");
    }
    return ReadRate("-r", value);
}

FrameSize EncoderSize(int width, int height)
{
    // Going through text gives numbers the same checks and messages as a typed size.
    return ReadSize("-s", std::to_string(width) + "x" + std::to_string(height));
}

FrameSize EncoderSizeFromText(std::string_view typed)
{
    const std::string value(Trimmed(typed));
    // Blanks inside are refused before parsing, because number parsing skips leading blanks and
    // could let "640x 480" through.
    if (value.find_first_of(" \t") != std::string::npos) {
        Refuse("-s", "\"" + value + "\" is not a frame size");
    }
    return ReadSize("-s", value);
}

std::string GifOutputRefusal(const GifTaskRequest& output, FrameSize pictureSize)
{
    // A duration of zero passes, as does one left out.
    if (output.StartUs < 0 || output.DurationUs.value_or(0) < 0) {
        return "a time cannot be negative";
    }
    if (const auto& rate = output.FrameRate; rate && (rate->num <= 0 || rate->den <= 0)) {
        return "option -r: the frame rate must be above zero";
    }
    if (const auto& size = output.Size; size && (size->Width <= 0 || size->Height <= 0)) {
        return "option -s: the frame size must be above zero";
    }
    // Cross-multiplying avoids rounding and relies on den being above zero, checked earlier:
    // 30000/1001 compares 30000 with 100100 and passes, 101/1 compares 101 with 100 and is
    // refused. The 64-bit product cannot overflow.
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
    // The pixel limit is set to the highest value, so only the addressing limit decides.
    if (av_image_check_size2(static_cast<unsigned>(size.Width), static_cast<unsigned>(size.Height),
                             std::numeric_limits<std::int64_t>::max(), AV_PIX_FMT_NONE, kQuietLogOffset, nullptr) < 0) {
        const std::string text = std::to_string(size.Width) + "x" + std::to_string(size.Height);
        // The option is blamed only when the request gave a size; otherwise the input's own
        // pictures are named.
        return output.Size ? "option -s: \"" + text + "\" is larger than the GIF encoder takes"
                           : "the video's pictures of " + text + " are larger than the GIF encoder takes";
    }
    return {};
}

} // namespace velmora::media
