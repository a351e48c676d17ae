// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velmora::media {

inline constexpr const char* kInitializationFailedText = "Initialization failed, please reinstall! Code=001";

struct LibraryCheckResult {
    bool Ok = false;
    std::string Problem; // what is missing or mismatched; empty when Ok
};

// Checks the FFmpeg libraries found at run time: each must have the major version the program was
// built against (a different major version has a different binary interface), and the GIF
// encoder and the GIF muxer must be present for the animated-GIF path.
LibraryCheckResult CheckMediaLibraries();

// The same check, done once per process and remembered.
const LibraryCheckResult& MediaLibrariesStatus();

} // namespace velmora::media
