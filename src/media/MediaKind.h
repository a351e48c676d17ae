// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velmora::media {

// What FFmpeg makes of a file when it is asked whether the file is a video, by its contents and
// not by its name.
enum class MediaKind {
    Video,        // a container or stream with a moving picture in it
    SoundOnly,    // a media file without a picture stream (music, a recording)
    StillPicture, // a picture file (PNG, JPEG, GIF, ...): FFmpeg reads it as a stream of one picture
    Unreadable,   // not a media file FFmpeg knows, or one it cannot open (damaged, cut short)
};

struct MediaKindResult {
    MediaKind Kind = MediaKind::Unreadable;
    std::string Reason; // for all but Video: why it is not taken as a video, in plain words
};

// Opens the regular file `path` (see OpenInputFile), reads its streams' headers and tells what
// it holds. Attached cover pictures are no video; nothing is decoded beyond what the probe of the
// streams needs.
MediaKindResult ProbeMediaKind(const std::string& path);

} // namespace velmora::media
