// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/ContentMeasures.h"
#include "media/VideoDecoder.h"
#include "run/FrameChoice.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// Frames chosen by what they show: the first frame of each new shot, the sharpest frame of each
// interval, and pictures left out when they look like the last one written. A run and a preview of
// where its pictures will fall (ContentScan.h) both offer the decoded frames, one after the other
// in the order they are shown, to the same selection, so that both choose the same frames.
namespace velmora::run {

// A decoded frame offered to a selection, with what the selection measures of it.
struct OfferedFrame {
    ChosenFrame Frame;
    // The decoded picture; the selection keeps it only while the frame may still be chosen.
    std::shared_ptr<const media::IHeldPicture> Picture;
    imaging::ContentSignature Signature; // when ContentNeeds::Signature
    double Sharpness = 0.0;              // when ContentNeeds::Sharpness
};

// A frame a selection chose: the score it was chosen by (the difference that started its shot,
// 0 for the time window's first frame; or its sharpness), its picture and its signature.
struct ContentPick {
    ChosenFrame Frame;
    double Score = 0.0;
    std::shared_ptr<const media::IHeldPicture> Picture;
    imaging::ContentSignature Signature;
};

// What must be measured of each offered frame; nothing at all for a choice that is not by content.
struct ContentNeeds {
    bool Signature = false;
    bool Sharpness = false;

    bool Any() const { return Signature || Sharpness; }
};
ContentNeeds NeedsOf(const FrameChoice& choice);

// Measures a decoded picture as `needs` asks: on its own 8-bit 4:2:0 planes where the decoder has
// them, else on its BGR conversion. Throws std::runtime_error when it cannot be converted.
void Measure(const media::IHeldPicture& picture, ContentNeeds needs, OfferedFrame& frame);

// The first frame of each new shot. A shot starts
// - at a hard cut: a frame whose picture differs from the one before by at least the threshold and
//   by three times as much as the frames before it differed from each other (so that fast motion,
//   whose every frame differs much, starts no shot), when the frame three after it still differs
//   from the frame before the cut by the threshold, and more than from the cut's own frame: after
//   a flash of one or two frames the picture is as before, and no shot starts;
// - at the end of a fade: a run of four or more frames whose samples' spread (their histograms)
//   each moved far more than in the frames before (motion moves samples about but spreads them
//   alike; a cross-fade or a fade to or from black spreads them anew at every frame), over which
//   the picture changed by at least the threshold. The shot starts at the run's last frame, the
//   first that is wholly the new shot's.
// The first frame offered starts the first shot.
class SceneChanges {
public:
    SceneChanges(double threshold, double framesPerSecond);

    // Offers the next frame (with its signature); returns the frames that are now known to start
    // shots, in order. A frame is known three frames after it at most, or at Finish.
    std::vector<ContentPick> Offer(const OfferedFrame& frame);
    // No frame follows: decides on the frames still open.
    std::vector<ContentPick> Finish();

private:
    struct Seen {
        ChosenFrame Frame;
        imaging::ContentSignature Signature;
        double StepDifference = 0.0;   // from the frame before
        double HistogramStep = 0.0;    // from the frame before, imaging::HistogramDifference
    };
    const Seen* SeenAt(std::int64_t index) const;
    double Difference(std::int64_t first, std::int64_t second) const;
    double MeanStepBefore(std::int64_t index, int frames) const;
    void DecideCut(std::int64_t lastIndex, std::vector<ContentPick>& picks);
    void FollowFade(std::int64_t index, const OfferedFrame& frame, std::vector<ContentPick>& picks);
    void EndFade(std::vector<ContentPick>& picks);
    double MeanHistogramStepBefore(std::int64_t index, int frames) const;
    void Pick(std::int64_t index, double score, std::shared_ptr<const media::IHeldPicture> picture,
              std::vector<ContentPick>& picks);

    double threshold_;
    int longestFade_;               // frames in four seconds: a change that goes on longer ends there
    std::deque<Seen> seen_;         // the latest frames, the last one index count_ - 1
    std::int64_t count_ = 0;        // frames offered so far
    std::int64_t lastPick_ = -1;    // index of the latest frame that started a shot
    // A hard cut waiting for the frames after it.
    struct Candidate {
        std::int64_t Index = 0;
        std::int64_t Before = 0; // the frame before it, which the frames after it are compared with
        double Score = 0.0;
        std::shared_ptr<const media::IHeldPicture> Picture;
    };
    std::optional<Candidate> cut_;
    // A fade under way: its first and its latest frame, and how far its histograms must move.
    struct Fade {
        std::int64_t First = 0;
        std::int64_t Last = 0;
        double Level = 0.0;
        int Quiet = 0; // frames since Last that moved less
        std::shared_ptr<const media::IHeldPicture> Picture; // of Last
    };
    std::optional<Fade> fade_;
};

// How a choice by rate or every Nth frame cuts the time window into intervals.
struct IntervalRule {
    // By rate: frames from StartUs + i x StepUs up to the next step are interval i, for i below
    // Count. By every Nth frame (StepUs 0): frames FirstFrame + i x EveryN on are interval i.
    std::int64_t StartUs = 0;
    std::int64_t StepUs = 0;
    std::int64_t Count = 0;
    std::int64_t FirstFrame = 0;
    std::int64_t EveryN = 1;

    // The interval of a frame; nullopt when it lies in none.
    std::optional<std::int64_t> IntervalOf(const ChosenFrame& frame) const;
};

// The sharpest frame of each interval (the earliest of equally sharp ones).
class SharpestOfIntervals {
public:
    explicit SharpestOfIntervals(IntervalRule rule) : rule_(rule) {}

    // Offers the next frame (with its sharpness); returns the sharpest frame of the interval that
    // this frame's arrival closed, if any.
    std::vector<ContentPick> Offer(const OfferedFrame& frame);
    std::vector<ContentPick> Finish();

private:
    IntervalRule rule_;
    std::optional<std::int64_t> interval_;
    ContentPick best_;
};

// Leaves out a picture that differs from the last one kept by less than the threshold.
class NearDuplicates {
public:
    explicit NearDuplicates(double threshold) : threshold_(threshold) {}

    // True when the picture is to be written (and is the one the next are compared with).
    bool Keep(const imaging::ContentSignature& signature);
    std::int32_t LeftOut() const { return leftOut_; }

private:
    double threshold_;
    std::optional<imaging::ContentSignature> lastKept_;
    std::int32_t leftOut_ = 0;
};

// Where a choice by content is made: the selection its FrameChoice names, then the near-duplicate
// filter when it asks for one.
class ContentSelection {
public:
    // `framesPerSecond`: the video's rate, for the span of a fade; `intervals`: for Sharpest.
    ContentSelection(const FrameChoice& choice, double framesPerSecond, IntervalRule intervals);

    ContentNeeds Needs() const { return needs_; }
    // The frames chosen so far that are to be written, in order.
    std::vector<ContentPick> Offer(const OfferedFrame& frame);
    std::vector<ContentPick> Finish();
    // Chosen but left out as near-duplicates.
    std::int32_t LeftOutAsSimilar() const { return similar_ ? similar_->LeftOut() : 0; }

private:
    std::vector<ContentPick> Filtered(std::vector<ContentPick> picks);

    ContentNeeds needs_;
    std::optional<SceneChanges> scenes_;
    std::optional<SharpestOfIntervals> sharpest_;
    std::optional<NearDuplicates> similar_;
};

// The frame numbers of the time window: the first at or after startUs to the last at or before
// endUs (First > Last when none lies inside it).
FrameRange WindowFrames(const std::vector<media::FrameStamp>& stamps, std::int64_t startUs, std::int64_t endUs);

// The intervals of a choice over the time window; `pictureCount`: the run's count by rate.
IntervalRule IntervalsOf(const FrameChoice& choice, const std::vector<media::FrameStamp>& stamps,
                         std::int64_t startUs, std::int64_t endUs, std::int64_t stepUs, std::int64_t pictureCount);

} // namespace velmora::run
