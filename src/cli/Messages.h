// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace velmora::cli {

inline constexpr std::string_view kProgramName = "velmora-cli";

// A message for standard error with the program's name before each of its lines, so that in a
// script's log every line says where it came from, the texts shared with the window included.
std::string MessageLines(std::string_view text);

// Writes such a message (each of its lines under the program's name) and flushes it at once, so
// that it stands in order with what other processes write to the same log.
void PrintLine(std::FILE* messages, const std::string& text);

} // namespace velmora::cli
