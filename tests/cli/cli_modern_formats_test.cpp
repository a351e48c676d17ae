// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli writing WebP, AVIF and JPEG XL pictures, animated WebP and APNG, and capturing the
// stills, each read back by the format's reference decoder (dwebp, avifdec, djxl) or by players
// independent of ours (Pillow, the ffmpeg program): the lossless modes give exactly the pixels of
// the same run written as PNG, the lossy modes stay within a stated mean error of them, the
// frames and delays of the animations are exact, and every file says it is sRGB.

#include "cli_fixture.h"
#include "imaging/modern_readback.h"
#include "support/ReadBack.h"

#include <string>
#include <vector>

namespace velmora::clitest {
namespace {

using testsupport::MeanAbsoluteError;
using testsupport::ReadWithLibpng;
using testsupport::ReadWithReferenceDecoder;

// The mean error (0..255 scale) the lossy defaults stay within on the test clip, whose frames
// carry fine grain that grows from frame to frame: the hardest kind of picture for them (they
// come to 1.5 to 6 on it).
constexpr double kLossyMeanError = 8.0;

class CliModernFormatsTest : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // Fine grain over gradients, changing from frame to frame, at a size that is no multiple
        // of 16: what a lossy mode cannot keep exactly.
        testsupport::ClipRecipe spec;
        spec.Width = 170;
        spec.Height = 98;
        spec.FrameCount = 50;
        spec.Pattern = testsupport::ClipPattern::Scene;
        video_ = folder_.File("clip.mp4");
        testsupport::WriteClip(video_, spec);
        const CliResult png = Cli({"-f", "png", "-r", "2"});
        ASSERT_EQ(png.ExitCode, 0) << png.Err;
        for (int j = 0; j < 4; ++j) {
            const testsupport::PngFacts read = ReadWithLibpng(Pics() / ("clip" + std::to_string(j) + ".png"));
            width_ = read.Width;
            height_ = read.Height;
            frames_.push_back(read.Rgb);
        }
        fs::remove_all(Pics());
    }

    // The run's four pictures with `arguments`; ASSERTs that the run succeeded.
    void Run(std::vector<std::string> arguments)
    {
        fs::remove_all(Pics());
        arguments.insert(arguments.end(), {"-r", "2"});
        const CliResult result = Cli(arguments);
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::vector<std::uint8_t>> frames_; // the run as PNG, top-down RGB
};

TEST_F(CliModernFormatsTest, StillsAreExactWhenLosslessAndCloseWhenLossy)
{
    struct Case {
        std::vector<std::string> Arguments;
        const char* Extension;
        bool Lossless;
    };
    const Case cases[] = {
        {{"-f", "webp", "--lossless"}, "webp", true},
        {{"-f", "jxl", "--lossless", "--jxl-effort", "3"}, "jxl", true},
        {{"-f", "jxl", "--jxl-distance", "0", "--jxl-effort", "2"}, "jxl", true},
        {{"-f", "webp"}, "webp", false},
        {{"-f", "avif", "--avif-speed", "9"}, "avif", false},
        {{"-f", "jxl", "--jxl-effort", "3"}, "jxl", false},
        {{"-f", "jxl", "--jxl-quality", "95", "--jxl-effort", "3"}, "jxl", false},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& argument : c.Arguments) {
            label += argument + " ";
        }
        SCOPED_TRACE(label);
        Run(c.Arguments);
        for (int j = 0; j < 4; ++j) {
            const fs::path file = Pics() / ("clip" + std::to_string(j) + "." + c.Extension);
            ASSERT_TRUE(fs::is_regular_file(file)) << file;
            const testsupport::PngFacts read = ReadWithReferenceDecoder(file);
            ASSERT_EQ(read.Width, width_);
            ASSERT_EQ(read.Height, height_);
            const auto& expected = frames_[static_cast<std::size_t>(j)];
            if (c.Lossless) {
                EXPECT_EQ(read.Rgb, expected) << file;
            } else {
                EXPECT_LE(MeanAbsoluteError(read.Rgb, expected), kLossyMeanError) << file;
                EXPECT_NE(read.Rgb, expected) << "a lossy file that is exact: " << file;
            }
        }
    }
}

TEST_F(CliModernFormatsTest, AnimationsHoldEveryPictureWithTheGivenDelayAndLoopForEver)
{
    struct Case {
        std::vector<std::string> Arguments;
        const char* File;
        bool Lossless;
        int DelayMilliseconds;
    };
    const Case cases[] = {
        {{"-f", "apng", "--gif-delay", "0.25"}, "clip.png", true, 250},
        {{"-f", "apng"}, "clip.png", true, 100},
        {{"-f", "animated-webp", "--lossless", "--gif-delay", "0.25"}, "clip.webp", true, 250},
        {{"-f", "animated-webp", "--webp-quality", "90", "--gif-delay", "0.02"}, "clip.webp", false, 20},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& argument : c.Arguments) {
            label += argument + " ";
        }
        SCOPED_TRACE(label);
        Run(c.Arguments);
        EXPECT_EQ(Names(FilesIn(Pics())), std::vector<std::string>{c.File}) << "one file, no numbered pictures";
        const fs::path file = Pics() / c.File;
        std::vector<testsupport::PlayedAnimation> played = testsupport::PlayWithPillow({file});
        if (std::string(c.File) == "clip.png") {
            played.push_back(testsupport::PlayApngWithFfmpeg(file, width_, height_));
        } else {
            EXPECT_EQ(played[0].Loop, 0);
        }
        EXPECT_EQ(played[0].Loop, 0) << "for ever";
        for (const testsupport::PlayedAnimation& animation : played) {
            ASSERT_EQ(animation.Width, width_);
            ASSERT_EQ(animation.Height, height_);
            ASSERT_EQ(animation.Frames.size(), frames_.size());
            EXPECT_EQ(animation.DelaysMilliseconds, std::vector<int>(frames_.size(), c.DelayMilliseconds));
            for (std::size_t i = 0; i < frames_.size(); ++i) {
                if (c.Lossless) {
                    EXPECT_EQ(animation.Frames[i], frames_[i]) << i;
                } else {
                    EXPECT_LE(MeanAbsoluteError(animation.Frames[i], frames_[i]), kLossyMeanError) << i;
                }
            }
        }
    }
}

TEST_F(CliModernFormatsTest, EveryFileSaysItIsSrgb)
{
    Run({"-f", "avif", "--avif-speed", "10"});
    const testsupport::ProcessResult avif = testsupport::RunProcess({"avifdec", "--info", (Pics() / "clip0.avif").string()});
    ASSERT_EQ(avif.ExitCode, 0) << avif.Err;
    // BT.709 primaries, the sRGB transfer, limited range.
    for (const char* fact : {"Color Primaries: 1\n", "Transfer Char. : 13\n", "Range          : Limited\n"}) {
        EXPECT_NE(avif.Out.find(fact), std::string::npos) << fact << avif.Out;
    }

    Run({"-f", "jxl", "--jxl-effort", "1"});
    const testsupport::ProcessResult jxl = testsupport::RunProcess({"jxlinfo", (Pics() / "clip0.jxl").string()});
    ASSERT_EQ(jxl.ExitCode, 0) << jxl.Err;
    EXPECT_NE(jxl.Out.find("sRGB primaries, sRGB transfer function"), std::string::npos) << jxl.Out;

    // A WebP without an ICC profile is sRGB by the format's definition; none is there to say
    // anything else.
    Run({"-f", "webp"});
    const testsupport::ProcessResult webp = testsupport::RunProcess({"webpinfo", (Pics() / "clip0.webp").string()});
    ASSERT_EQ(webp.ExitCode, 0) << webp.Err;
    EXPECT_EQ(webp.Out.find("ICCP"), std::string::npos) << webp.Out;

    Run({"-f", "apng"});
    const testsupport::ProcessResult apng = testsupport::RunProcess(
        {"/usr/bin/python3", "-c", "import sys\nfrom PIL import Image\nprint(Image.open(sys.argv[1]).info.get('srgb'))",
         (Pics() / "clip.png").string()});
    ASSERT_EQ(apng.ExitCode, 0) << apng.Err;
    EXPECT_EQ(apng.Out, "0\n") << "the sRGB chunk with the perceptual intent";
}

TEST_F(CliModernFormatsTest, CapturesTheStillTypesByTheirExtension)
{
    const fs::path png = folder_.File("shot.png");
    CliResult result = RunCli({"--capture", "1", "--save", png.string(), video_.string()}, folder_.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const testsupport::PngFacts expected = ReadWithLibpng(png);
    for (const char* extension : {"webp", "avif", "jxl"}) {
        SCOPED_TRACE(extension);
        const fs::path file = folder_.File(std::string("shot.") + extension);
        result = RunCli({"--capture", "1", "--save", file.string(), video_.string()}, folder_.Path());
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        const testsupport::PngFacts read = ReadWithReferenceDecoder(file);
        ASSERT_EQ(read.Width, expected.Width);
        ASSERT_EQ(read.Height, expected.Height);
        // The default settings of each type are lossy.
        EXPECT_LE(MeanAbsoluteError(read.Rgb, expected.Rgb), kLossyMeanError);
    }
}

} // namespace
} // namespace velmora::clitest
