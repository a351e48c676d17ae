// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/TimeText.h"

#include "frames/TimeWindow.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace velmora::run {
namespace {

// Turns time texts into whole microseconds, and comma-separated lists of them into a frame choice.
// A text with a colon goes to frames::ParseClockText; any other is read digit by digit as seconds,
// without floating point, so that "12.5" gives exactly 12500000. Numbers that grow too large stop
// at the int64 maximum instead of wrapping. SetTimeList fills the choice only after the whole list
// has passed, so a refused list leaves it as it was.
bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Digits as microseconds, saturating: a time too large for int64 lies past any video anyway.
std::int64_t SaturatingMulAdd(std::int64_t base, std::int64_t factor, std::int64_t add)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t product = 0;
    // The builtins report an overflow that plain signed arithmetic would leave undefined. Callers
    // pass no negative values, so the maximum is the right end to stop at.
    if (__builtin_mul_overflow(base, factor, &product)) {
        return kMax;
    }
    std::int64_t sum = 0;
    if (__builtin_add_overflow(product, add, &sum)) {
        return kMax;
    }
    return sum;
}

std::optional<std::int64_t> DigitsValue(std::string_view digits)
{
    if (!AllDigits(digits)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        // "125" goes through 1, 12 and 125. Once the maximum is reached, the next digit overflows
        // again and the value stays there.
        value = SaturatingMulAdd(value, 10, c - '0');
    }
    return value;
}

// "ss" or "ss.ffffff" as microseconds.
std::optional<std::int64_t> SecondsValue(std::string_view text)
{
    const std::size_t point = text.find('.');
    // Without a point, npos makes substr take the whole text. ".5" is refused here, as its whole
    // part is empty; "12." is refused below for its empty fraction.
    const auto whole = DigitsValue(text.substr(0, point));
    if (!whole) {
        return std::nullopt;
    }
    std::int64_t micros = 0;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (fraction.empty() || fraction.size() > 6 || !AllDigits(fraction)) {
            return std::nullopt;
        }
        // The fraction is filled up to six digits, so its value is already in microseconds: "1.25"
        // gives "250000", and 1 * 1000000 + 250000 = 1250000.
        std::string padded(fraction);
        padded.resize(6, '0');
        micros = *DigitsValue(padded);
    }
    return SaturatingMulAdd(*whole, 1'000'000, micros);
}

} // namespace

std::optional<std::int64_t> ParseTimeText(const std::string& text)
{
    if (text.find(':') == std::string::npos) {
        return SecondsValue(text);
    }
    // A clock text is read as the time dialog reads its fields, so no field is limited to 59.
    // A negative time is none either: no window of the video starts or ends before it.
    const std::int64_t clock = frames::ParseClockText(text);
    if (clock < 0) {
        return std::nullopt;
    }
    return clock;
}

void SetTimeList(FrameChoice& choice, const std::string& text)
{
    std::vector<std::int64_t> times;
    std::vector<std::string> texts;
    std::size_t begin = 0;
    // An empty text, a doubled comma or one at the end yields an empty item, which ParseTimeText
    // refuses; the list therefore has at least one time.
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        const std::string item = text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        const std::optional<std::int64_t> time = ParseTimeText(item);
        if (!time) {
            throw std::invalid_argument("\"" + item + "\" is not a time (hh:mm:ss, hh:mm:ss.fff or seconds)");
        }
        // The values are compared, not the texts: "1,1.0" is refused, and so are two times that
        // both saturate.
        if (!times.empty() && *time <= times.back()) {
            throw std::invalid_argument("\"" + item + "\" does not come after the time before it");
        }
        times.push_back(*time);
        texts.push_back(item);
        if (comma == std::string::npos) {
            break;
        }
        begin = comma + 1;
    }
    // Both lists have the same length, and each text stands at the index of its time.
    choice.TimesUs = std::move(times);
    choice.TimeTexts = std::move(texts);
    choice.Mode = FrameChoiceMode::TimeList;
}

} // namespace velmora::run
