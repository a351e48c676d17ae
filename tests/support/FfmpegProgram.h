// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ffmpeg program as the tests' independent reference: it writes clips the way other tools
// tag them and shows what their pictures look like. It runs as a child process with an argument
// list; a failure throws std::runtime_error with what it said.

#include "imaging/Picture.h"

#include <filesystem>
#include <vector>

namespace velmora::testsupport {

// Copies the streams of `from` into `to` unchanged, with the video stream tagged to be shown
// turned by `degrees` clockwise (the "rotate" tag that becomes the stream's display matrix).
void CopyWithRotateTag(const std::filesystem::path& from, const std::filesystem::path& to, int degrees);

// Copies the video of `from` into `to` as PNG pictures of 256 palette colours ("pal8"), the way
// screen recordings and converted animations store theirs.
void CopyAsPaletteVideo(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies the streams of `from` into `to` unchanged, but for the times of the video's packets from
// its `frame`th on, which leap `seconds` ahead, as in a recording whose clock jumped.
void CopyWithTimesLeapingAhead(const std::filesystem::path& from, const std::filesystem::path& to, int frame,
                               int seconds);

// The first `count` pictures of a clip as the ffmpeg program shows them, turned the way the
// stream says, as 24-bit BGR pictures (fewer when the clip has fewer).
std::vector<imaging::Picture> PicturesShownByFfmpeg(const std::filesystem::path& clip, int count);

} // namespace velmora::testsupport
