// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/VideoLoader.h"

#include "imaging/NumberText.h"
#include "media/VideoDecoder.h"
#include "video/ClockText.h"
#include "imaging/Rounding.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velmora {

namespace {

// Length of the time window in seconds.
double RangeSecondsOf(const VideoState& state)
{
    return static_cast<double>(state.EndPointUs) / 1'000'000.0 - static_cast<double>(state.StartPointUs) / 1'000'000.0;
}

// A fault while deriving the video values; the load reports it as an unrecognised format.
class ProbeFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Steps that derive VideoState from the opened file. Each field is assigned as soon as it is
// known, so a fault part-way leaves the earlier fields assigned and the later ones untouched.
void DeriveVideoState(media::IVideoDecoder& decoder, VideoState& state)
{
    state.PositionUs = 0;
    state.StartPointUs = 0;

    const std::int64_t durationUs = decoder.FileDurationUs();
    state.EndPointUs = durationUs;
    state.DurationUs = durationUs;

    const media::VideoStreamInfo info = decoder.FirstVideoStreamInfo();
    state.VideoWidth = info.Width;
    state.VideoHeight = info.Height;
    if (info.Height == 0) {
        throw ProbeFault("picture height of 0");
    }
    state.VideoAspect = static_cast<double>(info.Width) / static_cast<double>(info.Height);

    state.FramesPerSecond = WholeFramesPerSecond(info.FrameRate.num, info.FrameRate.den);

    const double seconds = static_cast<double>(state.DurationUs) / 1'000'000.0;
    state.FrameCount = RoundHalfEven(static_cast<double>(state.FramesPerSecond) * seconds);
    if (state.FrameCount == 0) {
        throw ProbeFault("no frames: the container gives no duration or the video is shorter than half a frame");
    }
    if (state.FrameCount == -1 && state.DurationUs == std::numeric_limits<std::int64_t>::min()) {
        throw ProbeFault("duration out of range");
    }
    state.FrameDurationUs = state.DurationUs / state.FrameCount;
    state.PreviewPositionUs = 0;
}

} // namespace

std::int64_t WholeFramesPerSecond(int num, int den)
{
    if (den == 0) {
        throw std::domain_error("frame rate with a denominator of 0");
    }
    if (num == std::numeric_limits<int>::min() && den == -1) {
        throw std::domain_error("frame rate out of range");
    }
    if (num != 0 && (num < 0) != (den < 0)) {
        // A header that claims a negative rate (FLV metadata of -1, say) would make the frame
        // count negative.
        throw std::domain_error("negative frame rate");
    }
    std::int64_t whole = num / den; // 32-bit division, truncating toward zero
    if (whole == 0) {
        whole = 1;
    }
    if (whole > 30) {
        whole = 25;
    }
    return whole;
}

LoadResult LoadVideo(media::IVideoDecoder& decoder, const std::string& path, VideoState& state, LoadReading reading)
{
    if (!decoder.LibrariesLoaded()) {
        return {LoadStage::LibrariesMissing, kLaunchErrorText, decoder.LastErrMsg()};
    }
    if (!decoder.LoadFile(path)) {
        return {LoadStage::OpenFailed, kUnrecognizedVideoText, decoder.LastErrMsg()};
    }
    try {
        DeriveVideoState(decoder, state);
        // The first picture; a file whose video cannot be decoded still loads, the preview then
        // keeps its previous picture.
        const bool keyFramesAhead = reading == LoadReading::KeyFramesAhead;
        decoder.DecodeKeyFramesOnly(keyFramesAhead);
        decoder.Decode();
        decoder.DecodeKeyFramesOnly(false);
    } catch (const std::exception&) {
        decoder.DecodeKeyFramesOnly(false);
        return {LoadStage::ProbeFailed, kUnrecognizedVideoText, decoder.LastErrMsg()};
    }
    state.CurrentFrame = 0;
    state.RangeSeconds = RangeSecondsOf(state);
    return {LoadStage::Loaded, {}, {}};
}

std::string OriginalInfoText(const VideoState& state)
{
    return "Original Info: " + ClockText(state.DurationUs) + " / " + std::to_string(state.VideoWidth) + " x " +
           std::to_string(state.VideoHeight) + " / " + std::to_string(state.FramesPerSecond) + " FPS";
}

double ParsePicturesPerSecond(const std::string& text, double fallback)
{
    // Read like a number typed in the user's locale, unless the program chose another.
    return imaging::ReadTypedNumber(text, QLocale()).value_or(fallback);
}

void RecountOutputPictures(VideoState& state, const std::string& picturesPerSecondText)
{
    RecountOutputPictures(state, ParsePicturesPerSecond(picturesPerSecondText, 1.0));
}

void RecountOutputPictures(VideoState& state, double picturesPerSecond)
{
    state.RangeSeconds = RangeSecondsOf(state);
    state.OutputPictureCount = RoundHalfEvenToInt32(picturesPerSecond * state.RangeSeconds);
}

} // namespace velmora
