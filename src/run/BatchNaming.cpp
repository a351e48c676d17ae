// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/BatchNaming.h"

#include "run/OutputNaming.h"

#include <algorithm>
#include <map>

namespace velmora::run {
namespace {

constexpr const char* kBaseField = "{base}";

// The characters that the part of the template after {base} can write: the digits and separators
// of its numbers and times, and the template's own text.
std::string CharactersAfterBase(const std::string& nameTemplate)
{
    std::string characters = "0123456789-.";
    const std::size_t base = nameTemplate.find(kBaseField);
    const std::string rest = base == std::string::npos ? nameTemplate : nameTemplate.substr(base + 6);
    bool inField = false;
    for (const char c : rest) {
        if (c == '{') {
            inField = true;
        } else if (c == '}') {
            inField = false;
        } else if (!inField) {
            characters += c;
        }
    }
    return characters;
}

bool NumberedNamesMeet(const std::string& shorter, const std::string& longer, const std::string& written)
{
    return longer.size() > shorter.size() && longer.compare(0, shorter.size(), shorter) == 0 &&
           longer.find_first_not_of(written, shorter.size()) == std::string::npos;
}

} // namespace

std::string PictureSubfolderFor(const CollectedVideo& video, bool subfolders)
{
    return subfolders ? video.Below + PictureBaseName(video.Path) + "/" : std::string{};
}

std::optional<NameClash> FindNameClash(const std::vector<CollectedVideo>& videos, bool subfolders,
                                       const std::string& nameTemplate, bool oneFilePerVideo)
{
    if (subfolders) {
        std::map<std::string, const CollectedVideo*> byFolder;
        for (const CollectedVideo& video : videos) {
            const std::string folder = PictureSubfolderFor(video, true);
            const auto [at, inserted] = byFolder.emplace(folder, &video);
            if (!inserted) {
                return NameClash{at->second->Path, video.Path, folder};
            }
        }
        return std::nullopt;
    }
    const bool withBase = oneFilePerVideo || nameTemplate.find(kBaseField) != std::string::npos;
    if (!withBase && videos.size() > 1) {
        return NameClash{videos[0].Path, videos[1].Path, {}};
    }
    const std::string written = CharactersAfterBase(nameTemplate);
    // Sorted by base name, a base that another begins with comes right before it or before
    // others that begin with it too: each is checked against the ones after it while they do.
    std::vector<std::pair<std::string, const CollectedVideo*>> bases;
    for (const CollectedVideo& video : videos) {
        bases.emplace_back(PictureBaseName(video.Path), &video);
    }
    std::stable_sort(bases.begin(), bases.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < bases.size(); ++i) {
        for (std::size_t j = i + 1; j < bases.size() && bases[j].first.compare(0, bases[i].first.size(), bases[i].first) == 0;
             ++j) {
            const bool meet = bases[i].first == bases[j].first ||
                              (!oneFilePerVideo && NumberedNamesMeet(bases[i].first, bases[j].first, written));
            if (meet) {
                return NameClash{bases[i].second->Path, bases[j].second->Path, {}};
            }
        }
    }
    return std::nullopt;
}

} // namespace velmora::run
