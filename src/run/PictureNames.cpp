// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PictureNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace velmora::run {
namespace {

// Wider padding than any frame number needs is a typing error, not a wish.
constexpr int kWidestPadding = 18;

// The width is a minimum: 42 at width 6 gives "000042", while width 0, as a plain {frame} has,
// leaves the digits alone.
std::string Padded(std::int64_t value, std::size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return digits;
}

} // namespace

// Splits the text once into literal and field parts, in order, so that Render only has to walk
// them. Every mistake in the text throws std::invalid_argument here, before any picture is named.
// On the way it notes whether the names use the picture number and whether they need frame data.
PictureNameTemplate::PictureNameTemplate(const std::string& text) : text_(text)
{
    if (text.find('/') != std::string::npos || text.find('\0') != std::string::npos) {
        throw std::invalid_argument("a name may not hold a folder separator: the pictures stay in OutputPics");
    }
    // Becomes true once a field is met that can tell two pictures apart, {n} or {frame}; checked
    // after the loop.
    bool apart = false;
    std::string literal;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '}') {
            throw std::invalid_argument("\"}\" without its \"{\"");
        }
        if (text[i] != '{') {
            literal += text[i++];
            continue;
        }
        // The field ends at the first "}", so fields cannot nest: "{a{n}" is read as the field
        // "a{n" and refused as unknown.
        const std::size_t close = text.find('}', i);
        if (close == std::string::npos) {
            throw std::invalid_argument("\"{\" without its \"}\"");
        }
        const std::string field = text.substr(i + 1, close - i - 1);
        // Literal text gathered so far must go in before the field, or the parts would be out of
        // order: "shot_{n}" becomes "shot_" and then the number.
        if (!literal.empty()) {
            parts_.emplace_back(literal);
            literal.clear();
        }
        if (field == "base") {
            parts_.emplace_back(FieldPart{Field::Base});
        } else if (field == "n") {
            parts_.emplace_back(FieldPart{Field::PictureNumber});
            apart = true;
            numbersPictures_ = true;
        } else if (field == "time") {
            parts_.emplace_back(FieldPart{Field::FrameTime});
            // The time sets needsFrames_ but not `apart`, so "{time}" alone is refused below.
            needsFrames_ = true;
        } else if (field.rfind("frame", 0) == 0) {
            // Whatever begins with "frame" lands here, so "{framex}" is refused with the message
            // about the width. Width 0 stands for no padding.
            int width = 0;
            const std::string format = field.substr(5);
            if (!format.empty()) {
                // Drops the ":0" in front: ":06" leaves "6" and ":012" leaves "12". The size test
                // in wellFormed comes before digits[0] is read, since digits is empty for a short
                // format.
                const std::string digits = format.size() > 2 ? format.substr(2) : std::string{};
                const bool wellFormed = format.size() >= 3 && format[0] == ':' && format[1] == '0' &&
                                        digits.size() <= 2 && std::isdigit(static_cast<unsigned char>(digits[0])) != 0 &&
                                        std::isdigit(static_cast<unsigned char>(digits.back())) != 0;
                // std::stoi runs only on one or two checked digits, so it can neither throw nor
                // overflow. ":00" is well formed but gives 0 and is refused for being below 1.
                if (!wellFormed || std::stoi(digits) < 1 || std::stoi(digits) > kWidestPadding) {
                    throw std::invalid_argument("{" + field + "}: the width is written {frame:0W}, W from 1 to " +
                                                std::to_string(kWidestPadding));
                }
                width = std::stoi(digits);
            }
            parts_.emplace_back(FieldPart{Field::FrameNumber, width});
            apart = true;
            needsFrames_ = true;
        } else {
            throw std::invalid_argument("{" + field + "} is no field; the fields are {base}, {n}, {frame} and {time}");
        }
        i = close + 1;
    }
    if (!literal.empty()) {
        parts_.emplace_back(literal);
    }
    if (!apart) {
        // {time} alone is not enough: two frames may lie within one millisecond.
        throw std::invalid_argument("the names need {n} or {frame}, or two pictures could have the same name");
    }
}

std::string PictureNameTemplate::Render(const std::string& base, std::int32_t number, std::int32_t pictureCount,
                                        std::int64_t frameNumber, std::int64_t frameTimeUs) const
{
    std::string name;
    for (const Part& part : parts_) {
        if (const auto* literal = std::get_if<std::string>(&part)) {
            name += *literal;
            continue;
        }
        const FieldPart& field = std::get<FieldPart>(part);
        switch (field.Kind) {
        case Field::Base:
            name += base;
            break;
        case Field::PictureNumber:
            // Padded to the digits of the picture count, as in PictureFileNameIn: number 7 of 120
            // gives "007".
            name += Padded(number, std::to_string(pictureCount).size());
            break;
        case Field::FrameNumber:
            name += Padded(frameNumber, static_cast<std::size_t>(field.Width));
            break;
        case Field::FrameTime:
            name += FrameTimeNameText(frameTimeUs);
            break;
        }
    }
    return name;
}

std::string NameTemplateRefusal(const PictureNameTemplate& names, bool framesByRate)
{
    // {frame} satisfies the constructor, but a frame taken twice would give one name twice; only
    // the picture number still differs then. An empty result means the template is accepted.
    if (framesByRate && !names.NumbersPictures()) {
        return "pictures taken by rate may show the same frame twice: the names need {n}";
    }
    return {};
}

std::string FrameTimeNameText(std::int64_t timeUs)
{
    // Times before zero count as zero, and the rest is cut, not rounded, to milliseconds:
    // 3723004999 gives 3723004, shown as "01-02-03.004". Hours do not wrap and simply grow wider
    // past 99.
    const std::int64_t ms = std::max<std::int64_t>(timeUs, 0) / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld-%02lld-%02lld.%03lld", static_cast<long long>(ms / 3'600'000),
                  static_cast<long long>(ms / 60'000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

} // namespace velmora::run
