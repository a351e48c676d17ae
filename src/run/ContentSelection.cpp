// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ContentSelection.h"

#include "imaging/Picture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace velmora::run {
namespace {

// A cut's step must be this many times the mean step of the frames before it.
constexpr double kCutRatio = 3.0;
// The frames whose mean step a cut is weighed against.
constexpr int kRecentFrames = 8;
// How many frames after a cut must still differ from the frame before it: a flash is shorter.
constexpr std::int64_t kFlashFrames = 3;
// A fade's frames each move the histograms at least this much, and this many times as much as the
// frames before it did.
constexpr double kLeastFadeStep = 2.5;
constexpr double kFadeStepRatio = 2.0;
// The fewest frames of a fade (a cut is one frame, a flash one or two) and how many frames that
// move less may interrupt it.
constexpr std::int64_t kShortestFade = 4;
constexpr int kFadePause = 1;
constexpr int kLongestFadeSeconds = 4;

} // namespace

// Near-duplicate checks compare signatures, so SkipSimilarBelow asks for one whatever the mode;
// sharpness is needed only by choices by content other than Scenes.
ContentNeeds NeedsOf(const FrameChoice& choice)
{
    ContentNeeds needs;
    needs.Signature = choice.Mode == FrameChoiceMode::Scenes || choice.SkipSimilarBelow.has_value();
    needs.Sharpness = choice.ByContent() && choice.Mode != FrameChoiceMode::Scenes;
    return needs;
}

// Fills only the fields of frame that needs asks for and leaves the others as they were. Throws
// std::runtime_error when the picture cannot be copied out; ScanContent catches that and goes on
// with the next frame.
void Measure(const media::IHeldPicture& picture, ContentNeeds needs, OfferedFrame& frame)
{
    if (!needs.Any()) {
        return;
    }
    // Planes that can be read in place spare the conversion to BGR below.
    if (const std::optional<imaging::YuvPicture420> planes = picture.Yuv420()) {
        if (needs.Signature) {
            frame.Signature = imaging::SignatureOf(*planes);
        }
        if (needs.Sharpness) {
            frame.Sharpness = imaging::SharpnessOf(*planes);
        }
        return;
    }
    imaging::Picture converted;
    if (!picture.CopyTo(converted)) {
        throw std::runtime_error("the decoded picture could not be converted");
    }
    if (needs.Signature) {
        frame.Signature = imaging::SignatureOf(converted);
    }
    if (needs.Sharpness) {
        frame.Sharpness = imaging::SharpnessOf(converted);
    }
}

// The longest fade is counted in frames: 100 at 25 frames a second, and 16 at 2, where the floor
// of 4 applies. A rate that is not finite counts as 25, since it could not be rounded to an int.
SceneChanges::SceneChanges(double threshold, double framesPerSecond)
    : threshold_(threshold),
      longestFade_(kLongestFadeSeconds *
                   std::max(4, std::isfinite(framesPerSecond) ? static_cast<int>(std::lround(framesPerSecond)) : 25))
{
}

// An index counts the frames offered, from 0, and is not the frame's number in the video. seen_
// holds just the latest ones: with count_ at 200 and 113 entries, index 87 is the oldest found,
// and anything older or not yet offered gives nullptr.
const SceneChanges::Seen* SceneChanges::SeenAt(std::int64_t index) const
{
    const std::int64_t first = count_ - static_cast<std::int64_t>(seen_.size());
    if (index < first || index >= count_) {
        return nullptr;
    }
    return &seen_[static_cast<std::size_t>(index - first)];
}

// A frame no longer held makes the difference 0.0, which reads as no change.
double SceneChanges::Difference(std::int64_t first, std::int64_t second) const
{
    const Seen* a = SeenAt(first);
    const Seen* b = SeenAt(second);
    return a && b ? imaging::ContentDifference(a->Signature, b->Signature) : 0.0;
}

// Averages up to `frames` steps before index, stopping at the last pick: for index 10 with
// lastPick_ 7, the steps of frames 9 and 8. Gives 0.0 right after a pick, so that the threshold
// alone then decides on a cut.
double SceneChanges::MeanStepBefore(std::int64_t index, int frames) const
{
    // Only steps inside the current shot: the cut that started it says nothing of its motion.
    double sum = 0.0;
    int counted = 0;
    for (std::int64_t i = index - 1; i > lastPick_ && i >= index - frames; --i) {
        if (const Seen* seen = SeenAt(i)) {
            sum += seen->StepDifference;
            ++counted;
        }
    }
    return counted > 0 ? sum / counted : 0.0;
}

// The same window as MeanStepBefore, over the histogram steps. Its 0.0 right after a pick leaves
// kLeastFadeStep as the level a fade must reach.
double SceneChanges::MeanHistogramStepBefore(std::int64_t index, int frames) const
{
    double sum = 0.0;
    int counted = 0;
    for (std::int64_t i = index - 1; i > lastPick_ && i >= index - frames; --i) {
        if (const Seen* seen = SeenAt(i)) {
            sum += seen->HistogramStep;
            ++counted;
        }
    }
    return counted > 0 ? sum / counted : 0.0;
}

// Moving lastPick_ starts a new shot, which also restarts both means. The pick takes the signature
// along because Filtered needs it for the near-duplicate check.
void SceneChanges::Pick(std::int64_t index, double score, std::shared_ptr<const media::IHeldPicture> picture,
                        std::vector<ContentPick>& picks)
{
    const Seen* seen = SeenAt(index);
    if (seen == nullptr) {
        return;
    }
    picks.push_back(ContentPick{seen->Frame, score, std::move(picture), seen->Signature});
    lastPick_ = index;
}

// Needs a waiting cut_, and clears it on every path, so that a flash leaves the place free for the
// next cut.
void SceneChanges::DecideCut(std::int64_t lastIndex, std::vector<ContentPick>& picks)
{
    Candidate cut = std::move(*cut_);
    cut_.reset();
    // A cut at 50 is judged by frame 53, against frames 49 and 50. When the frames end sooner, the
    // last one judges; a cut on the very last frame has none after it and is picked unchecked.
    const std::int64_t after = std::min(lastIndex, cut.Index + kFlashFrames);
    // Frames after the cut that look as before it again, or more like before it than like the
    // cut's frame: a flash, no new shot.
    if (after > cut.Index) {
        const double fromBefore = Difference(after, cut.Before);
        if (fromBefore < threshold_ || fromBefore <= Difference(after, cut.Index)) {
            return;
        }
    }
    Pick(cut.Index, cut.Score, std::move(cut.Picture), picks);
}

// Needs a fade_ under way, and clears it even when nothing is picked. Both ends count: frames 10
// to 13 are long enough, 10 to 12 are not. The pick is the last frame that still moved, where the
// new picture has settled.
void SceneChanges::EndFade(std::vector<ContentPick>& picks)
{
    Fade fade = std::move(*fade_);
    fade_.reset();
    if (fade.Last - fade.First + 1 < kShortestFade) {
        return;
    }
    // Only a fade into another picture starts a shot, not a change of light.
    const double change = Difference(fade.Last, fade.First - 1);
    if (change >= threshold_) {
        Pick(fade.Last, change, std::move(fade.Picture), picks);
    }
}

void SceneChanges::FollowFade(std::int64_t index, const OfferedFrame& frame, std::vector<ContentPick>& picks)
{
    // Offer has just added this frame to seen_, so SeenAt finds it.
    const double step = SeenAt(index)->HistogramStep;
    if (!fade_) {
        // The level is fixed when the fade starts, so the fade's own steps cannot raise it. A mean
        // of 1.0 before it gives 2.5, a mean of 2.0 gives 4.0.
        const double level = std::max(kLeastFadeStep, kFadeStepRatio * MeanHistogramStepBefore(index, kRecentFrames));
        if (step >= level) {
            fade_ = Fade{index, index, level, 0, frame.Picture};
        }
        return;
    }
    if (step >= fade_->Level) {
        fade_->Last = index;
        fade_->Quiet = 0;
        fade_->Picture = frame.Picture;
    } else if (++fade_->Quiet > kFadePause) {
        EndFade(picks);
        return;
    }
    // This limit also keeps the frame before the fade within seen_, where EndFade looks it up.
    if (index - fade_->First >= longestFade_) {
        EndFade(picks);
    }
}

// Frames must come in order, as each is measured against the one before. The first is always
// picked; later picks may be of frames offered earlier, since a cut waits for kFlashFrames more
// frames and a fade for its end.
std::vector<ContentPick> SceneChanges::Offer(const OfferedFrame& frame)
{
    std::vector<ContentPick> picks;
    const std::int64_t index = count_;
    const double step = seen_.empty() ? 0.0 : imaging::ContentDifference(frame.Signature, seen_.back().Signature);
    const double histogramStep =
        seen_.empty() ? 0.0 : imaging::HistogramDifference(frame.Signature, seen_.back().Signature);
    seen_.push_back(Seen{frame.Frame, frame.Signature, step, histogramStep});
    ++count_;
    // Enough for the frames a cut and a fade are weighed against and compared with.
    while (seen_.size() > static_cast<std::size_t>(longestFade_ + kRecentFrames + kFlashFrames + 2)) {
        seen_.pop_front();
    }
    if (index == 0) {
        Pick(0, 0.0, frame.Picture, picks);
        return picks;
    }
    // Decided before this frame is tested: a pick moves lastPick_, which the mean below depends
    // on, and a cleared cut_ lets this frame be a cut itself.
    if (cut_ && index >= cut_->Index + kFlashFrames) {
        DecideCut(index, picks);
    }
    // The ratio keeps fast motion from passing as cuts: where the steps average 12, a cut needs at
    // least 36.
    const bool cutHere = step >= threshold_ && step >= kCutRatio * MeanStepBefore(index, kRecentFrames);
    if (cutHere && !cut_) {
        // A cut ends any fade under way; the frames of a flash after a cut waiting are none.
        if (fade_) {
            // Ended first, so that the fade's earlier frame is picked ahead of the cut's.
            EndFade(picks);
        }
        cut_ = Candidate{index, index - 1, step, frame.Picture};
    } else if (!cut_) {
        FollowFade(index, frame, picks);
    }
    return picks;
}

// Settles what still waits for later frames. A cut and a fade are never both pending, because a
// cut ends the fade and no fade is followed while a cut waits.
std::vector<ContentPick> SceneChanges::Finish()
{
    std::vector<ContentPick> picks;
    if (cut_) {
        DecideCut(count_ - 1, picks);
    }
    if (fade_) {
        EndFade(picks);
    }
    return picks;
}

// Goes by time when StepUs is positive, else by frame number. From 1,000,000 in steps of 500,000,
// a frame at 2,200,000 is in interval 2, which needs a Count of at least 3. By number, frame 47
// with FirstFrame 30 and EveryN 10 is in interval 1.
std::optional<std::int64_t> IntervalRule::IntervalOf(const ChosenFrame& frame) const
{
    if (StepUs > 0) {
        // Division rounds toward zero, so without this test a frame just before the start would
        // fall into interval 0.
        if (frame.TimeUs < StartUs) {
            return std::nullopt;
        }
        const std::int64_t interval = (frame.TimeUs - StartUs) / StepUs;
        return interval < Count ? std::optional<std::int64_t>(interval) : std::nullopt;
    }
    if (frame.Number < FirstFrame) {
        return std::nullopt;
    }
    return (frame.Number - FirstFrame) / std::max<std::int64_t>(EveryN, 1);
}

// An interval's best is handed out only when a frame of another interval arrives, so frames must
// come in order. Frames outside the rule are passed over, and an interval without frames gives no
// pick.
std::vector<ContentPick> SharpestOfIntervals::Offer(const OfferedFrame& frame)
{
    std::vector<ContentPick> picks;
    const std::optional<std::int64_t> interval = rule_.IntervalOf(frame.Frame);
    if (!interval) {
        return picks;
    }
    if (interval_ && *interval != *interval_) {
        picks.push_back(std::move(best_));
        interval_.reset();
    }
    // Of equally sharp frames the first stays. After the reset above the frame is taken whatever
    // its score, as best_ still carries the score of the interval just closed.
    if (!interval_ || frame.Sharpness > best_.Score) {
        best_ = ContentPick{frame.Frame, frame.Sharpness, frame.Picture, frame.Signature};
        interval_ = interval;
    }
    return picks;
}

// No later frame closes the last interval, so its best is handed out here.
std::vector<ContentPick> SharpestOfIntervals::Finish()
{
    std::vector<ContentPick> picks;
    if (interval_) {
        picks.push_back(std::move(best_));
        interval_.reset();
    }
    return picks;
}

// Compares with the last picture kept, not the last one offered, so slow change adds up: with a
// threshold of 5, a picture 3 away is left out, and the next is kept once it is 6 away.
bool NearDuplicates::Keep(const imaging::ContentSignature& signature)
{
    if (lastKept_ && imaging::ContentDifference(signature, *lastKept_) < threshold_) {
        ++leftOut_;
        return false;
    }
    lastKept_ = signature;
    return true;
}

ContentSelection::ContentSelection(const FrameChoice& choice, double framesPerSecond, IntervalRule intervals)
    : needs_(NeedsOf(choice))
{
    if (choice.Mode == FrameChoiceMode::Scenes) {
        scenes_.emplace(choice.SceneThreshold, framesPerSecond);
    } else if (choice.ByContent()) {
        sharpest_.emplace(intervals);
    }
    if (choice.SkipSimilarBelow) {
        similar_.emplace(*choice.SkipSimilarBelow);
    }
}

// Picks must pass in order, since each one kept becomes the measure for the next.
std::vector<ContentPick> ContentSelection::Filtered(std::vector<ContentPick> picks)
{
    if (!similar_) {
        return picks;
    }
    std::vector<ContentPick> kept;
    for (ContentPick& pick : picks) {
        if (similar_->Keep(pick.Signature)) {
            kept.push_back(std::move(pick));
        }
    }
    return kept;
}

std::vector<ContentPick> ContentSelection::Offer(const OfferedFrame& frame)
{
    if (scenes_) {
        return Filtered(scenes_->Offer(frame));
    }
    if (sharpest_) {
        return Filtered(sharpest_->Offer(frame));
    }
    // Frames chosen by time or number: each offered frame is one of them.
    return Filtered({ContentPick{frame.Frame, 0.0, frame.Picture, frame.Signature}});
}

// Choices by time or number hand out each frame at once and have nothing left over.
std::vector<ContentPick> ContentSelection::Finish()
{
    if (scenes_) {
        return Filtered(scenes_->Finish());
    }
    if (sharpest_) {
        return Filtered(sharpest_->Finish());
    }
    return {};
}

// Both ends belong to the window, and stamps must be in time order. With pictures at 0, 40,000,
// 80,000 and 120,000, a window of 40,000 to 100,000 gives frames 1 to 2. A window without pictures
// gives a Last one below First, so loops over it do not run.
FrameRange WindowFrames(const std::vector<media::FrameStamp>& stamps, std::int64_t startUs, std::int64_t endUs)
{
    const auto before = [](const media::FrameStamp& stamp, std::int64_t t) { return stamp.TimeUs < t; };
    const auto first = std::lower_bound(stamps.begin(), stamps.end(), startUs, before);
    const auto past = std::upper_bound(stamps.begin(), stamps.end(), endUs,
                                       [](std::int64_t t, const media::FrameStamp& stamp) { return t < stamp.TimeUs; });
    return FrameRange{static_cast<std::int64_t>(first - stamps.begin()),
                      static_cast<std::int64_t>(past - stamps.begin()) - 1};
}

IntervalRule IntervalsOf(const FrameChoice& choice, const std::vector<media::FrameStamp>& stamps,
                         std::int64_t startUs, std::int64_t endUs, std::int64_t stepUs, std::int64_t pictureCount)
{
    IntervalRule rule;
    rule.StartUs = startUs;
    rule.FirstFrame = WindowFrames(stamps, startUs, endUs).First;
    if (choice.Mode == FrameChoiceMode::EveryNthFrame) {
        rule.EveryN = std::max<std::int64_t>(choice.EveryN, 1);
    } else {
        // At least 1, so that IntervalOf goes by time and never divides by zero.
        rule.StepUs = std::max<std::int64_t>(stepUs, 1);
        rule.Count = pictureCount;
    }
    return rule;
}

} // namespace velmora::run
