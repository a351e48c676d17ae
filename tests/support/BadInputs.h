// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bad-input corpus: damaged and odd inputs made from clips of our own, for the corpus test and
// as the fuzzer's seeds.

#include <filesystem>
#include <vector>

namespace velmora::testsupport {

// Makes at least two hundred inputs in `folder` (which must exist and be empty) and returns their
// paths: good clips of four containers cut at many places, with single bytes flipped in their
// headers and payloads and 32-bit header fields set to 0 and 0xFFFFFFFF; random bytes with real
// extensions; empty files; a sound without video; a picture; a folder, a FIFO and a dangling link
// with a video's extension; and whole clips under names with a newline, bytes that are no UTF-8
// and a leading dash. `scratch` (another folder) takes the good clips they are made from.
std::vector<std::filesystem::path> MakeBadInputs(const std::filesystem::path& folder, const std::filesystem::path& scratch);

} // namespace velmora::testsupport
