// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

struct AVFormatContext;
struct AVPacket;

// Seeking an input to a key frame at or before a time, checked where it lands. Shared by the
// decoder and the GIF transcoder, which read the same containers.
namespace velmora::media {

// How a read on to the first key frame ended.
enum class KeyFrameSearch {
    AtOrBeforeTarget, // a key frame shown at or before the target (or without a time) was read
    AfterTarget,      // the first key frame (then read), or a picture before it, is shown after the target
    Ended,            // no key frame up to the end of the input (or up to the end position)
};

// Reads on to the first key frame of the video stream `stream` into `keyFrame`, dropping the
// packets before it and those of other streams. Gives up at a picture after `target` (a timestamp
// of the stream) when stopPastTarget is set, and at the byte position endPosition when that is not
// negative. `keyFrame` holds the key frame unless the search ended or gave up before one.
KeyFrameSearch ReadToKeyFrame(AVFormatContext& format, int stream, std::int64_t target, bool stopPastTarget,
                              std::int64_t endPosition, AVPacket& keyFrame);

// The container's own seek to the key frame it finds at or before a timestamp of the stream.
int PositionInput(AVFormatContext& format, int stream, std::int64_t timestamp);
// To the first byte of the file, where the container allows it.
int RewindInput(AVFormatContext& format);

struct KeyFrameLanding {
    int Result = 0;              // an AVERROR when the container cannot seek
    bool KeyFrameRead = false;   // `keyFrame` holds the key frame that reading goes on from
    bool KeyFramesMarked = true; // false: not one key frame in the whole stream (the container's own landing was taken)
};

// Positions the input on a key frame of the video stream `stream` shown at or before `target` (a
// timestamp of the stream), with that key frame read into `keyFrame` as the next packet to decode.
KeyFrameLanding SeekToKeyFrameAtOrBefore(AVFormatContext& format, int stream, std::int64_t target, AVPacket& keyFrame);

} // namespace velmora::media
