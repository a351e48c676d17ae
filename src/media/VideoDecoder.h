// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <cstdint>
#include <string>

namespace velmora::media {

struct Rational {
    int num = 0;
    int den = 1;
};

struct VideoStreamInfo {
    // The size of the pictures as shown, turned upright as the stream says; -1 when the file has
    // no video stream.
    std::int32_t Width = -1;
    std::int32_t Height = -1;
    Rational FrameRate{0, 1}; // average rate when both parts are non-zero, else the base rate
};

// The preview decoder as the loader, the player, the run and the capture use it. The real one is
// FfmpegDecoder; engine tests may script one for fault paths that a real clip cannot produce.
class IVideoDecoder {
public:
    virtual ~IVideoDecoder() = default;

    // True when the libraries the decoder needs are present and usable. A scripted decoder has
    // nothing to load and keeps the default.
    virtual bool LibrariesLoaded() const { return true; }

    // Opens and probes a local file, the container format detected by the library. Any earlier
    // file is closed first, also when the new one fails to open.
    virtual bool LoadFile(const std::string& path) = 0;
    virtual void Close() = 0;

    // Container duration in microseconds; -1 when the container gives none or nothing is open.
    virtual std::int64_t FileDurationUs() const = 0;
    virtual VideoStreamInfo FirstVideoStreamInfo() const = 0;
    virtual int VideoStreamCount() const = 0;

    // Decodes the next picture of the first video stream; false when none could be decoded.
    virtual bool Decode() = 0;
    // Presentation time of the current picture in microseconds, counted from the video stream's
    // start time; 0 before any picture.
    virtual std::int64_t PTS() const = 0;
    // Positions the stream so that the next Decode returns pictures from a key frame at or before
    // the target (microseconds, counted like PTS).
    virtual bool Seek(std::int64_t targetUs) = 0;

    virtual bool HasPicture() const = 0;
    // Copies the current picture, upright as the stream says it is shown and at its own size, into
    // target (32-bit BGRX or 24-bit BGR). Leaves target unchanged and returns false when no picture
    // is ready.
    virtual bool CopyToBitmap(imaging::Picture& target, imaging::PixelLayout layout) const = 0;

    virtual std::string LastErrMsg() const = 0;
};

} // namespace velmora::media
