// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/FrameChoice.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace velmora::run {
namespace {

// Works out which frames of a video a choice names, from the stamps of its pictures.
// ParseFrameList checks a typed list and turns it into rising ranges, which ChooseFrames can then
// look up by number; the modes that go by time find their place with a binary search, so the
// stamps must be in rising order of time. FrameAtTime uses the same search for a single moment.
// List items that cannot be met end in std::invalid_argument with the item named, while choices
// made by rate or by scene simply give an empty result.
std::optional<std::int64_t> FrameNumber(const std::string& text)
{
    // Digits only: from_chars alone would take a leading minus sign. Blanks are refused too, so
    // "1, 2" fails at its second item.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits is all digits but fails here.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Splits at every comma and keeps empty items, so that "1,,2", "5," and an empty text each yield
// an item that FrameNumber refuses rather than one silently dropped.
std::vector<std::string> Items(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        items.push_back(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos) {
            return items;
        }
        begin = comma + 1;
    }
}

// The index of the first stamp at or after timeUs; stamps.size() when none is.
std::size_t FirstAtOrAfter(const std::vector<media::FrameStamp>& stamps, std::int64_t timeUs)
{
    // Of several stamps with the same time, the first is found.
    const auto found = std::lower_bound(stamps.begin(), stamps.end(), timeUs,
                                        [](const media::FrameStamp& stamp, std::int64_t t) { return stamp.TimeUs < t; });
    return static_cast<std::size_t>(found - stamps.begin());
}

ChosenFrame Chosen(const std::vector<media::FrameStamp>& stamps, std::size_t index)
{
    return ChosenFrame{static_cast<std::int64_t>(index), stamps[index].TimeUs, stamps[index].Key};
}

} // namespace

std::vector<FrameRange> ParseFrameList(const std::string& text)
{
    std::vector<FrameRange> ranges;
    for (const std::string& item : Items(text)) {
        const std::size_t dash = item.find('-');
        // Without a dash, the npos count takes the whole item. "-5" has an empty first part and
        // "1-2-3" the last part "2-3"; both are refused.
        const std::optional<std::int64_t> first = FrameNumber(item.substr(0, dash));
        const std::optional<std::int64_t> last =
            dash == std::string::npos ? first : FrameNumber(item.substr(dash + 1));
        if (!first || !last) {
            throw std::invalid_argument("\"" + item + "\" is neither a frame number nor a range of them");
        }
        if (*last < *first) {
            throw std::invalid_argument("the range \"" + item + "\" ends before it starts");
        }
        // After "0-5", an item starting at 5 is refused and one at 6 is taken. The ranges
        // therefore never overlap, and no frame is listed twice.
        if (!ranges.empty() && *first <= ranges.back().Last) {
            throw std::invalid_argument("\"" + item + "\" does not come after the frames before it");
        }
        ranges.push_back(FrameRange{*first, *last});
    }
    return ranges;
}

std::vector<ChosenFrame> ChooseFrames(const FrameChoice& choice, const std::vector<media::FrameStamp>& stamps,
                                      std::int64_t startUs, std::int64_t endUs, std::int64_t videoEndUs)
{
    std::vector<ChosenFrame> frames;
    const std::size_t count = stamps.size();
    switch (choice.Mode) {
    case FrameChoiceMode::PicturesPerSecond:
    case FrameChoiceMode::Scenes: // by content: see ContentSelection
        break;
    case FrameChoiceMode::EveryNthFrame: {
        // A step of 0 would keep the loop below on one frame for ever, so anything under 1 counts
        // as 1. Counting starts at the window's first frame: if that is frame 7 and N is 3, frames
        // 7, 10, 13 are taken.
        const std::size_t step = static_cast<std::size_t>(std::max<std::int64_t>(choice.EveryN, 1));
        for (std::size_t i = FirstAtOrAfter(stamps, startUs); i < count && stamps[i].TimeUs <= endUs; i += step) {
            frames.push_back(Chosen(stamps, i));
        }
        break;
    }
    case FrameChoiceMode::KeyFrames:
        for (std::size_t i = FirstAtOrAfter(stamps, startUs); i < count && stamps[i].TimeUs <= endUs; ++i) {
            if (stamps[i].Key) {
                frames.push_back(Chosen(stamps, i));
            }
        }
        break;
    case FrameChoiceMode::FrameList:
        for (const FrameRange& range : choice.Frames) {
            // Checking the last number covers the whole range, as ParseFrameList lets none end
            // before it starts. It must come before the loop below, which reads the stamps by
            // number.
            if (range.Last >= static_cast<std::int64_t>(count)) {
                const std::string item = range.First == range.Last
                                             ? std::to_string(range.First)
                                             : std::to_string(range.First) + "-" + std::to_string(range.Last);
                throw std::invalid_argument("frame " + item + " lies past the video's last frame, " +
                                            std::to_string(static_cast<std::int64_t>(count) - 1));
            }
            for (std::int64_t n = range.First; n <= range.Last; ++n) {
                frames.push_back(Chosen(stamps, static_cast<std::size_t>(n)));
            }
        }
        break;
    case FrameChoiceMode::TimeList:
        // The times must rise: a repeated frame is noticed only by comparing with the latest one
        // taken.
        for (std::size_t item = 0; item < choice.TimesUs.size(); ++item) {
            std::size_t index = FirstAtOrAfter(stamps, choice.TimesUs[item]);
            // With the last frame at 9.96 s and the video's end at 10 s, 9.98 s gives that last
            // frame, while 10 s itself is refused.
            if (index >= count && count > 0 && choice.TimesUs[item] < videoEndUs) {
                index = count - 1; // while the last frame is shown
            }
            if (index >= count) {
                // Without the user's own wording for it, the time is named by its place in the
                // list, counted from 1.
                const std::string named = item < choice.TimeTexts.size() ? choice.TimeTexts[item]
                                                                         : std::to_string(item + 1);
                throw std::invalid_argument("time " + named + " lies past the end of the video");
            }
            // Two times within one frame name the same frame: it is taken once.
            if (frames.empty() || frames.back().Number != static_cast<std::int64_t>(index)) {
                frames.push_back(Chosen(stamps, index));
            }
        }
        break;
    }
    return frames;
}

std::optional<ChosenFrame> FrameAtTime(const std::vector<media::FrameStamp>& stamps, std::int64_t timeUs)
{
    if (stamps.empty()) {
        return std::nullopt;
    }
    // The search gives stamps.size() past the last frame, which the minimum brings back to the
    // last index. The check for an empty list must come first, as size() - 1 would wrap around.
    return Chosen(stamps, std::min(FirstAtOrAfter(stamps, timeUs), stamps.size() - 1));
}

} // namespace velmora::run
