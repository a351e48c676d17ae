// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// The videos named by a drop or the open dialog, in their order: a file as it is, a folder as
// the videos directly inside it, by name. Names of nothing that exists are left out.
std::vector<std::string> VideosOfPaths(const std::vector<std::string>& paths);

// Two of these videos whose pictures would take the same names in OutputPics under the name
// template (the same base name, or a template without the base name); none when no two would.
std::optional<std::pair<std::string, std::string>> ClashingVideos(const std::vector<std::string>& videos,
                                                                  const std::string& nameTemplate);

} // namespace velmora
