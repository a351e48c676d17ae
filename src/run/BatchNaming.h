// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/VideoCollection.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora::run {

// Where the pictures of each video of a collection go. Without subfolders every video's pictures
// go into OutputPics as a single video's do; with them each video has a folder of its own below
// OutputPics: the folders it was found under in its named folder and its base name
// ("day1/clip/" for trip/day1/clip.mp4 found in "trip"; "clip/" for a video named itself).
std::string PictureSubfolderFor(const CollectedVideo& video, bool subfolders);

// Two videos whose files could take the same name in the same folder.
struct NameClash {
    std::string First;
    std::string Second;
    std::string Folder; // the folder below OutputPics they share ("" for OutputPics itself)
};

// The first two videos whose files could meet, so that one would overwrite (or be kept in place
// of) the other's. With subfolders, videos meet when their folders are the same (clip.mp4 and
// clip.mkv side by side). Without, all share OutputPics, and two meet when the names their
// template makes could be the same: a template without {base} meets always; equal base names
// always meet; and for numbered pictures a base name that is another's followed only by what the
// rest of the template can write (digits, "-", "." and its own text: "clip" and "clip1" with
// "{base}{n}", whose numbers "clip1" + "0" and "clip" + "10" meet) meets too.
std::optional<NameClash> FindNameClash(const std::vector<CollectedVideo>& videos, bool subfolders,
                                       const std::string& nameTemplate, bool oneFilePerVideo);

} // namespace velmora::run
