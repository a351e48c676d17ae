// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/OutputNaming.h"

#include "imaging/FileOutput.h"
#include "imaging/OutputFormats.h"

namespace velmora::run {

// Builds the names of a run's pictures and the question asked before one is overwritten. A video
// path loses its folder, then its extension, and the base left over is joined with a padded number
// and the format's extension. The question works from a finished path and shortens it by
// characters, not bytes. Everything here is text work; no function looks at the disk.
std::string OutputExtensionFor(int formatIndex)
{
    // An index outside the list names GIF files, and the writer writes still GIFs for it.
    return std::string(imaging::WrittenOutputFormat(formatIndex).Extension);
}

std::string FileNamePart(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PictureBaseName(const std::string& videoPath)
{
    // The folder goes first, so a dot in a folder name cannot cut the path: "/a.b/movie" gives
    // "movie". Only the last dot counts, so "clip.tar.mp4" gives "clip.tar".
    std::string name = FileNamePart(videoPath);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

std::string PictureFileName(const std::string& outputFolder, const std::string& base, std::int32_t number,
                            std::int32_t pictureCount, const std::string& extension, bool animatedGif)
{
    return PictureFileNameIn(imaging::WithTrailingSeparator(outputFolder) + kOutputSubfolder, base, number,
                             pictureCount, extension, animatedGif);
}

std::string PictureFileNameIn(const std::string& dir, const std::string& base, std::int32_t number,
                              std::int32_t pictureCount, const std::string& extension, bool animatedGif)
{
    if (animatedGif) {
        return dir + base + "." + extension;
    }
    std::string digits = std::to_string(number);
    // Equal widths make names sort in number order: picture 7 of 120 becomes "007". A number
    // longer than the count's digits is kept whole.
    const std::size_t width = std::to_string(pictureCount).size();
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return dir + base + digits + "." + extension;
}

namespace {

// Byte length of the first `count` characters of a UTF-8 text (whole text when shorter).
std::size_t Utf8PrefixBytes(const std::string& text, std::size_t count, std::size_t& charactersSeen)
{
    charactersSeen = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Tested before the next character is stepped over, so a text of exactly `count`
        // characters runs to the end and counts as whole.
        if (charactersSeen == count) {
            return i;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        // The lead byte alone gives the sequence's length; the bytes after it are not checked, and
        // a stray continuation byte counts as one character.
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        i += length;
        ++charactersSeen;
    }
    // Returns the size rather than i, which a sequence broken off at the end can carry past the
    // text.
    return text.size();
}

} // namespace

OverwriteQuestion MakeOverwriteQuestion(const std::string& fullPath)
{
    constexpr std::size_t kLongestShownName = 40;
    OverwriteQuestion question;
    const std::string name = FileNamePart(fullPath);
    std::size_t characters = 0;
    const std::size_t prefix = Utf8PrefixBytes(name, kLongestShownName, characters);
    // A name of 40 characters is shown whole; one of 41 shows 40 and "...". Hint is filled only
    // here, because FileName() takes an empty Hint to mean that ShownName is complete.
    if (prefix < name.size()) {
        question.Hint = name;
        question.ShownName = name.substr(0, prefix) + "...";
    } else {
        question.ShownName = name;
    }
    question.Message = OverwriteQuestionText(question.ShownName);
    return question;
}

std::string OverwriteQuestionText(const std::string& name)
{
    return name + "\nalready exist,overwrite currently file?";
}

} // namespace velmora::run
