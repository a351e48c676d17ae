// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/AnimatedPictures.h"
#include "imaging/FileOutput.h"

#include <algorithm>
#include <cstring>

namespace velmora::imaging {

// Holds what the full-colour animations share: writing the finished file, choosing the encoder for
// a run and fitting a picture to the screen. Finish has the whole file built in memory before
// WriteFileAtomically starts, so an encoding that throws never reaches the path.
bool Animation::Finish(const std::filesystem::path& path)
{
    if (FrameCount() == 0)
        return false;
    WriteFileAtomically(path, FinishToBytes());
    return true;
}

std::unique_ptr<Animation> CreateAnimation(const PictureOptions& options, int width, int height)
{
    AnimationOptions animation;
    animation.DelaySeconds = options.AniDelaySeconds;
    switch (static_cast<OutputFormat>(options.FormatIndex)) {
    case OutputFormat::AnimatedWebp:
        animation.Lossless = options.AnimatedWebpLossless;
        animation.Quality = options.AnimatedWebpQuality;
        return CreateAnimatedWebp(width, height, animation);
    // Lossless and Quality keep their defaults here; the APNG writer reads only the delay.
    case OutputFormat::Apng:
        return CreateApng(width, height, animation);
    default:
        return nullptr;
    }
}

Picture OnScreen(const Picture& picture, int width, int height)
{
    Picture screen(width, height, PixelLayout::Bgr24);
    // A 1920x1080 picture on a 1280x720 screen gives 720 rows of 1280 pixels; the rest is cut off.
    const int rows = std::min(height, picture.Height());
    const int columns = std::min(width, picture.Width());
    for (int y = 0; y < rows; ++y) {
        if (picture.Layout() == PixelLayout::Bgr24) {
            std::memcpy(screen.Row(y), picture.Row(y), static_cast<std::size_t>(columns) * 3U);
            continue;
        }
        // The other layout has wider pixels, so each is copied singly, without its fourth byte.
        for (int x = 0; x < columns; ++x)
            std::memcpy(screen.Pixel(x, y), picture.Pixel(x, y), 3);
    }
    return screen;
}

} // namespace velmora::imaging
