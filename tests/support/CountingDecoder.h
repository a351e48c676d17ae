// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real FFmpeg decoder that counts its work, and that can be told to take no shortcut: every
// picture decoded, no seek's landing known. Runs with and without the shortcuts must write the
// same files; the counts show what the shortcuts saved.

#include "media/FfmpegDecoder.h"

#include <cstdint>
#include <string>

namespace velmora::testsupport {

class CountingDecoder final : public media::IVideoDecoder {
public:
    // threadCount as FfmpegDecoder takes it.
    explicit CountingDecoder(bool shortcuts, int threadCount = 0) : shortcuts_(shortcuts), real_(threadCount) {}

    int Decoded = 0;  // pictures returned
    int LeftOut = 0;  // pictures left out on the way
    int Seeks = 0;

    bool LoadFile(const std::string& path) override { return real_.LoadFile(path); }
    void Close() override { real_.Close(); }
    std::int64_t FileDurationUs() const override { return real_.FileDurationUs(); }
    media::VideoStreamInfo FirstVideoStreamInfo() const override { return real_.FirstVideoStreamInfo(); }
    int VideoStreamCount() const override { return real_.VideoStreamCount(); }
    bool Decode() override { return Counted(real_.Decode()); }
    bool DecodeToward(std::int64_t targetUs) override
    {
        return Counted(shortcuts_ ? real_.DecodeToward(targetUs) : real_.Decode());
    }
    int PicturesLeftOut() const override { return real_.PicturesLeftOut(); }
    void PlanTargets(std::optional<media::TargetPlan> plan) override
    {
        if (shortcuts_) {
            real_.PlanTargets(plan);
        }
    }
    media::SeekLanding LandingOfSeek(std::int64_t targetUs) const override
    {
        return shortcuts_ ? real_.LandingOfSeek(targetUs) : media::SeekLanding::Unknown;
    }
    std::optional<std::vector<media::FrameStamp>> FrameStamps() const override { return real_.FrameStamps(); }
    void DecodeKeyFramesOnly(bool on) override { real_.DecodeKeyFramesOnly(on); }
    bool GoOnFromCurrentKeyFrame() override { return shortcuts_ && real_.GoOnFromCurrentKeyFrame(); }
    std::int64_t PTS() const override { return real_.PTS(); }
    bool Seek(std::int64_t targetUs) override
    {
        ++Seeks;
        return real_.Seek(targetUs);
    }
    bool HasPicture() const override { return real_.HasPicture(); }
    bool CopyToBitmap(imaging::Picture& target, imaging::PixelLayout layout) const override
    {
        return real_.CopyToBitmap(target, layout);
    }
    std::string LastErrMsg() const override { return real_.LastErrMsg(); }

private:
    bool Counted(bool decoded)
    {
        if (decoded) {
            ++Decoded;
            LeftOut += real_.PicturesLeftOut();
        }
        return decoded;
    }

    bool shortcuts_;
    media::FfmpegDecoder real_;
};

} // namespace velmora::testsupport
