// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A decoder for the faults no real file on this system produces (missing libraries, a frame rate
// with a zero denominator): the libraries and the stream's values are set by the test, opening
// is counted, and there are never pictures.

#include "media/VideoDecoder.h"

#include <cstdint>
#include <string>

namespace velmora::testsupport {

class ScriptedDecoder final : public media::IVideoDecoder {
public:
    bool Libraries = true;
    bool Opens = true;
    std::int64_t DurationUs = 3'000'000;
    media::VideoStreamInfo Info{320, 240, {25, 1}};
    int StreamCount = 1;
    int LoadCalls = 0;

    bool LibrariesLoaded() const override { return Libraries; }
    bool LoadFile(const std::string&) override
    {
        ++LoadCalls;
        return Opens;
    }
    void Close() override {}
    std::int64_t FileDurationUs() const override { return DurationUs; }
    media::VideoStreamInfo FirstVideoStreamInfo() const override { return Info; }
    int VideoStreamCount() const override { return StreamCount; }
    bool Decode() override { return false; }
    std::int64_t PTS() const override { return 0; }
    bool Seek(std::int64_t) override { return false; }
    bool HasPicture() const override { return false; }
    bool CopyToBitmap(imaging::Picture&, imaging::PixelLayout) const override { return false; }
    std::string LastErrMsg() const override { return {}; }
};

} // namespace velmora::testsupport
