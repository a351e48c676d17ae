// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/Preview.h"

#include "imaging/Bilinear.h"
#include "media/VideoDecoder.h"
#include "video/PreviewFit.h"
#include "video/ScopedCount.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace velmora {
namespace {

// Whole milliseconds of a monotonic clock: the tick counter Delay counts on.
std::int64_t TickCountMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FillBlack(imaging::Picture& picture, int left, int top, int right, int bottom)
{
    left = std::clamp(left, 0, picture.Width());
    right = std::clamp(right, left, picture.Width());
    top = std::clamp(top, 0, picture.Height());
    bottom = std::clamp(bottom, top, picture.Height());
    const std::size_t bytes = static_cast<std::size_t>(right - left) * 4u;
    if (bytes == 0) {
        return;
    }
    for (int y = top; y < bottom; ++y) {
        std::memset(picture.Pixel(left, y), 0, bytes);
    }
}

} // namespace

Preview::Preview(media::IVideoDecoder& decoder, VideoState& state, IPreviewHost& host)
    : decoder_(decoder), state_(state), host_(host)
{
}

void Preview::SetEffectHook(EffectHook hook) { effectHook_ = std::move(hook); }

void Preview::SetStartupPicture(imaging::Picture picture)
{
    if (!picture.Empty() && picture.Layout() != imaging::PixelLayout::Bgrx32) {
        throw std::invalid_argument("the start-up picture must be a 32-bit picture");
    }
    startup_ = std::move(picture);
}

void Preview::UseStartupPicture() { FBitmap = startup_; }

void Preview::FitDraw()
{
    if (FBitmap.Empty()) {
        return;
    }
    const DisplaySize area = host_.DisplayArea();
    if (area.Width <= 0 || area.Height <= 0) {
        return;
    }
    if (display_.Width() != area.Width || display_.Height() != area.Height) {
        display_ = imaging::Picture(area.Width, area.Height, imaging::PixelLayout::Bgrx32);
    }
    const imaging::PixelRect fitted = FitRect(FBitmap.Width(), FBitmap.Height(),
                                              imaging::PixelRect{0, 0, area.Width, area.Height});
    // Bars above, below, left and right of the picture; the effect may have coloured them last time.
    FillBlack(display_, 0, 0, area.Width, fitted.Top);
    FillBlack(display_, 0, fitted.Bottom, area.Width, area.Height);
    FillBlack(display_, 0, fitted.Top, fitted.Left, fitted.Bottom);
    FillBlack(display_, fitted.Right, fitted.Top, area.Width, fitted.Bottom);
    imaging::BilinearScaleInto(FBitmap, display_, fitted);
    if (effectHook_) {
        effectHook_(display_);
    }
    host_.PresentDisplay(display_);
}

bool Preview::CopyDecoderPicture() { return decoder_.CopyToBitmap(FBitmap, imaging::PixelLayout::Bgrx32); }

bool Preview::ShowCurrentFrame()
{
    if (positionTimerRunning_) {
        return DecodeNextAndShow();
    }
    Redraw();
    return true;
}

void Preview::Redraw()
{
    if (state_.FrameCount > 0) {
        // A decoder without a picture leaves FBitmap, and so the preview, as it was.
        CopyDecoderPicture();
    } else {
        UseStartupPicture();
    }
    FitDraw();
}

bool Preview::DecodeNext()
{
    if (!decoder_.Decode()) {
        return false;
    }
    state_.PreviewPositionUs += state_.FrameDurationUs;
    return true;
}

bool Preview::DecodeNextAndShow()
{
    if (!DecodeNext()) {
        return false;
    }
    CopyDecoderPicture();
    FitDraw();
    return true;
}

std::int64_t Preview::PictureTimeUs() const
{
    const std::int64_t pts = decoder_.PTS();
    return pts > 0 ? pts : state_.PreviewPositionUs;
}

bool Preview::MYSeek(std::int64_t targetUs)
{
    const ScopedCount busy(seekDepth_);
    const SeekOutcome outcome = SeekForward(targetUs);
    if (outcome == SeekOutcome::GaveUp) {
        return false;
    }
    if (outcome == SeekOutcome::RanOutOfPictures && !decoder_.HasPicture() && decoder_.PTS() > 0 &&
        decoder_.PTS() < targetUs) {
        // The search passed the last picture, which the decoder no longer holds once it has
        // reported the end; look for that picture again so that it is the one shown.
        if (SeekForward(decoder_.PTS()) == SeekOutcome::GaveUp) {
            return false;
        }
    }
    ShowCurrentFrame();
    state_.PreviewPositionUs += state_.FrameDurationUs;
    return true;
}

Preview::SeekOutcome Preview::SeekForward(std::int64_t targetUs)
{
    decoder_.Seek(targetUs);
    state_.PreviewPositionUs = targetUs;

    // The decoder may need a few packets before its first picture after a seek.
    constexpr int kFirstPictureTries = 10;
    bool decoded = false;
    for (int attempt = 0; attempt < kFirstPictureTries && !decoded; ++attempt) {
        decoded = decoder_.Decode();
    }
    // Pictures counted from where the decoder landed: the nominal time of a picture whose own time
    // is unknown (0) after a landing on the very start.
    std::int64_t picturesSinceLanding = 0;
    std::int64_t pictureTimeUs = 0;
    if (decoded) {
        state_.PreviewPositionUs += state_.FrameDurationUs;
        pictureTimeUs = decoder_.PTS();
        if (pictureTimeUs <= 0 && targetUs <= 0) {
            return SeekOutcome::Found; // landed on the very start, which is the target
        }
    }

    while (pictureTimeUs < targetUs) {
        state_.PreviewPositionUs += state_.FrameDurationUs;
        if (!decoder_.Decode()) {
            return SeekOutcome::RanOutOfPictures;
        }
        ++picturesSinceLanding;
        const std::int64_t pts = decoder_.PTS();
        pictureTimeUs = pts > 0 ? pts : picturesSinceLanding * state_.FrameDurationUs;
        Delay(1);
        if (escapeHeld_) {
            return SeekOutcome::GaveUp;
        }
    }
    return SeekOutcome::Found;
}

void Preview::ProcessEvents() { host_.ProcessEvents(); }

void Preview::Delay(int ms)
{
    if (!host_.HasEventLoop()) {
        host_.ProcessEvents();
        return;
    }
    const std::int64_t start = TickCountMs();
    for (;;) {
        host_.ProcessEvents();
        const std::int64_t remaining = static_cast<std::int64_t>(ms) - (TickCountMs() - start);
        if (remaining <= 0) {
            return;
        }
        host_.WaitForEvents(static_cast<int>(remaining));
    }
}

} // namespace velmora
