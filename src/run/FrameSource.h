// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "video/DecoderCursor.h"

#include <cstdint>

namespace velmora {
class Preview;
class IPreviewHost;
struct VideoState;
namespace media {
class IVideoDecoder;
}
} // namespace velmora

namespace velmora::run {

// Where a run takes its pictures from: a decoder moved by seeking and stepping, with the front
// end's events handled while it works. The window reads through its preview, which shows where
// the run is; the command line reads the decoder directly, with nothing to show.
class IFrameSource {
public:
    virtual ~IFrameSource() = default;

    virtual int VideoStreamCount() const = 0;
    // To the first picture at or after timeUs; past the end of the video, the last picture.
    // False when the user gave the seek up (the decoder then holds some other picture).
    virtual bool SeekTo(std::int64_t timeUs) = 0;
    // The next picture; false when none comes.
    virtual bool Step() = 0;
    // The current picture's time.
    virtual std::int64_t CurrentTimeUs() const = 0;
    // Copies the current picture; false (picture untouched) when the decoder holds none.
    virtual bool CopyCurrent(imaging::Picture& picture, imaging::PixelLayout layout) = 0;

    // Handles the front end's pending events once, or for `ms` milliseconds.
    virtual void ProcessEvents() = 0;
    virtual void Delay(int ms) = 0;
};

// The window's source: its preview, which shows every picture the run seeks to.
class PreviewFrameSource final : public IFrameSource {
public:
    explicit PreviewFrameSource(Preview& preview) : preview_(preview) {}

    int VideoStreamCount() const override;
    bool SeekTo(std::int64_t timeUs) override;
    bool Step() override;
    std::int64_t CurrentTimeUs() const override;
    bool CopyCurrent(imaging::Picture& picture, imaging::PixelLayout layout) override;
    void ProcessEvents() override;
    void Delay(int ms) override;

private:
    Preview& preview_;
};

// A source without a display: the decoder alone, moved exactly as the preview moves it.
class DecoderFrameSource final : public IFrameSource {
public:
    DecoderFrameSource(media::IVideoDecoder& decoder, VideoState& state, IPreviewHost& host);

    int VideoStreamCount() const override;
    bool SeekTo(std::int64_t timeUs) override;
    bool Step() override;
    std::int64_t CurrentTimeUs() const override;
    bool CopyCurrent(imaging::Picture& picture, imaging::PixelLayout layout) override;
    void ProcessEvents() override;
    void Delay(int ms) override;

private:
    VideoState& state_;
    IPreviewHost& host_;
    DecoderCursor cursor_;
};

} // namespace velmora::run
