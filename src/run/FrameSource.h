// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "media/VideoDecoder.h"
#include "video/DecoderCursor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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

    int VideoStreamCount() const { return Decoder().VideoStreamCount(); }
    // To the first picture at or after timeUs; past the end of the video, the last picture.
    // False when the user gave the seek up (the decoder then holds some other picture).
    virtual bool SeekTo(std::int64_t timeUs) = 0;
    // On, without seeking, to the first picture at or after timeUs; when the pictures run out
    // first, the decoder holds the last one if it can keep it. False when the user gave it up.
    virtual bool DecodeOnTo(std::int64_t timeUs) = 0;
    // The next picture, for a caller on its way to the first picture at or after timeUs (pictures
    // before it that no other picture refers to may be left out); false when none comes.
    virtual bool StepToward(std::int64_t timeUs) = 0;
    // Where a seek to timeUs would land against what was read since the last seek.
    media::SeekLanding LandingOfSeek(std::int64_t timeUs) const { return Decoder().LandingOfSeek(timeUs); }
    // The times the coming moves will aim at, one after the other (nullopt: none known); see
    // media::IVideoDecoder::PlanTargets.
    void PlanTargets(std::optional<media::TargetPlan> plan) { Decoder().PlanTargets(plan); }
    // See media::IVideoDecoder::ExpectLongStretches.
    void ExpectLongStretches(bool on) { Decoder().ExpectLongStretches(on); }
    // The current picture's time.
    virtual std::int64_t CurrentTimeUs() const = 0;
    // The current picture's own time as the decoder gives it, never a counted one.
    std::int64_t DecodedTimeUs() const { return Decoder().PTS(); }
    bool HasPicture() const { return Decoder().HasPicture(); }
    // See media::IVideoDecoder::FrameStamps and DecodeKeyFramesOnly.
    std::optional<std::vector<media::FrameStamp>> FrameStamps() const { return Decoder().FrameStamps(); }
    void DecodeKeyFramesOnly(bool on) { Decoder().DecodeKeyFramesOnly(on); }
    bool GoOnFromCurrentKeyFrame() { return Decoder().GoOnFromCurrentKeyFrame(); }
    // The current picture, held apart from the decoder; nullptr when the decoder holds none.
    std::shared_ptr<media::IHeldPicture> HoldCurrent() const { return Decoder().HoldPicture(); }

    // Handles the front end's pending events once, or for `ms` milliseconds.
    virtual void ProcessEvents() = 0;
    virtual void Delay(int ms) = 0;
    // Between decoded pictures: handles pending events when their time has come, never sleeping.
    virtual void KeepResponsive() = 0;

protected:
    virtual const media::IVideoDecoder& Decoder() const = 0;
    virtual media::IVideoDecoder& Decoder() = 0;
};

// The times a run is going to take pictures at, told to its source for as long as this lives.
class ScopedTargetPlan {
public:
    ScopedTargetPlan(IFrameSource& source, const media::TargetPlan& plan) : source_(source)
    {
        source_.PlanTargets(plan);
    }
    ~ScopedTargetPlan() { source_.PlanTargets(std::nullopt); }

    ScopedTargetPlan(const ScopedTargetPlan&) = delete;
    ScopedTargetPlan& operator=(const ScopedTargetPlan&) = delete;

private:
    IFrameSource& source_;
};

// The source's decoder expects long stretches of decoding on (see
// media::IVideoDecoder::ExpectLongStretches) for as long as this lives.
class ScopedLongStretches {
public:
    explicit ScopedLongStretches(IFrameSource& source) : source_(source) { source_.ExpectLongStretches(true); }
    ~ScopedLongStretches() { source_.ExpectLongStretches(false); }

    ScopedLongStretches(const ScopedLongStretches&) = delete;
    ScopedLongStretches& operator=(const ScopedLongStretches&) = delete;

private:
    IFrameSource& source_;
};

// Key frames alone reach the source's codec for as long as this lives.
class ScopedKeyFramesOnly {
public:
    explicit ScopedKeyFramesOnly(IFrameSource& source) : source_(source) { source_.DecodeKeyFramesOnly(true); }
    ~ScopedKeyFramesOnly() { source_.DecodeKeyFramesOnly(false); }

    ScopedKeyFramesOnly(const ScopedKeyFramesOnly&) = delete;
    ScopedKeyFramesOnly& operator=(const ScopedKeyFramesOnly&) = delete;

private:
    IFrameSource& source_;
};

// The window's source: its preview, which shows every picture the run seeks to.
class PreviewFrameSource final : public IFrameSource {
public:
    explicit PreviewFrameSource(Preview& preview) : preview_(preview) {}

    bool SeekTo(std::int64_t timeUs) override;
    bool DecodeOnTo(std::int64_t timeUs) override;
    bool StepToward(std::int64_t timeUs) override;
    std::int64_t CurrentTimeUs() const override;
    void ProcessEvents() override;
    void Delay(int ms) override;
    void KeepResponsive() override;

private:
    const media::IVideoDecoder& Decoder() const override;
    media::IVideoDecoder& Decoder() override;

    Preview& preview_;
};

// A source without a display: the decoder alone, moved exactly as the preview moves it.
class DecoderFrameSource final : public IFrameSource {
public:
    DecoderFrameSource(media::IVideoDecoder& decoder, VideoState& state, IPreviewHost& host);

    bool SeekTo(std::int64_t timeUs) override;
    bool DecodeOnTo(std::int64_t timeUs) override;
    bool StepToward(std::int64_t timeUs) override;
    std::int64_t CurrentTimeUs() const override;
    void ProcessEvents() override;
    void Delay(int ms) override;
    void KeepResponsive() override;

private:
    const media::IVideoDecoder& Decoder() const override { return cursor_.Decoder(); }
    media::IVideoDecoder& Decoder() override { return cursor_.Decoder(); }

    IPreviewHost& host_;
    DecoderCursor cursor_;
    EventPacer pacer_;
};

} // namespace velmora::run
