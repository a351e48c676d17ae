// SPDX-License-Identifier: GPL-3.0-or-later
// The capture from start to end on a real decoded frame, with a host that stands for the front
// end: it is asked for the target and about an existing file, and told when there is no picture.
#include "frames/CaptureFlow.h"

#include "frames/Capture.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/FfmpegDecoder.h"
#include "support/ReadBack.h"
#include "support/TestClips.h"
#include "video/VideoState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace velmora::frames {
namespace {

namespace fs = std::filesystem;
using imaging::Picture;
using imaging::PixelLayout;
using imaging::SaveFileType;

// The front end's answers, and what the flow asked and said.
class ScriptedCaptureHost final : public ICaptureHost {
public:
    // Left empty, it stands for a user who names no file, and the capture ends as NotSaved.
    std::optional<CaptureTarget> Target;
    bool Replace = false;

    std::vector<std::string> Told;
    std::vector<fs::path> AskedAbout;
    int ChooseCount = 0;
    int EventCount = 0;
    // Held as a copy, so a test can still compare it after the capture has returned.
    Picture Offered; // the picture ChooseTarget was shown

    void Tell(const std::string& text) override { Told.push_back(text); }
    void ProcessEvents() override { ++EventCount; }
    // Counts the call even when it has no target to give, so a test can tell "asked and declined"
    // from "never asked".
    std::optional<CaptureTarget> ChooseTarget(const Picture& prepared) override
    {
        ++ChooseCount;
        Offered = prepared;
        return Target;
    }
    bool ReplaceExisting(const fs::path& file) override
    {
        AskedAbout.push_back(file);
        return Replace;
    }
};

// Drops the fourth byte of each RGBA pixel, which gives the same three-byte form as the pixels
// read back from a PNG.
std::vector<std::uint8_t> RgbOf(const Picture& picture)
{
    const std::vector<std::uint8_t> rgba = testsupport::ToRgba(picture);
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // The end of the range is exclusive: for i = 4 it copies bytes 4, 5 and 6 and leaves out
        // 7.
        rgb.insert(rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i), rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    return rgb;
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the function returns.
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// Holds a decoder standing on a real frame and a host with no target. A test sets the host's
// answers, calls Capture() and then reads what the host recorded.
class CaptureFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteClip(clip, testsupport::ClipRecipe{.Width = 64, .Height = 48, .FrameCount = 5});
        ASSERT_TRUE(decoder.LoadFile(clip.string()));
        // One frame has to be decoded before the capture has a picture to copy.
        ASSERT_TRUE(decoder.Decode());
        // The state is filled by hand with the clip's own 64 x 48, since nothing here passes the
        // size over from the decoder.
        state.VideoWidth = 64;
        state.VideoHeight = 48;
        // A visible effect makes a capture that skipped it differ from the expected pixels.
        look.Effect = PictureEffect::Invert;
    }

    CaptureOutcome Capture() { return CaptureToFile(writer, decoder, state, look, host); }

    // Members are initialised in this order, and clip takes its path from scratch, so scratch has
    // to stay first. Destruction runs the other way, so the decoder goes before the folder that
    // holds its clip.
    testsupport::ScratchFolder scratch;
    fs::path clip = scratch.File("clip.mp4");
    media::FfmpegDecoder decoder{1};
    VideoState state;
    imaging::PictureWriter writer;
    CaptureLook look;
    ScriptedCaptureHost host;
};

TEST_F(CaptureFlowTest, AFreeNameGetsThePreparedPictureWithoutAQuestion)
{
    const fs::path file = scratch.File("shot.png");
    // Replace keeps its default of false, so a needless question would also turn the outcome into
    // Kept.
    host.Target = CaptureTarget{file, SaveFileType::Png};

    EXPECT_EQ(Capture(), CaptureOutcome::Written);
    EXPECT_TRUE(host.AskedAbout.empty());
    EXPECT_TRUE(host.Told.empty());
    // Events were handled while the picture was prepared and once it was written.
    EXPECT_EQ(host.EventCount, 2);

    // The host was shown the picture as it is written: the frame with its effect.
    Picture decoded;
    // The expected picture is built apart from the flow: the same frame is copied from the decoder
    // again and inverted here. Both the offered picture and the file are held against it.
    ASSERT_TRUE(decoder.CopyToBitmap(decoded, PixelLayout::Bgr24));
    ApplyPictureEffect(PictureEffect::Invert, decoded);
    EXPECT_EQ(RgbOf(host.Offered), RgbOf(decoded));
    const testsupport::PngFacts png = testsupport::ReadWithLibpng(file);
    // The sizes are asserted first, so a wrong size stops the test before the pixels are compared.
    ASSERT_EQ(png.Width, 64);
    ASSERT_EQ(png.Height, 48);
    EXPECT_EQ(png.Rgb, RgbOf(decoded));
}

TEST_F(CaptureFlowTest, ATakenNameIsWrittenOnlyWhenTheHostSaysReplace)
{
    struct Case {
        const char* What;
        bool Replace;
        CaptureOutcome Outcome;
    };
    for (const Case& c : {Case{"kept", false, CaptureOutcome::Kept}, Case{"replaced", true, CaptureOutcome::Written}}) {
        SCOPED_TRACE(c.What);
        const fs::path file = scratch.File(std::string(c.What) + ".ppm");
        WriteText(file, "old");
        // A fresh host clears the record of the case before; otherwise AskedAbout would hold two
        // files in the second round.
        host = ScriptedCaptureHost{};
        host.Target = CaptureTarget{file, SaveFileType::Ppm};
        host.Replace = c.Replace;

        EXPECT_EQ(Capture(), c.Outcome);
        EXPECT_EQ(host.AskedAbout, std::vector<fs::path>{file});
        const std::vector<std::uint8_t> bytes = testsupport::ReadBytes(file);
        if (c.Replace) {
            // The writer still holds the prepared picture, so encoding it again gives the bytes
            // the file should contain.
            EXPECT_EQ(bytes, EncodeCapture(writer, SaveFileType::Ppm));
        } else {
            EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        }
    }
}

TEST_F(CaptureFlowTest, ALinkToNothingIsATakenName)
{
    const fs::path link = scratch.File("dangling.png");
    // The link's target is never created. A check that follows links would report the name as
    // free, and writing would then replace the link or create the file behind it.
    fs::create_symlink(scratch.File("gone.png"), link);
    host.Target = CaptureTarget{link, SaveFileType::Png};

    // Replace is false by default, so the outcome is Kept, which shows that the question was asked
    // and its answer obeyed.
    EXPECT_EQ(Capture(), CaptureOutcome::Kept);
    EXPECT_EQ(host.AskedAbout, std::vector<fs::path>{link});
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_FALSE(fs::exists(scratch.File("gone.png")));
}

TEST_F(CaptureFlowTest, NoTargetWritesNothing)
{
    // The fixture's host has no target unless a test gives it one.
    EXPECT_EQ(Capture(), CaptureOutcome::NotSaved);
    EXPECT_EQ(host.ChooseCount, 1);
    EXPECT_TRUE(host.AskedAbout.empty());
    // Only the clip is in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator{}), 1);
}

TEST_F(CaptureFlowTest, ADecoderWithoutAPictureIsToldAndNothingIsAsked)
{
    // This decoder never loads a file, so it has no frame to copy. The target is set all the same,
    // to show that the flow stops before it asks for one.
    media::FfmpegDecoder empty{1};
    host.Target = CaptureTarget{scratch.File("shot.png"), SaveFileType::Png};

    EXPECT_EQ(CaptureToFile(writer, empty, state, look, host), CaptureOutcome::NoPicture);
    ASSERT_EQ(host.Told.size(), 1u);
    // The message is the fixed text followed by the decoder's own reason.
    EXPECT_EQ(host.Told[0], kReadFrameFailedText + empty.LastErrMsg());
    EXPECT_EQ(host.ChooseCount, 0);
    EXPECT_FALSE(fs::exists(scratch.File("shot.png")));
}

TEST_F(CaptureFlowTest, AFailedWriteThrowsAndLeavesTheOldFile)
{
    // A folder under the chosen name counts as taken and can't be replaced by a file, so the write
    // fails without any change to permissions.
    const fs::path folder = scratch.File("folder.png");
    fs::create_directory(folder);
    host.Target = CaptureTarget{folder, SaveFileType::Png};
    // The host has to agree, or the flow would stop at the question and never reach the write.
    host.Replace = true;

    EXPECT_ANY_THROW(Capture());
    EXPECT_EQ(host.AskedAbout, std::vector<fs::path>{folder});
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(host.EventCount, 1); // only while preparing
}

} // namespace
} // namespace velmora::frames
