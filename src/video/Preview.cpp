// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/Preview.h"

#include "imaging/Bilinear.h"
#include "media/VideoDecoder.h"
#include "video/DecoderCursor.h"
#include "video/PreviewFit.h"
#include "video/ScopedCount.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace velmora {
namespace {

// Clamps the rectangle to the picture before writing, with right never below left and bottom never
// below top, so a bar that is inverted or lies outside shrinks to nothing and no byte beyond the
// picture is touched. The four bytes per pixel assume a 32-bit picture.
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
    // An empty picture passes whatever its layout; after UseStartupPicture, FitDraw then returns
    // early and presents nothing.
    if (!picture.Empty() && picture.Layout() != imaging::PixelLayout::Bgrx32) {
        throw std::invalid_argument("the start-up picture must be a 32-bit picture");
    }
    startup_ = std::move(picture);
}

// Copied, not moved, because Redraw comes back for the start-up picture each time it runs without
// a video.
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
    // Allocated anew only when the area changes size; otherwise the old pixels are still there, so
    // bars and picture together must cover the whole area.
    if (display_.Width() != area.Width || display_.Height() != area.Height) {
        display_ = imaging::Picture(area.Width, area.Height, imaging::PixelLayout::Bgrx32);
    }
    const imaging::PixelRect fitted = FitRect(FBitmap.Width(), FBitmap.Height(),
                                              imaging::PixelRect{0, 0, area.Width, area.Height});
    // Bars above, below, left and right of the picture; the effect may have coloured them last time.
    FillBlack(display_, 0, 0, area.Width, fitted.Top);
    FillBlack(display_, 0, fitted.Bottom, area.Width, area.Height);
    // The side bars span only the picture's own rows, as the two above took the full width. For a
    // picture fitted to rows 75 to 525 of an 800 x 600 area, both side bars have width 0 and
    // FillBlack returns at once.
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
    // False comes only from this path, when no further picture arrives; a plain redraw reports
    // true even if the decoder had nothing to copy.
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

bool Preview::DecodeNext() { return cursor_.DecodeNext(); }

bool Preview::DecodeNextToward(std::int64_t targetUs) { return cursor_.DecodeNextToward(targetUs); }

bool Preview::DecodeNextAndShow()
{
    if (!DecodeNext()) {
        return false;
    }
    CopyDecoderPicture();
    FitDraw();
    return true;
}

std::int64_t Preview::PictureTimeUs() const { return cursor_.PictureTimeUs(); }

bool Preview::MYSeek(std::int64_t targetUs)
{
    // A count rather than a flag: should an event handled during the search start another seek,
    // Busy stays true until the outermost one ends.
    const ScopedCount busy(seekDepth_);
    // The window answers while the decoder searches; Esc gives the search up.
    const bool found = cursor_.SeekTo(targetUs, [this] {
        // Events go first, so an Esc noted while handling them stops the search at this very step.
        // Nothing here clears escapeHeld_; while it stays set, later searches give up too.
        KeepResponsive();
        return !escapeHeld_;
    });
    if (!found) {
        return false;
    }
    ShowCurrentFrame();
    return true;
}

bool Preview::DecodeOnTo(std::int64_t targetUs)
{
    const ScopedCount busy(seekDepth_);
    const DecoderCursor::Reach reach = cursor_.DecodeOnTo(targetUs, [this] {
        KeepResponsive();
        return !escapeHeld_;
    });
    // Only giving up counts as failure; running out of pictures still draws the last one and
    // returns true.
    if (reach == DecoderCursor::Reach::GaveUp) {
        return false;
    }
    ShowCurrentFrame();
    return true;
}

void Preview::KeepResponsive() { pacer_.Tick(); }

void Preview::ProcessEvents() { host_.ProcessEvents(); }

void Preview::Delay(int ms) { DelayWithEvents(host_, ms); }

} // namespace velmora
