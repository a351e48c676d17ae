// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli --capture: the frame it takes, its usage errors, an existing file and a failed write.
#include "cli_fixture.h"

#include "support/ReadBack.h"

namespace velmora::clitest {
namespace {

// Each test starts with a two-second clip, which the cases below take as 50 pictures, frames 0 to
// 49. A test that needs another video points video_ elsewhere before it runs the program.
class CliCaptureTest : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        MakeClip(2);
    }

    // The video goes last, after the options, and is read from video_ at the time of the call. No
    // output folder is added, because --capture refuses --output.
    CliResult Capture(std::vector<std::string> arguments)
    {
        arguments.push_back(video_.string());
        return RunCli(arguments, folder_.Path());
    }
};

TEST_F(CliCaptureTest, TheFirstFrameAtOrAfterTheTimeIsSaved)
{
    // 0.13 s lies between frame 3 at 0.12 s and frame 4 at 0.16 s, so the later one is due.
    // Nothing starts at or after 2 s, the end of the clip, so the last picture, frame 49 at 1.96
    // s, stands in.
    struct Case {
        const char* Time;
        int Frame;
    };
    // 25 pictures per second: frame 3 at 0.12 s, frame 4 at 0.16 s.
    const Case cases[] = {{"0", 0}, {"0.12", 3}, {"0.13", 4}, {"00:00:01.000", 25}, {"2", 49}};
    for (const Case& c : cases) {
        // Every time gets a file of its own: without a terminal an existing file is kept with
        // status 0, and the check would then read the picture of an earlier case.
        const fs::path file = out_ / (std::string("at ") + c.Time + ".png");
        const CliResult result = Capture({"--capture", c.Time, "--save", file.string()});
        ASSERT_EQ(result.ExitCode, 0) << c.Time << ": " << result.Err;
        EXPECT_EQ(FrameIndexInFile(file), c.Frame) << c.Time;
    }
    // Resized and with the effect, in the type of the extension in any case.
    const fs::path grey = out_ / "grey.JPEG";
    ASSERT_EQ(Capture({"--capture", "1", "--save", grey.string(), "--size", "33x17", "--effect", "grayscale", "--json"}).ExitCode, 0);
    const auto read = testsupport::ReadWithPillow(grey);
    EXPECT_EQ(read.Format, "JPEG");
    EXPECT_EQ(read.Width, 33);
    EXPECT_EQ(read.Height, 17);
    // Four bytes make a pixel, so this compares its red with its blue. JPEG is lossy, hence the
    // margin of 4 instead of equality.
    for (std::size_t i = 0; i < read.Rgba.size(); i += 4) {
        ASSERT_LE(std::abs(read.Rgba[i] - read.Rgba[i + 2]), 4) << "not grey at " << i / 4;
    }
}

// An MPEG-2 transport stream whose first picture lies 1.48 s into its clock, key frames every
// second: the times of --capture, --start and --end count from that first picture.
TEST_F(CliCaptureTest, TimesOfATransportStreamCountFromItsFirstPicture)
{
    // 125 pictures at 25 per second last 5 s, with a key frame every 25 pictures.
    testsupport::ClipRecipe spec;
    spec.Codec = testsupport::ClipCodec::Mpeg2;
    spec.FrameCount = 125;
    spec.GopSize = 25;
    spec.StartOffsetUs = 1'480'000;
    video_ = folder_.File("broadcast.ts");
    testsupport::WriteClip(video_, spec);

    // 2.5 s falls between frame 62 at 2.48 s and frame 63 at 2.52 s, so 63 is due. Measured on the
    // stream's own clock, time 1 would lie before the first picture at 1.48 s and could not give
    // frame 25.
    const struct {
        const char* Time;
        int Frame;
    } cases[] = {{"0", 0}, {"1", 25}, {"2.5", 63}};
    for (const auto& c : cases) {
        const fs::path file = out_ / (std::string("at ") + c.Time + ".png");
        const CliResult result = Capture({"--capture", c.Time, "--save", file.string()});
        ASSERT_EQ(result.ExitCode, 0) << c.Time << ": " << result.Err;
        EXPECT_EQ(FrameIndexInFile(file), c.Frame) << c.Time;
    }
    // Without a rate the run takes one picture per second: 1, 2 and 3 s. The end at 4 s is not
    // included, so three files are expected.
    const CliResult run = Cli({"-f", "png", "--start", "1", "--end", "4", "--overwrite", "replace"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> names = Names(FilesIn(out_ / "OutputPics"));
    ASSERT_EQ(names.size(), 3u);
    for (std::size_t j = 0; j < names.size(); ++j) {
        // The names must come in picture order for this: j = 0, 1, 2 stand for frames 25, 50 and
        // 75.
        EXPECT_EQ(FrameIndexInFile(out_ / "OutputPics" / names[j]), 25 * static_cast<int>(j + 1)) << names[j];
    }
}

TEST_F(CliCaptureTest, UsageErrorsSayWhatIsWrongAndWriteNothing)
{
    // A valid target, so that a case using it fails only for the mistake it is about.
    const std::string save = (out_ / "shot.png").string();
    struct Case {
        std::vector<std::string> Arguments;
        std::string Says;
    };
    const Case cases[] = {
        {{"--capture", "1", "--save", (out_ / "notes.txt").string()},
         "does not end in the extension of a picture type; known: jpg, jpeg, jpe, jif, gif, tif, tiff, pcx, png, bmp, dib, "
         "tga, pxm, ppm, pgm, pbm, jp2, j2k, jpc, j2c, dcx"},
        {{"--capture", "1", "--save", (out_ / "shot").string()}, "does not end in the extension of a picture type"},
        {{"--capture", "1"}, "--capture needs --save FILE"},
        {{"--save", save}, "--save needs --capture T"},
        {{"--capture", "1", "--save", save, "-f", "png"}, "--format does not go with --capture"},
        {{"--capture", "1", "--save", save, "-o", out_.string()}, "--output does not go with --capture"},
        {{"--capture", "1", "--save", save, "--jpeg-quality", "50"}, "--jpeg-quality does not go with --capture"},
        {{"--capture", "1", "--save", save, "--os2-bitmap"}, "--os2-bitmap: \"" + save + "\" is not a bitmap file"},
        {{"--capture", "one", "--save", save}, "--capture: \"one\" is not a time"},
        {{"--capture", "3", "--save", save}, "--capture 3 is past the end of the video (the video lasts 2.000 s)"},
    };
    for (const Case& c : cases) {
        // A time past the end can be told only once the video's length is known, yet it ends with
        // status 1 like the mistakes in the options.
        const CliResult result = Capture(c.Arguments);
        EXPECT_EQ(result.ExitCode, 1) << c.Says;
        EXPECT_NE(result.Err.find(c.Says), std::string::npos) << result.Err;
    }
    // One check after the loop covers all cases, since they share out_: a file or folder left by
    // any of them fails it.
    EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(CliCaptureTest, AnExistingFileFollowsTheOverwriteChoice)
{
    const fs::path file = out_ / "shot.bmp";
    // Three bytes that are no picture, so any write to the file shows.
    WriteBytes(file, "old");
    // Skip keeps the file; cancel keeps it too, and says by its status that the capture stopped.
    for (const auto& [keep, status] : {std::pair{"skip", 0}, std::pair{"cancel", 5}}) {
        const CliResult kept = Capture({"--capture", "1", "--save", file.string(), "--overwrite", keep, "--json"});
        EXPECT_EQ(kept.ExitCode, status) << keep << kept.Err;
        EXPECT_NE(kept.Err.find("exists and was kept; nothing was written"), std::string::npos) << kept.Err;
        // The fallback is true, so a summary without "written" fails here instead of passing as
        // false. The replace run below uses the opposite fallback for the same reason.
        EXPECT_EQ(JsonOf(kept.Out)["written"].toBool(true), false);
        EXPECT_EQ(ReadBytes(file), "old");
    }
    // Without a terminal the default keeps it too.
    EXPECT_EQ(Capture({"--capture", "1", "--save", file.string()}).ExitCode, 0);
    EXPECT_EQ(ReadBytes(file), "old");

    const CliResult replaced = Capture({"--capture", "1", "--save", file.string(), "--overwrite", "replace", "--os2-bitmap", "--json"});
    ASSERT_EQ(replaced.ExitCode, 0) << replaced.Err;
    EXPECT_EQ(JsonOf(replaced.Out)["written"].toBool(false), true);
    const std::string bytes = ReadBytes(file);
    // A bitmap starts with a 14-byte file header, and the OS/2 header after it takes 12 bytes: 26
    // in all. The length is checked first because byte 14 is read next.
    ASSERT_GT(bytes.size(), 26U);
    EXPECT_EQ(bytes[14], 12); // the OS/2 bitmap's header
    EXPECT_EQ(testsupport::ReadWithPillow(file).Width, 160);
}

TEST_F(CliCaptureTest, AFileThatCannotBeWrittenFailsTheCapture)
{
    // The parent folder is never made, and the capture must not make it either: the last check
    // wants out_ still empty.
    const fs::path file = out_ / "missing folder" / "shot.png";
    const CliResult result = Capture({"--capture", "1", "--save", file.string()});
    // Status 4 sets a failed write apart from a usage error, which gives 1.
    EXPECT_EQ(result.ExitCode, 4);
    EXPECT_NE(result.Err.find("cannot write " + file.string() + ": " + std::strerror(ENOENT)), std::string::npos) << result.Err;
    EXPECT_TRUE(fs::is_empty(out_));
}

} // namespace
} // namespace velmora::clitest
