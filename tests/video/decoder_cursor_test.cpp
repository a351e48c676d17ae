// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor's seek on its own counts the frame durations exactly as the preview's seek does, so a
// run without a display, which has only the cursor, takes the pictures the preview would show.

#include "imaging/Picture.h"
#include "media/FfmpegDecoder.h"
#include "player_test_host.h"
#include "support/TestClips.h"
#include "video/DecoderCursor.h"
#include "video/Preview.h"
#include "video/VideoLoader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velmora {
namespace {

using testsupport::ClipRecipe;
using testsupport::FrameIndexOf;
using testsupport::FrameTimeUs;

int DecodedFrameIndex(const media::IVideoDecoder& decoder)
{
    imaging::Picture picture;
    if (!decoder.CopyToBitmap(picture, imaging::PixelLayout::Bgrx32)) {
        return -1;
    }
    return FrameIndexOf(picture);
}

TEST(DecoderCursorSeek, CountsAsThePreviewsSeekAndTakesTheSameFrames)
{
    ClipRecipe spec;
    spec.FrameCount = 40;
    spec.GopSize = 12;
    spec.BFrames = true;
    testsupport::ScratchFolder folder;
    const auto file = folder.File("clip.mp4");
    testsupport::WriteClip(file, spec);

    media::FfmpegDecoder previewDecoder;
    VideoState previewState;
    ASSERT_TRUE(LoadVideo(previewDecoder, file.string(), previewState).Ok());
    testsupport::PlayerTestHost host;
    Preview preview(previewDecoder, previewState, host);

    media::FfmpegDecoder cursorDecoder;
    VideoState cursorState;
    ASSERT_TRUE(LoadVideo(cursorDecoder, file.string(), cursorState).Ok());
    DecoderCursor cursor(cursorDecoder, cursorState);

    // The very start, a key frame, frames between key frames, and past the end.
    const std::int64_t targets[] = {0, FrameTimeUs(spec, 12), FrameTimeUs(spec, 5) + 1, FrameTimeUs(spec, 30),
                                    FrameTimeUs(spec, 39), FrameTimeUs(spec, 60)};
    for (const std::int64_t targetUs : targets) {
        SCOPED_TRACE(targetUs);
        ASSERT_TRUE(preview.MYSeek(targetUs));
        ASSERT_TRUE(cursor.SeekTo(targetUs, {}));
        EXPECT_EQ(cursorState.PreviewPositionUs, previewState.PreviewPositionUs);
        EXPECT_EQ(DecodedFrameIndex(cursorDecoder), DecodedFrameIndex(previewDecoder));

        // Decoding on from there measures from the same count.
        const std::int64_t laterUs = targetUs + 3 * previewState.FrameDurationUs;
        preview.DecodeOnTo(laterUs);
        cursor.DecodeOnTo(laterUs, {});
        EXPECT_EQ(cursorState.PreviewPositionUs, previewState.PreviewPositionUs);
        EXPECT_EQ(cursor.PictureTimeUs(), preview.PictureTimeUs());
    }
}

} // namespace
} // namespace velmora
