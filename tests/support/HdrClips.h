// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Videos of a high dynamic range made from an ordinary one, as phones record them: a photograph
// panned across a 320 x 180 picture for one second (25 frames), written as BT.709 H.264, then
// turned by the ffmpeg program's own zscale filter into BT.2020 light of PQ and of HLG, coded as
// 10-bit HEVC with its colour tags (the PQ one with mastering and content light metadata). The
// pictures of the ordinary clip are what tone mapping the others should give back.

#include "imaging/Picture.h"

#include <filesystem>
#include <string>

namespace velmora::testsupport {

struct HdrClips {
    std::filesystem::path Sdr; // BT.709, 8-bit H.264
    std::filesystem::path Pq;  // SMPTE ST 2084, BT.2020, 10-bit HEVC, mastered at 1000 cd/m2
    std::filesystem::path Hlg; // ARIB STD-B67, BT.2020, 10-bit HEVC
};

inline constexpr int kHdrClipWidth = 320;
inline constexpr int kHdrClipHeight = 180;
inline constexpr int kHdrClipFrames = 25;

// Writes a clip of 5 frames of the photograph at 320 x 180 as 10-bit RGB samples of PQ and BT.2020
// light (FFV1, lossless, gbrp10le), whose samples any decoder gives back exactly.
void WriteRgb10Clip(const std::filesystem::path& file);

// The same of an ordinary range: 10-bit RGB samples of BT.709 light and primaries.
void WriteSdrRgb10Clip(const std::filesystem::path& file);

// Writes the three clips into `folder` (sdr.mp4, pq.mp4, hlg.mp4). Throws std::runtime_error
// when the photograph is missing or the ffmpeg program fails.
HdrClips WriteHdrClips(const std::filesystem::path& folder);

// The mean CIEDE2000 colour difference of two pictures of the same size (either layout), their
// samples read as sRGB.
double MeanDeltaE2000(const imaging::Picture& left, const imaging::Picture& right);

} // namespace velmora::testsupport
