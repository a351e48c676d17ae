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
// encoder and the GIF muxer must be present for the animated-GIF path. The program checks this
// once at start-up.
LibraryCheckResult CheckMediaLibraries();

// The same check, done once per process and remembered.
const LibraryCheckResult& MediaLibrariesStatus();

// Only what decoding a video needs: the major versions of libavutil, libavcodec, libavformat and
// libswscale. A missing GIF writer must not stop videos from opening.
LibraryCheckResult CheckDecodingLibraries();

// The decoding check, done once per process and remembered.
const LibraryCheckResult& DecodingLibrariesStatus();

} // namespace velmora::media
