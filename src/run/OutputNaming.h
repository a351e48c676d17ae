// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace velmora::run {

// "OutputPics/" under the output folder holds every picture of a run.
inline constexpr const char* kOutputSubfolder = "OutputPics/";

// File extension of the run's pictures by the format list index; "gif" for an index outside it.
std::string OutputExtensionFor(int formatIndex);

// The video's file name without folder and without everything from its last "." on
// ("clip.mp4" -> "clip", "movie" -> "movie").
std::string PictureBaseName(const std::string& videoPath);

// The file name part of a path ("/a/b/clip.mp4" -> "clip.mp4").
std::string FileNamePart(const std::string& path);

// dir + base + number + "." + extension, the number padded with zeros to as many digits as the
// picture count has; one name without a number for the animated GIF.
std::string PictureFileName(const std::string& outputFolder, const std::string& base, std::int32_t number,
                            std::int32_t pictureCount, const std::string& extension, bool animatedGif);
// The same name in the folder `pictureFolder` itself (with its trailing separator).
std::string PictureFileNameIn(const std::string& pictureFolder, const std::string& base, std::int32_t number,
                              std::int32_t pictureCount, const std::string& extension, bool animatedGif);

// The overwrite question for an existing file: the shown name is the file name part, cut to its
// first 40 characters followed by "..." when longer; the hint then carries the whole name.
struct OverwriteQuestion {
    std::string ShownName;
    std::string Hint;    // empty when the name is shown whole
    std::string Message; // OverwriteQuestionText of the shown name

    // The file name part whole, whether or not it was cut for showing.
    const std::string& FileName() const { return Hint.empty() ? ShownName : Hint; }
};
OverwriteQuestion MakeOverwriteQuestion(const std::string& fullPath);

// `name`, a line break and "already exist,overwrite currently file?".
std::string OverwriteQuestionText(const std::string& name);

inline constexpr const char* kCompletionQuestion = "Task has been finished.\nDo you want to open output folder?";
inline constexpr const char* kSelectOutputFolderText = "Please select output folder!";
inline constexpr const char* kPathDisabledText = "Error! current path is disabled!";
inline constexpr const char* kInputVideoText = "Please input video file.";
inline constexpr const char* kCannotConvertText = "Cannot do convert, Error: ";

} // namespace velmora::run
