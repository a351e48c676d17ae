// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/DeepPicture.h"
#include "imaging/Picture.h"
#include "imaging/PictureOptions.h"
#include "imaging/YuvPicture.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::media {

struct Rational {
    int num = 0;
    int den = 1;
};

// How a video stream's samples stand for colours and light, in FFmpeg's names ("bt709",
// "smpte2084", "arib-std-b67", "bt2020nc", "tv"); "unknown" where the stream does not say.
struct VideoColour {
    std::string Transfer = "unknown";
    std::string Primaries = "unknown";
    std::string Matrix = "unknown";
    std::string Range = "unknown";
    int BitsPerSample = 8; // of the decoded pictures' components
    // The mastering display's light in cd/m2, where the stream records it.
    std::optional<double> MasteringMaxNits;
    std::optional<double> MasteringMinNits;
    // The brightest pixel's and the brightest picture's average light in cd/m2, where recorded.
    std::optional<int> MaxContentLightNits;
    std::optional<int> MaxFrameAverageLightNits;

    // Whether the light is of a high dynamic range (PQ or HLG).
    bool HighDynamicRange() const { return Transfer == "smpte2084" || Transfer == "arib-std-b67"; }
};

struct VideoStreamInfo {
    // The size of the pictures as shown, turned upright as the stream says; -1 when the file has
    // no video stream.
    std::int32_t Width = -1;
    std::int32_t Height = -1;
    Rational FrameRate{0, 1}; // average rate when both parts are non-zero, else the base rate
    VideoColour Colour;
};

// The times a caller is going to decode toward, one after the other: FirstUs, FirstUs + StepUs,
// ... up to LastUs (a StepUs of 0 or less: FirstUs alone). Frame threads hand a picture out many
// packets after it went in, when the caller has long moved on to a later time; knowing the times
// ahead lets a decoder leave out the pictures that no later time wants either.
//
// A plan may list its times instead (Times not empty, in rising order): then those times alone.
struct TargetPlan {
    std::int64_t FirstUs = 0;
    std::int64_t StepUs = 0;
    std::int64_t LastUs = 0;
    std::vector<std::int64_t> Times{};

    // The first planned time at or after timeUs; nullopt when none is left.
    std::optional<std::int64_t> FirstAtOrAfter(std::int64_t timeUs) const
    {
        if (!Times.empty()) {
            const auto found = std::lower_bound(Times.begin(), Times.end(), timeUs);
            return found == Times.end() ? std::nullopt : std::optional<std::int64_t>(*found);
        }
        if (timeUs <= FirstUs) {
            return FirstUs <= LastUs ? std::optional<std::int64_t>(FirstUs) : std::nullopt;
        }
        if (StepUs <= 0 || timeUs > LastUs) {
            return std::nullopt;
        }
        const std::int64_t offsetUs = timeUs - FirstUs;
        const std::int64_t steps = offsetUs / StepUs + (offsetUs % StepUs != 0 ? 1 : 0);
        if (steps > (LastUs - FirstUs) / StepUs) {
            return std::nullopt;
        }
        return FirstUs + steps * StepUs;
    }
};

// One picture of the video stream as its container lists it: its time (counted like
// IVideoDecoder::PTS) and whether it is a key frame.
struct FrameStamp {
    std::int64_t TimeUs = 0;
    bool Key = false;
};

// Where a seek to a time would land, against what the decoder has read since its last seek.
enum class SeekLanding {
    Unknown,     // the file's index does not say (or the decoder keeps no index)
    ReadAlready, // on a key frame read since the last seek: decoding on passes the same pictures
    // On a key frame not read yet, so long before the target that every picture from the target on
    // is decoded from that key frame alone: the seek gives the pictures decoding on would give.
    AheadOfReading,
};

// A decoded picture kept apart from its decoder: it stays as it is while the decoder moves on, and
// may be copied out on another thread (one thread at a time).
class IHeldPicture {
public:
    virtual ~IHeldPicture() = default;
    // Copies the picture as IVideoDecoder::CopyToBitmap does, as 24-bit BGR. On failure returns
    // false and leaves target as it was.
    virtual bool CopyTo(imaging::Picture& target) const = 0;
    // The picture's own 8-bit 4:2:0 planes, when it is stored so, upright, with a matrix the view
    // can name; valid while this object lives. nullopt otherwise: CopyTo is the way then.
    virtual std::optional<imaging::YuvPicture420> Yuv420() const { return std::nullopt; }
    // The picture upright at 16 bits a sample, in its own colours, when it has more than 8 bits
    // a sample; nullopt otherwise.
    virtual std::optional<imaging::DeepPicture> Deep() const { return std::nullopt; }
};

// A picture copied out of its decoder.
class CopiedPicture final : public IHeldPicture {
public:
    explicit CopiedPicture(imaging::Picture picture) : picture_(std::move(picture)) {}

    bool CopyTo(imaging::Picture& target) const override
    {
        target = picture_;
        return true;
    }

private:
    imaging::Picture picture_;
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

    // The video's length in microseconds, from its first picture to the end of its last (the
    // container's duration where the video stream tells none); -1 when the container gives none or
    // nothing is open.
    virtual std::int64_t FileDurationUs() const = 0;
    virtual VideoStreamInfo FirstVideoStreamInfo() const = 0;
    virtual int VideoStreamCount() const = 0;

    // Decodes the next picture of the first video stream; false when none could be decoded. When
    // the stream has ended, the last picture stays ready with its time.
    virtual bool Decode() = 0;
    // Decode, for a caller that wants the first picture at or after targetUs: pictures that lie
    // before that time and that no other picture refers to may be left out, never decoded nor
    // returned. Every picture it returns is the one Decode would have returned at that place.
    virtual bool DecodeToward(std::int64_t targetUs)
    {
        static_cast<void>(targetUs);
        return Decode();
    }
    // How many pictures DecodeToward left out between the previous picture and the current one.
    virtual int PicturesLeftOut() const { return 0; }
    // Tells the times the coming DecodeToward calls will aim at, each one reached before the next
    // is asked for (nullopt: none known). A picture that lies before every planned time it could be
    // the first picture at or after may then be left out, even past the target of the call under
    // way. The plan must hold every target the caller asks for until it is taken back.
    virtual void PlanTargets(std::optional<TargetPlan> plan) { static_cast<void>(plan); }
    // Whether the coming decoding runs on through long stretches, most of whose pictures are left
    // out (a run at a few pictures a second), rather than from seek to seek. The decoder may take
    // more threads for such stretches; it changes them only at its next Seek, which starts over
    // from a key frame anyway, so the pictures are the same either way.
    virtual void ExpectLongStretches(bool on) { static_cast<void>(on); }
    // Where Seek(targetUs) would land; see SeekLanding.
    virtual SeekLanding LandingOfSeek(std::int64_t targetUs) const
    {
        static_cast<void>(targetUs);
        return SeekLanding::Unknown;
    }
    // Every picture of the video stream in presentation order, read from the container without
    // decoding: a picture's place in the list is its frame number. nullopt when the stream's
    // pictures cannot be counted so (no file, pictures without times, a stream of joined pieces).
    virtual std::optional<std::vector<FrameStamp>> FrameStamps() const { return std::nullopt; }
    // While on, only key frames reach the codec: the pictures between them are read past, never
    // decoded, and Decode returns one key frame after the other.
    virtual void DecodeKeyFramesOnly(bool on) { static_cast<void>(on); }
    // While key frames alone are decoded: when the current picture is a key frame that Decode can
    // go on from to the key frames after it without a seek, drops the pictures after it that were
    // read for the codec already and returns true. False when it cannot; nothing changes then.
    virtual bool GoOnFromCurrentKeyFrame() { return false; }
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
    // The current picture, held apart; nullptr when no picture is ready. This one copies it at once.
    virtual std::shared_ptr<IHeldPicture> HoldPicture() const
    {
        imaging::Picture copy;
        if (!CopyToBitmap(copy, imaging::PixelLayout::Bgr24)) {
            return nullptr;
        }
        return std::make_shared<CopiedPicture>(std::move(copy));
    }

    virtual std::string LastErrMsg() const = 0;

    // Whether pictures of a high dynamic range are mapped into an ordinary screen's range (the
    // default) or taken as they are. A decoder of no such pictures keeps the default.
    virtual void SetToneMapping(const imaging::ToneMapChoice& mode) { static_cast<void>(mode); }
};

} // namespace velmora::media
