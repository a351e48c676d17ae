// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/VideoCollection.h"

#include "run/OutputNaming.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;

// Turns named paths into a sorted list of videos and a list of what was passed over, with reasons.
// CollectVideos feeds one Collector: a folder goes through Search, which hands its files to
// Consider, and any other path goes to ConsiderNamed. Both ask the probe what the file holds, then
// end in Take or in the passed list. Duplicates are dropped before the final sort, so the order in
// which paths are named decides which spelling of a file is kept. Separate helpers judge
// extensions and read path lists.
bool IsHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

// Where the same file reached twice (by two names, through a link) is told apart.
std::string Identity(const std::string& path)
{
    // weakly_canonical resolves links and also accepts a path whose last parts do not exist, which
    // matters because missing named files are taken too. On an error the path as written stands
    // in.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// The state of one CollectVideos call. Probe is a reference, so a Collector must not outlive the
// probe it was given. Seen holds resolved paths, while the collection keeps them as they were
// reached.
struct Collector {
    const MediaProbe& Probe;
    VideoCollection Collection;
    std::set<std::string> Seen;

    void Take(CollectedVideo video)
    {
        // insert reports true only for a new identity. Of "a.mp4" and "./a.mp4" the first one
        // reached stays, with its own Below and Named.
        if (Seen.insert(Identity(video.Path)).second) {
            Collection.Videos.push_back(std::move(video));
        }
    }

    void Consider(const fs::path& file, const std::string& below)
    {
        const std::string path = file.string();
        const media::MediaKindResult kind = Probe(path);
        // In a folder the extension decides about unreadable files: a broken "clip.mp4" is taken,
        // an unreadable "notes.txt" is passed over.
        if (kind.Kind == media::MediaKind::Video ||
            (kind.Kind == media::MediaKind::Unreadable && HasVideoExtension(path))) {
            Take(CollectedVideo{path, below, false});
        } else {
            Collection.Passed.push_back(PassedOver{path, kind.Reason});
        }
    }

    // A named file is taken unless FFmpeg finds sound or a picture in it: one it cannot read at
    // all (or that does not exist) fails its load with the reason, as a single video's does.
    void ConsiderNamed(const std::string& path)
    {
        const media::MediaKindResult kind = Probe(path);
        if (kind.Kind == media::MediaKind::SoundOnly || kind.Kind == media::MediaKind::StillPicture) {
            Collection.Passed.push_back(PassedOver{path, kind.Reason});
        } else {
            Take(CollectedVideo{path, {}, true});
        }
    }

    void Search(const fs::path& folder, const std::string& below, bool recursive)
    {
        std::error_code error;
        std::vector<fs::directory_entry> entries;
        // The entries are all gathered first, so the folder is closed again before the search goes
        // deeper. The error_code forms keep a failing folder from throwing and ending the whole
        // collection.
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            entries.push_back(*it);
        }
        // Entries read before the failure are still used below. A folder that denies access counts
        // as empty through skip_permission_denied and gets no line here.
        if (error) {
            Collection.Passed.push_back(PassedOver{folder.string(), "the folder cannot be read: " + error.message()});
        }
        std::sort(entries.begin(), entries.end(),
                  [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
        for (const fs::directory_entry& entry : entries) {
            if (IsHidden(entry.path())) {
                continue;
            }
            std::error_code typeError;
            // An entry that is neither folder nor regular file, such as a socket or a broken link,
            // is left out without a line in Passed.
            if (entry.is_directory(typeError)) {
                const std::string name = entry.path().filename().string();
                if (recursive && name + "/" != kOutputSubfolder) {
                    // Below grows with each level: "day1/" becomes "day1/cam2/" for the files one
                    // folder further down.
                    Search(entry.path(), below + name + "/", true);
                }
            } else if (entry.is_regular_file(typeError)) {
                Consider(entry.path(), below);
            }
        }
    }
};

} // namespace

bool HasVideoExtension(const std::string& path)
{
    static constexpr std::array<std::string_view, 24> kVideoExtensions = {
        "3g2", "3gp", "asf", "avi", "divx", "dv", "f4v", "flv", "m2t", "m2ts", "m4v", "mkv",
        "mov", "mp4", "mpeg", "mpg", "mts", "mxf", "ogv", "rm", "ts", "vob", "webm", "wmv"};
    const std::string name = FileNamePart(path);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        return false;
    }
    // "A.B.MKV" gives "mkv", matching the lower-case table; "clip." gives an empty extension,
    // which matches nothing.
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), extension) != kVideoExtensions.end();
}

VideoCollection CollectVideos(const std::vector<std::string>& paths, bool recursive, const MediaProbe& probe)
{
    Collector collector{probe, {}, {}};
    for (const std::string& path : paths) {
        std::error_code error;
        // A path that does not exist is no folder either, so it goes on as a named file.
        if (fs::is_directory(path, error)) {
            collector.Search(path, {}, recursive);
        } else {
            collector.ConsiderNamed(path);
        }
    }
    VideoCollection& collection = collector.Collection;
    // Bytes are compared here, where Search compared path elements: "a-b/x" now comes before
    // "a/x", because '-' is a lower byte than '/'.
    std::stable_sort(collection.Videos.begin(), collection.Videos.end(),
                     [](const CollectedVideo& a, const CollectedVideo& b) { return a.Path < b.Path; });
    std::stable_sort(collection.Passed.begin(), collection.Passed.end(),
                     [](const PassedOver& a, const PassedOver& b) { return a.Path < b.Path; });
    // The name is a reference to a member, so returning it without the move would copy both lists.
    return std::move(collection);
}

std::vector<std::string> ReadPathList(std::istream& list)
{
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(list, line)) {
        // Only the end is trimmed: blanks at the start of a line stay part of the path.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") != std::string::npos) {
            paths.push_back(line);
        }
    }
    return paths;
}

} // namespace velmora::run
