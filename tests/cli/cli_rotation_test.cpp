// SPDX-License-Identifier: GPL-3.0-or-later
// A phone video, stored on its side and tagged to be shown turned: the probe reports the upright
// size and the run writes the pictures upright, as the ffmpeg program shows them.

#include "cli_fixture.h"
#include "support/FfmpegProgram.h"

#include <cstdlib>

namespace velmora::clitest {
namespace {

// Probes and runs velmora-cli on a clip that carries a rotate tag of 90, and expects 120 x 160
// everywhere. SetUp writes a plain clip and copies it with the tag, anew for each test. One test
// reads the size from the probe's JSON and text; the other writes PNGs and an animated GIF and
// reads both back with the decoder.
class CliTurnedVideoTest : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        testsupport::ClipRecipe spec;
        // At 25 frames per second, 50 frames give the two seconds the probe prints, and two
        // pictures at the default rate of one per second.
        spec.FrameCount = 50;
        spec.GopSize = 25;
        spec.Pattern = testsupport::ClipPattern::Scene;
        const fs::path stored = folder_.File("stored.mp4");
        testsupport::WriteClip(stored, spec);
        video_ = folder_.File("clip.mp4");
        testsupport::CopyWithRotateTag(stored, video_, 90);
    }
};

TEST_F(CliTurnedVideoTest, ProbeReportsTheUprightSize)
{
    const CliResult json = RunCli({"--probe", "--json", video_.string()}, folder_.Path());
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const QJsonObject probe = JsonOf(json.Out);
    EXPECT_EQ(probe.value("width").toInteger(), 120);
    EXPECT_EQ(probe.value("height").toInteger(), 160);

    const CliResult text = RunCli({"--probe", video_.string()}, folder_.Path());
    EXPECT_NE(text.Out.find("Original Info: 00:00:02 / 120 x 160 / 25 FPS"), std::string::npos) << text.Out;
}

TEST_F(CliTurnedVideoTest, PicturesAndAnimationComeOutUpright)
{
    const CliResult run = Cli({"-f", "png"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The second picture holds frame 25, so 26 shown frames, 0 to 25, are the fewest that reach
    // it.
    const std::vector<imaging::Picture> shown = testsupport::PicturesShownByFfmpeg(video_, 26);
    ASSERT_EQ(shown.size(), 26u);
    for (const auto& [name, frame] : {std::pair<std::string, int>{"clip0.png", 0}, {"clip1.png", 25}}) {
        media::FfmpegDecoder decoder(1);
        imaging::Picture written;
        ASSERT_TRUE(decoder.LoadFile((Pics() / name).string()) && decoder.Decode() &&
                    decoder.CopyToBitmap(written, imaging::PixelLayout::Bgr24))
            << name;
        ASSERT_EQ(written.Width(), 120) << name;
        ASSERT_EQ(written.Height(), 160) << name;
        // A picture turned the wrong way round would still measure 120 x 160. Comparing its pixels
        // with the frame FFmpeg shows catches that, while the limit of 1.0 leaves room for small
        // rounding differences.
        EXPECT_LT(MeanAbsoluteDifference(written, shown[static_cast<std::size_t>(frame)]), 1.0) << name;
    }

    const CliResult gif = Cli({"-f", "animated-gif"});
    ASSERT_EQ(gif.ExitCode, 0) << gif.Err;
    media::FfmpegDecoder decoder(1);
    ASSERT_TRUE(decoder.LoadFile((Pics() / "clip.gif").string())) << decoder.LastErrMsg();
    EXPECT_EQ(decoder.FirstVideoStreamInfo().Width, 120);
    EXPECT_EQ(decoder.FirstVideoStreamInfo().Height, 160);
}

} // namespace
} // namespace velmora::clitest
