// SPDX-License-Identifier: GPL-3.0-or-later
// What velmora-cli tells about a run besides its pictures: how many existing files it left, the
// status of a run stopped at one, the one file the JSON names, file names that are no UTF-8, the
// FFmpeg libraries' own log lines, and standard output that cannot be written.

#include "cli_fixture.h"
#include "imaging/LocalFileName.h"
#include "support/FfmpegProgram.h"

#include <QJsonValue>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmora::clitest {
namespace {

// Each test runs the program on a small clip and reads its exit status, its messages on standard
// error and its JSON on standard output. The helpers set up and name the numbered pictures
// clip0.png to clip3.png, so they fit only a clip called "clip" that gives four pictures.
class CliOutcomeTest : public CliTest {
protected:
    // The clip's four PNG pictures, with only the numbers in `keep` left on the disk.
    void LeavePictures(const std::vector<int>& keep)
    {
        // Starting without the folder makes all four pictures come from the run below, not from an
        // earlier case.
        fs::remove_all(Pics());
        ASSERT_EQ(Cli({"-f", "png"}).ExitCode, 0);
        for (int number = 0; number < 4; ++number) {
            // With keep {1, 3}, clip0.png and clip2.png are removed, which leaves gaps for the
            // next run to fill.
            if (std::find(keep.begin(), keep.end(), number) == keep.end()) {
                fs::remove(Pics() / ("clip" + std::to_string(number) + ".png"));
            }
        }
    }

    // The whole path, not the bare name, because the JSON's last_file is compared with it.
    std::string PictureName(int number) const { return (Pics() / ("clip" + std::to_string(number) + ".png")).string(); }
};

TEST_F(CliOutcomeTest, ExistingFilesLeftAloneAreCountedAndLastFileNamesOnlyAWrittenOne)
{
    MakeClip(4);
    struct Case {
        const char* Label;
        std::vector<int> Existing; // picture numbers already on the disk
        std::vector<std::string> Options;
        int Status;
        int Written;
        // Text to be found in standard error. A closing line break pins the end of the message:
        // "it exists\n" would not match if "; nothing was written" followed.
        std::string Says;
        int LastWritten; // -1: none
    };
    // Without options an existing file is skipped. With {1, 3} on the disk, pictures 0 and 2 are
    // written, so the count is 2 and the last one is 2. With {2} and "cancel", 0 and 1 are
    // written, the run stops at 2 with status 5, and picture 3 is not reached.
    const Case cases[] = {
        {"every picture exists", {0, 1, 2, 3}, {}, 0, 0, "4 pictures skipped: they exist; nothing was written", -1},
        {"the last exists", {3}, {"--overwrite", "skip"}, 0, 3, "1 picture skipped: it exists\n", 2},
        {"two exist", {1, 3}, {}, 0, 2, "2 pictures skipped: they exist\n", 2},
        {"cancel", {2}, {"--overwrite", "cancel"}, 5, 2, "stopped at the existing file clip2.png\n", 1},
        {"cancel at the first", {0}, {"--overwrite", "cancel"}, 5, 0, "stopped at the existing file", -1},
    };
    for (const Case& c : cases) {
        // Needed for every case, since the run of the case before has filled the gaps it found.
        LeavePictures(c.Existing);
        std::vector<std::string> arguments{"-f", "png", "--json"};
        arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
        const CliResult result = Cli(arguments);
        EXPECT_EQ(result.ExitCode, c.Status) << c.Label << "\n" << result.Err;
        EXPECT_NE(result.Err.find(c.Says), std::string::npos) << c.Label << "\n" << result.Err;
        const QJsonObject summary = JsonOf(result.Out);
        // The fallback of -1 matches no case, so a missing count fails even where 0 is expected.
        EXPECT_EQ(summary.value("pictures_written").toInt(-1), c.Written) << c.Label;
        const QJsonValue last = summary.value("last_file");
        if (c.LastWritten < 0) {
            // The key must be there with a JSON null: a missing key gives an undefined value, for
            // which isNull() is false.
            EXPECT_TRUE(last.isNull()) << c.Label << ": " << result.Out;
        } else {
            EXPECT_EQ(last.toString().toStdString(), PictureName(c.LastWritten)) << c.Label;
        }
    }
    // A run that writes everything says nothing of skipping.
    fs::remove_all(Pics());
    const CliResult fresh = Cli({"-f", "png"});
    EXPECT_EQ(fresh.ExitCode, 0);
    EXPECT_EQ(fresh.Err.find("skipped"), std::string::npos) << fresh.Err;
}

TEST_F(CliOutcomeTest, AnExistingAnimatedGifKeptIsToldAndNotNamedAsWritten)
{
    MakeClip(2);
    ASSERT_EQ(Cli({"-f", "animated-gif"}).ExitCode, 0);
    // The bytes are taken before the second run, to prove afterwards that the kept file was not
    // rewritten.
    const std::string gif = ReadBytes(Pics() / "clip.gif");
    const CliResult kept = Cli({"-f", "animated-gif", "--json"});
    EXPECT_EQ(kept.ExitCode, 0) << kept.Err;
    EXPECT_NE(kept.Err.find("the animated GIF " + (Pics() / "clip.gif").string() + " exists and was kept; nothing was written"),
              std::string::npos)
        << kept.Err;
    EXPECT_TRUE(JsonOf(kept.Out).value("last_file").isNull()) << kept.Out;
    EXPECT_EQ(ReadBytes(Pics() / "clip.gif"), gif);

    // This run relies on the GIF still being there. The same existing file that gave status 0
    // above gives 5 under "cancel".
    const CliResult cancelled = Cli({"-f", "animated-gif", "--overwrite", "cancel", "--json"});
    EXPECT_EQ(cancelled.ExitCode, 5) << cancelled.Err;
    EXPECT_TRUE(JsonOf(cancelled.Out).value("last_file").isNull()) << cancelled.Out;
}

TEST_F(CliOutcomeTest, AFullBestQualityStripSaysHowManyFramesWereKept)
{
    MakeClip(4);
    // 63000 div 16000 = 3 of the clip's 4 pictures fit the strip.
    const CliResult full = Cli({"-f", "animated-gif", "--gif-quality", "best", "--size", "16x16000"});
    EXPECT_EQ(full.ExitCode, 0) << full.Err;
    EXPECT_NE(full.Err.find("Kept 3 of 4 frames: an animated GIF of this height holds at most 3.\n"), std::string::npos)
        << full.Err;
    EXPECT_EQ(testsupport::PicturesShownByFfmpeg(Pics() / "clip.gif", 10).size(), 3u);

    // 63000 div 2000 = 31, well above the 4 pictures, so none is dropped and no message is due.
    // Without "replace" the GIF of 3 pictures from the run above would be kept and counted again.
    const CliResult fits = Cli({"-f", "animated-gif", "--gif-quality", "best", "--size", "16x2000", "--overwrite", "replace"});
    EXPECT_EQ(fits.ExitCode, 0) << fits.Err;
    EXPECT_EQ(fits.Err.find("Kept"), std::string::npos) << fits.Err;
    EXPECT_EQ(testsupport::PicturesShownByFfmpeg(Pics() / "clip.gif", 10).size(), 4u);
}

TEST_F(CliOutcomeTest, FileNamesThatAreNoUtf8AreKeptWholeInTheJson)
{
    const std::string name = "caf\xE9 \xFF.mp4"; // Latin-1, and a byte no encoding uses
    MakeClip(2, name);
    const CliResult run = Cli({"-f", "png", "--json"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The literal is split after \xFF because a hexadecimal escape takes every hex digit that
    // follows, and would swallow the 1 of the picture's number.
    const fs::path expected = Pics() / "caf\xE9 \xFF" "1.png";
    ASSERT_TRUE(fs::exists(expected));
    // Each such byte is the escape \udcXX, which reads back as the very bytes.
    EXPECT_NE(run.Out.find("caf\\udce9 \\udcff1.png\""), std::string::npos) << run.Out;
    const QString lastFile = JsonOf(run.Out).value("last_file").toString();
    EXPECT_EQ(imaging::LocalFileNameBytes(lastFile), expected.string());

    const fs::path shot = folder_.File("shot \xE9.png");
    const CliResult capture = RunCli({"--capture", "1", "--save", shot.string(), "--json", video_.string()}, folder_.Path());
    ASSERT_EQ(capture.ExitCode, 0) << capture.Err;
    EXPECT_EQ(imaging::LocalFileNameBytes(JsonOf(capture.Out).value("file").toString()), shot.string());
}

TEST_F(CliOutcomeTest, TheLibrariesOwnLogLinesShowOnlyWithVerbose)
{
    // The decoder complains of every damaged frame in its own log.
    video_ = folder_.File("damaged.mp4");
    testsupport::WriteDamagedH264(video_, 100);

    // The first element's written-out type settles the type of the list, so {"--quiet"} becomes a
    // vector too.
    for (const std::vector<std::string>& quiet : {std::vector<std::string>{}, {"--quiet"}}) {
        std::vector<std::string> arguments{"--overwrite", "replace"};
        arguments.insert(arguments.end(), quiet.begin(), quiet.end());
        const CliResult silent = Cli(arguments);
        EXPECT_EQ(silent.Err.find("[h264 @"), std::string::npos) << silent.Err;
    }
    const CliResult verbose = Cli({"--overwrite", "replace", "--verbose"});
    // This also proves that the clip does provoke the decoder's log lines, without which the
    // silence checked above would mean nothing.
    EXPECT_NE(verbose.Err.find("[h264 @"), std::string::npos) << verbose.Err;
    // Whole lines, without the terminal's colours.
    EXPECT_EQ(verbose.Err.find('\033'), std::string::npos) << verbose.Err;
    EXPECT_EQ(verbose.Err.back(), '\n');

    // The encoder path's filters and converters keep quiet as well.
    MakeClip(1);
    const CliResult encoder = Cli({"-f", "animated-gif", "--gif-quality", "win256", "--overwrite", "replace"});
    EXPECT_EQ(encoder.ExitCode, 0) << encoder.Err;
    // FFmpeg starts a log line with the component's name and address, as in "[name @ 0x...]", so
    // this catches a line from any of them, not only from h264.
    EXPECT_EQ(encoder.Err.find(" @ 0x"), std::string::npos) << encoder.Err;
}

TEST_F(CliOutcomeTest, StandardOutputThatCannotBeWrittenFailsTheProgram)
{
    MakeClip(1);
    // The paths are copied into the list here, so the clip has to be made before it.
    const std::vector<std::vector<std::string>> commands{
        {"--probe", "--json", video_.string()},
        {"--probe", video_.string()},
        {"--json", "-o", out_.string(), video_.string()},
        {"--help"},
        {"--version"},
    };
    for (const std::vector<std::string>& arguments : commands) {
        CliLaunch launch;
        launch.Arguments = arguments;
        // On Linux this device opens normally but fails every write with ENOSPC, as a full disk
        // would.
        launch.OutFile = "/dev/full";
        const CliResult result = RunCli(launch, folder_.Path());
        EXPECT_EQ(result.ExitCode, 4) << arguments.front() << result.Err;
        // The system's own text for ENOSPC is looked up, not spelled out, and shows that the true
        // cause of the failed write is reported.
        EXPECT_NE(result.Err.find("cannot write to standard output: " + std::string(std::strerror(ENOSPC))),
                  std::string::npos)
            << arguments.front() << result.Err;
    }
}

} // namespace
} // namespace velmora::clitest
