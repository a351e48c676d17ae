// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velmora::run {

// The name of a run's numbered picture files, without folder and extension, made from a template
// of text and fields:
//   {base}       the video's file name without its extension
//   {n}          the picture's number in the run, padded with zeros as wide as the count
//   {frame}      the frame's number in the stream; {frame:06} padded with zeros to 6 digits
//   {time}       the frame's own time as hh-mm-ss.mmm
// The default, "{base}{n}", gives the names runs have always had.
class PictureNameTemplate {
public:
    static constexpr const char* kDefault = "{base}{n}";

    // Throws std::invalid_argument saying what is wrong: an unknown field, a brace without its
    // partner, a folder separator, or a template whose names could be the same for two pictures
    // (one without {n} and without {frame}).
    explicit PictureNameTemplate(const std::string& text = kDefault);

    bool IsDefault() const { return text_ == kDefault; }
    // Whether the names need the frame's number or time.
    bool NeedsFrames() const { return needsFrames_; }
    // Whether the names hold the picture's number: only then are they apart when two pictures
    // may show one frame (pictures by rate, faster than the video's frames or past their end).
    bool NumbersPictures() const { return numbersPictures_; }

    std::string Render(const std::string& base, std::int32_t number, std::int32_t pictureCount,
                       std::int64_t frameNumber, std::int64_t frameTimeUs) const;

private:
    enum class Field { Base, PictureNumber, FrameNumber, FrameTime };
    struct FieldPart {
        Field Kind;
        int Width = 0; // zeros padded to, for {frame:0W}
    };
    using Part = std::variant<std::string, FieldPart>;

    std::string text_;
    std::vector<Part> parts_;
    bool needsFrames_ = false;
    bool numbersPictures_ = false;
};

// Why names from this template cannot be used with this choice of frames; empty when they can.
std::string NameTemplateRefusal(const PictureNameTemplate& names, bool framesByRate);

// A frame's time as hh-mm-ss.mmm, the milliseconds rounded down: a name never says a time later
// than the frame's own.
std::string FrameTimeNameText(std::int64_t timeUs);

} // namespace velmora::run
