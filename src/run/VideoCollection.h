// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/MediaKind.h"

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace velmora::run {

// One video of a collection of many, as named or as found in a named folder.
struct CollectedVideo {
    std::string Path; // as named, or the named folder joined with the path below it
    // The folders between the named folder and the video, each with a trailing "/" ("day1/");
    // empty for a video found directly in the named folder or named itself.
    std::string Below;
    bool Named = false; // named itself (on the command line, in a list), not found in a folder
};

// A file of a named folder that is not taken as a video, and why.
struct PassedOver {
    std::string Path;
    std::string Reason;
};

struct VideoCollection {
    std::vector<CollectedVideo> Videos; // in the byte order of their paths, each once
    std::vector<PassedOver> Passed;     // in the same order
};

// Tells what a file holds; media::ProbeMediaKind unless a test gives another.
using MediaProbe = std::function<media::MediaKindResult(const std::string& path)>;

// The videos among the named paths. A named file is taken unless FFmpeg finds only sound or a
// picture in it: one it cannot read, and a name that does not exist, are taken all the same, and
// their load says what is wrong with them, as for a single video. A named folder gives the files in it (with `recursive`, in its subfolders too) that FFmpeg finds a
// video in; sound files, picture files and other files are passed over with their reason. A file
// FFmpeg cannot read at all but whose extension is that of a video is taken all the same, so that
// a damaged video is reported as such rather than passed over. Hidden files and folders (".name")
// and folders named OutputPics, where pictures are written, are not looked into. The same file
// reached twice is taken once.
VideoCollection CollectVideos(const std::vector<std::string>& paths, bool recursive, const MediaProbe& probe);

// Whether the name ends in the extension of a video container (".mp4", ".MKV", ...).
bool HasVideoExtension(const std::string& path);

// The paths of a list, one a line: empty lines and lines of blanks are left out, a line's
// carriage return (a list written on Windows) and its trailing blanks too.
std::vector<std::string> ReadPathList(std::istream& list);

// The share `shard` (1 to shards) of N equal shares of a sorted list: every N-th item, from the
// shard-th on. Together the shares hold every item once.
template <typename Item>
std::vector<Item> ShareOf(const std::vector<Item>& items, std::size_t shard, std::size_t shards)
{
    std::vector<Item> share;
    for (std::size_t i = shard - 1; shards > 0 && shard > 0 && i < items.size(); i += shards) {
        share.push_back(items[i]);
    }
    return share;
}

} // namespace velmora::run
