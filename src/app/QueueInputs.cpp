// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QueueInputs.h"

#include "run/OutputNaming.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

namespace velmora {

namespace {

// The endings of the open dialog's "All Media" list: what a folder's videos are taken by.
bool HasVideoEnding(const std::filesystem::path& file)
{
    // Kept in lower case with the leading dot, the form that the file's ending is brought to
    // before the search.
    static constexpr std::array<const char*, 18> kEndings = {".avi", ".mpg", ".mpeg", ".m1v", ".mp2", ".wmv",
                                                             ".wm",  ".asf", ".vob",  ".flv", ".swf", ".dvr-ms",
                                                             ".rm",  ".rmvb", ".mp4", ".3gp", ".mov", ".mkv"};
    // Only the last ending counts: "trip.old.MP4" gives ".MP4", which is then lowered to ".mp4".
    std::string ending = file.extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kEndings.begin(), kEndings.end(), ending) != kEndings.end();
}

} // namespace

// Expands each path in turn, so the order of the arguments is kept and only the videos within one
// folder are sorted. Subfolders are not entered, and a path given twice is listed twice.
std::vector<std::string> VideosOfPaths(const std::vector<std::string>& paths)
{
    std::vector<std::string> videos;
    for (const std::string& path : paths) {
        std::error_code error;
        const std::filesystem::path named(path);
        if (std::filesystem::is_directory(named, error)) {
            std::vector<std::string> inside;
            // With the error code, a folder that cannot be opened yields no entries instead of
            // throwing.
            for (const auto& entry : std::filesystem::directory_iterator(named, error)) {
                std::error_code typeError;
                if (entry.is_regular_file(typeError) && HasVideoEnding(entry.path())) {
                    inside.push_back(entry.path().string());
                }
            }
            // Directory order is unspecified. The sort compares characters, so "b10.avi" comes
            // before "b2.avi".
            std::sort(inside.begin(), inside.end());
            videos.insert(videos.end(), inside.begin(), inside.end());
        } else if (std::filesystem::exists(named, error)) {
            // A file named directly is taken whatever its ending; the list of endings applies only
            // inside folders.
            videos.push_back(path);
        }
    }
    return videos;
}

std::optional<std::pair<std::string, std::string>> ClashingVideos(const std::vector<std::string>& videos,
                                                                  const std::string& nameTemplate)
{
    // Without the base name in the template, any two videos clash, so the first two are reported;
    // a single video cannot.
    if (videos.size() > 1 && nameTemplate.find("{base}") == std::string::npos) {
        return std::make_pair(videos[0], videos[1]);
    }
    std::map<std::string, std::string> byBase;
    for (const std::string& video : videos) {
        // emplace keeps an existing entry and returns its place, so the pair names the earlier
        // video first, then the one that repeats its base name.
        const auto [place, fresh] = byBase.emplace(run::PictureBaseName(video), video);
        if (!fresh) {
            return std::make_pair(place->second, video);
        }
    }
    return std::nullopt;
}

} // namespace velmora
