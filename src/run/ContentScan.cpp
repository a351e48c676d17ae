// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ContentScan.h"

#include "run/PictureRate.h"
#include "video/VideoLoader.h"
#include "video/VideoState.h"

#include <stdexcept>

namespace velmora::run {
namespace {

// Moves the decoder onto the picture whose own time is timeUs, seeking only where decoding on
// cannot get there or costs more; false when that picture cannot be had.
bool MoveOnto(media::IVideoDecoder& decoder, std::int64_t timeUs, bool first)
{
    const bool behind = decoder.HasPicture() && decoder.PTS() > timeUs;
    bool decodeOnce = false;
    if (first || behind || decoder.LandingOfSeek(timeUs) == media::SeekLanding::AheadOfReading) {
        if (!decoder.Seek(timeUs)) {
            return false;
        }
        decodeOnce = true; // the picture held from before the seek is none of the new ones
    }
    while (decodeOnce || !decoder.HasPicture() || decoder.PTS() < timeUs) {
        decodeOnce = false;
        if (!decoder.DecodeToward(timeUs)) {
            break;
        }
    }
    return decoder.HasPicture() && decoder.PTS() == timeUs;
}

} // namespace

ContentScanRequest ScanRequestFor(const FrameChoice& choice, const VideoState& state, double picturesPerSecond)
{
    ContentScanRequest request;
    request.Choice = choice;
    request.StartUs = state.StartPointUs;
    request.EndUs = state.EndPointUs;
    request.VideoEndUs = state.DurationUs;
    request.FramesPerSecond = static_cast<double>(state.FramesPerSecond);
    request.PictureStepUs = PictureStepUs(picturesPerSecond);
    // The count of pictures the run takes at this rate, as it counts them.
    VideoState counted = state;
    RecountOutputPictures(counted, picturesPerSecond);
    request.PictureCount = counted.OutputPictureCount;
    return request;
}

std::vector<ChosenFrame> FramesToOffer(const ContentScanRequest& request, const std::vector<media::FrameStamp>& stamps)
{
    std::vector<ChosenFrame> frames;
    if (request.Choice.ByContent()) {
        const FrameRange window = WindowFrames(stamps, request.StartUs, request.EndUs);
        for (std::int64_t n = window.First; n <= window.Last; ++n) {
            const auto index = static_cast<std::size_t>(n);
            frames.push_back(ChosenFrame{n, stamps[index].TimeUs, stamps[index].Key});
        }
        return frames;
    }
    if (request.Choice.ByRate()) {
        for (std::int64_t j = 0; j < request.PictureCount; ++j) {
            if (const auto frame = FrameAtTime(stamps, request.StartUs + j * request.PictureStepUs)) {
                frames.push_back(*frame);
            }
        }
        return frames;
    }
    return ChooseFrames(request.Choice, stamps, request.StartUs, request.EndUs, request.VideoEndUs);
}

ContentScanOutcome ScanContent(media::IVideoDecoder& decoder, const std::vector<media::FrameStamp>& stamps,
                               const ContentScanRequest& request, std::stop_token stop,
                               const ContentScanProgress& progress)
{
    ContentScanOutcome outcome;
    std::vector<ChosenFrame> frames;
    try {
        frames = FramesToOffer(request, stamps);
    } catch (const std::invalid_argument& error) {
        outcome.Failure = error.what();
        return outcome;
    }
    ContentSelection selection(request.Choice, request.FramesPerSecond,
                               IntervalsOf(request.Choice, stamps, request.StartUs, request.EndUs,
                                           request.PictureStepUs, request.PictureCount));
    const auto keep = [&outcome](const std::vector<ContentPick>& picks) {
        for (const ContentPick& pick : picks) {
            outcome.Marks.push_back(ContentMark{pick.Frame, pick.Score});
        }
    };
    const auto total = static_cast<std::int64_t>(frames.size());
    for (std::int64_t k = 0; k < total; ++k) {
        if (stop.stop_requested()) {
            outcome.Stopped = true;
            outcome.LeftOutAsSimilar = selection.LeftOutAsSimilar();
            return outcome;
        }
        const ChosenFrame& frame = frames[static_cast<std::size_t>(k)];
        // A frame that cannot be decoded has no picture in the run either.
        if (MoveOnto(decoder, frame.TimeUs, k == 0)) {
            OfferedFrame offered;
            offered.Frame = frame;
            if (const std::shared_ptr<media::IHeldPicture> picture = decoder.HoldPicture()) {
                try {
                    Measure(*picture, selection.Needs(), offered);
                    keep(selection.Offer(offered));
                } catch (const std::runtime_error&) {
                    // Not convertible: the run fails on this picture as well and writes none.
                }
            }
        }
        if (progress) {
            progress(k + 1, total);
        }
    }
    keep(selection.Finish());
    outcome.LeftOutAsSimilar = selection.LeftOutAsSimilar();
    return outcome;
}

} // namespace velmora::run
