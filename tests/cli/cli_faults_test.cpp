// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli when the disk, the folder, the video or the user gets in the way: a full disk and a
// read-only folder fail the run and say why, a video that cannot be decoded says so, Ctrl-C stops
// an animated GIF without leaving one, SIGINT, SIGTERM, SIGHUP and SIGKILL at any moment leave only whole
// pictures, and a FIFO is refused at once.

#include "cli_fixture.h"
#include "imaging/FileOutput.h"
#include "support/FileFaults.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <regex>

namespace velmora::clitest {
namespace {

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class CliFaultsTest : public CliTest {};

TEST_F(CliFaultsTest, AFullDiskFailsTheRunSaysWhyAndLeavesOnlyWholePictures)
{
    MakeClip(4);
    testsupport::SmallDisk disk(folder_.Path(), 12);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here; the run's injected write faults cover a full disk";
    }
    for (const auto& [format, extension] : {std::pair{"jpg", ".jpg"}, {"ico", ".ico"}, {"still-gif", ".gif"}, {"png", ".png"}}) {
        SCOPED_TRACE(format);
        const fs::path pictures = disk.Path() / "OutputPics";
        fs::remove_all(pictures);
        const CliResult result = RunCli({"-o", disk.Path().string(), "-f", format, "-r", "5", "--json", video_.string()},
                                        folder_.Path());
        EXPECT_EQ(result.ExitCode, 4) << result.Err;
        EXPECT_NE(result.Err.find("of 20 pictures could not be written"), std::string::npos) << result.Err;
        EXPECT_NE(result.Err.find(std::strerror(ENOSPC)), std::string::npos) << result.Err;
        const Files written = FilesIn(pictures);
        EXPECT_EQ(JsonOf(result.Out).value("pictures_written").toInt(), static_cast<int>(written.size()));
        EXPECT_TRUE(OnlyWholePictureNames(written, extension)) << "a temporary or empty file was left";
        for (const auto& [name, bytes] : written) {
            if (std::string(format) != "ico") {
                EXPECT_GE(FrameIndexInFile(pictures / name), 0) << name << " is not whole";
            }
        }
    }
}

TEST_F(CliFaultsTest, AReadOnlyFolderNamesTheSystemsReasonOnce)
{
    MakeClip(4);
    testsupport::SmallDisk disk(folder_.Path(), 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here";
    }
    fs::create_directory(disk.Path() / "OutputPics");
    ASSERT_EQ(::mount(nullptr, disk.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    const CliResult result = RunCli({"-o", disk.Path().string(), video_.string()}, folder_.Path());
    EXPECT_EQ(result.ExitCode, 4) << result.Err;
    EXPECT_NE(result.Err.find("4 of 4 pictures could not be written"), std::string::npos) << result.Err;
    EXPECT_EQ(Occurrences(result.Err, std::strerror(EROFS)), 1u) << result.Err;
}

TEST_F(CliFaultsTest, AVideoThatCannotBeDecodedIsNotCalledAWriteFailure)
{
    // A Matroska file cut just after its header loads, but gives no picture.
    testsupport::ClipRecipe spec;
    spec.FrameCount = 100;
    spec.Codec = testsupport::ClipCodec::H264;
    video_ = folder_.File("cut.mkv");
    testsupport::WriteClip(video_, spec);
    const std::string bytes = ReadBytes(video_);
    fs::resize_file(video_, bytes.find("\x1F\x43\xB6\x75") + 16); // the first cluster

    const CliResult result = Cli({});
    EXPECT_EQ(result.ExitCode, 4) << result.Err;
    EXPECT_NE(result.Err.find("4 of 4 pictures could not be decoded"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Err.find("could not be written"), std::string::npos) << result.Err;
    EXPECT_TRUE(FilesIn(Pics()).empty());
}

TEST_F(CliFaultsTest, CtrlCDuringAnAnimatedGifLeavesNoGifAndSaysSo)
{
    MakeClip(20);
    const fs::path terminal = folder_.File("terminal.txt");
    // The progress line shows how far the run is: Ctrl-C is pressed once it has reached a moment,
    // whatever the machine's speed.
    const auto progressReaches = [&](int lowestPercent, int lowestDone) {
        return [&terminal, lowestPercent, lowestDone] {
            static const std::regex line(R"(\] (\d+) %  (\d+)/200 pictures)");
            const std::string shown = ReadBytes(terminal);
            for (auto match = std::sregex_iterator(shown.begin(), shown.end(), line); match != std::sregex_iterator();
                 ++match) {
                if (std::stoi((*match)[1]) >= lowestPercent && std::stoi((*match)[2]) >= lowestDone) {
                    return true;
                }
            }
            return false;
        };
    };
    struct Moment {
        const char* Name;
        std::function<bool()> Reached;
    };
    // Pressed during the collection, and late, in the "Best Quality" finish, which once ignored
    // it and wrote the GIF.
    const Moment moments[] = {
        {"collecting", progressReaches(0, 20)},
        {"late in the finish", progressReaches(30, 200)},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.Name);
        fs::remove_all(Pics());
        fs::remove(terminal);
        CliLaunch launch;
        launch.Arguments = {"-o", out_.string(), "-f", "animated-gif", "-r", "10", video_.string()};
        launch.StderrIsTerminal = true;
        launch.ErrFile = terminal;
        launch.WhileRunning = [&](pid_t child) {
            ASSERT_TRUE(WaitFor(moment.Reached));
            ::kill(child, SIGINT);
        };
        const CliResult result = RunCli(launch, folder_.Path());
        EXPECT_EQ(result.ExitCode, 130) << result.Err;
        EXPECT_NE(result.Err.find("interrupted; the animated GIF was not written"), std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.find("pictures were written"), std::string::npos) << result.Err;
        EXPECT_TRUE(FilesIn(Pics()).empty());
    }
}

// A run stopped by a signal at an early, a middle and a late moment of each path (pictures one by
// one; an animated GIF while its frames are collected and while it is finished; the encoder's GIF):
// every file under a final name is the whole file an uninterrupted run writes, SIGINT and SIGTERM
// leave no temporary file and say how the run ended, and after SIGKILL the next run into the same
// folder removes what the killed one left.
TEST_F(CliFaultsTest, ASignalAtAnyMomentLeavesOnlyWholeFiles)
{
    MakeClip(6);
    struct Path {
        const char* Name;
        std::vector<std::string> Options;
    };
    const Path paths[] = {
        {"png", {"-f", "png", "-r", "10"}},
        {"gif writer", {"-f", "animated-gif", "--gif-quality", "web216", "-r", "10"}},
        {"gif writer, best quality", {"-f", "animated-gif", "--gif-quality", "best", "-r", "10"}},
        {"encoder", {"-f", "animated-gif", "--gif-quality", "win256", "-r", "25", "--effect", "blur"}},
    };
    const auto launchFor = [&](const Path& path) {
        CliLaunch launch;
        launch.Arguments = {"-o", out_.string()};
        launch.Arguments.insert(launch.Arguments.end(), path.Options.begin(), path.Options.end());
        launch.Arguments.push_back(video_.string());
        return launch;
    };
    const auto temporaryFiles = [&] {
        int count = 0;
        for (const auto& [name, bytes] : FilesIn(Pics())) {
            count += imaging::IsTemporaryFileName(name) ? 1 : 0;
        }
        return count;
    };
    int runs = 0;
    int endedFirst = 0;
    int killedLeftovers = 0;
    for (const Path& path : paths) {
        // The run's own time, from the moment it makes OutputPics (the program has started, loaded
        // the video and is ready for a signal) to its end: the signals land at shares of it.
        fs::remove_all(Pics());
        CliLaunch timed = launchFor(path);
        auto started = std::chrono::steady_clock::now();
        timed.WhileRunning = [&](pid_t) {
            ASSERT_TRUE(WaitFor([&] { return fs::exists(Pics()); }));
            started = std::chrono::steady_clock::now();
        };
        const CliResult clean = RunCli(timed, folder_.Path());
        const auto wholeRun = std::chrono::steady_clock::now() - started;
        ASSERT_EQ(clean.ExitCode, 0) << path.Name << clean.Err;
        const Files whole = FilesIn(Pics());
        ASSERT_FALSE(whole.empty());
        for (const auto& [name, bytes] : whole) {
            // Read back by FFmpeg; a GIF ends with its trailer.
            media::FfmpegDecoder decoder(1);
            EXPECT_TRUE(decoder.LoadFile((Pics() / name).string()) && decoder.Decode()) << name;
            if (name.ends_with(".gif")) {
                EXPECT_EQ(bytes.back(), '\x3B') << name << " has no trailer";
            } else {
                EXPECT_GE(FrameIndexInFile(Pics() / name), 0) << name;
            }
        }
        for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
            for (const double share : {0.15, 0.5, 0.85}) {
                SCOPED_TRACE(std::string(path.Name) + ", signal " + std::to_string(signal) + " at " + std::to_string(share));
                fs::remove_all(Pics());
                CliLaunch launch = launchFor(path);
                launch.WhileRunning = [&](pid_t child) {
                    ASSERT_TRUE(WaitFor([&] { return fs::exists(Pics()); }));
                    std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(wholeRun * share));
                    ::kill(child, signal);
                };
                const CliResult result = RunCli(launch, folder_.Path());
                ++runs;
                const Files left = FilesIn(Pics());
                for (const auto& [name, bytes] : left) {
                    if (imaging::IsTemporaryFileName(name)) {
                        continue;
                    }
                    const auto same = whole.find(name);
                    ASSERT_NE(same, whole.end()) << name << " is no file of the run";
                    EXPECT_EQ(bytes, same->second) << name << " is not whole";
                }
                if (result.ExitCode == 0) {
                    ++endedFirst; // the run ended before the signal came
                    continue;
                }
                if (signal == SIGKILL) {
                    EXPECT_EQ(result.ExitCode, -1) << result.Err;
                    killedLeftovers += temporaryFiles();
                    // The next run, here one that writes a single picture, removes the leftovers.
                    const CliResult next = RunCli(
                        {"-o", out_.string(), "-f", "jpg", "--end", "0.5", "--overwrite", "skip", video_.string()},
                        folder_.Path());
                    EXPECT_EQ(next.ExitCode, 0) << next.Err;
                } else {
                    EXPECT_EQ(result.ExitCode, 128 + signal) << result.Err;
                    EXPECT_NE(result.Err.find("interrupted;"), std::string::npos) << result.Err;
                }
                EXPECT_EQ(temporaryFiles(), 0);
            }
        }
    }
    RecordProperty("runs", runs);
    RecordProperty("ended_before_the_signal", endedFirst);
    RecordProperty("killed_leftovers", killedLeftovers);
}

// SIGINT, SIGTERM and SIGHUP (the terminal closed) each end a run where it is, also while the
// "Best Quality" GIF makes its palette after its pictures were collected, and while the encoder
// writes its GIF under a temporary name: the exit status tells the signal, and nothing is left in
// OutputPics, no hidden file either.
TEST_F(CliFaultsTest, EverySignalThatEndsARunIsHeardThereAndLeavesNothing)
{
    MakeClip(4);
    const fs::path terminal = folder_.File("terminal.txt");
    const auto temporaryFileStands = [&] {
        const Files files = FilesIn(Pics());
        return std::any_of(files.begin(), files.end(),
                           [](const auto& file) { return imaging::IsTemporaryFileName(file.first); });
    };
    struct Moment {
        const char* Name;
        std::vector<std::string> Options;
        std::function<bool()> Reached;
    };
    const Moment moments[] = {
        // The finish begins with the empty bar, all 100 pictures collected; the palette comes next.
        {"best quality palette",
         {"-f", "animated-gif", "--gif-quality", "best", "-r", "25"},
         [&] { return ReadBytes(terminal).find("] 0 %  100/100 pictures") != std::string::npos; }},
        {"encoder", {"-f", "animated-gif", "--gif-quality", "win256", "-r", "25", "--effect", "blur"}, temporaryFileStands},
    };
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(moment.Name) + ", signal " + std::to_string(signal));
            fs::remove_all(Pics());
            fs::remove(terminal);
            CliLaunch launch;
            launch.Arguments = {"-o", out_.string()};
            launch.Arguments.insert(launch.Arguments.end(), moment.Options.begin(), moment.Options.end());
            launch.Arguments.push_back(video_.string());
            launch.StderrIsTerminal = true;
            launch.ErrFile = terminal;
            launch.WhileRunning = [&](pid_t child) {
                ASSERT_TRUE(WaitFor(moment.Reached));
                ::kill(child, signal);
            };
            const CliResult result = RunCli(launch, folder_.Path());
            EXPECT_EQ(result.ExitCode, 128 + signal) << result.Err;
            EXPECT_NE(result.Err.find("interrupted; the animated GIF was not written"), std::string::npos) << result.Err;
            EXPECT_EQ(Names(FilesIn(Pics())), std::vector<std::string>{});
        }
    }
}

// Under nohup the run outlives its terminal: a SIGHUP ignored from the start stays ignored.
TEST_F(CliFaultsTest, AHangUpIgnoredFromTheStartLetsTheRunFinish)
{
    MakeClip(4);
    CliLaunch launch;
    launch.Program = "nohup";
    launch.Arguments = {VELMORA_CLI_PATH, "-o", out_.string(), "-f", "animated-gif", "--gif-quality", "win256",
                        "-r", "25", video_.string()};
    launch.WhileRunning = [&](pid_t child) {
        ASSERT_TRUE(WaitFor([&] {
            const Files files = FilesIn(Pics());
            return std::any_of(files.begin(), files.end(),
                               [](const auto& file) { return imaging::IsTemporaryFileName(file.first); });
        }));
        ::kill(child, SIGHUP);
    };
    const CliResult result = testsupport::RunProcess(launch, folder_.Path());
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(Names(FilesIn(Pics())), std::vector<std::string>{"clip.mp4.gif"});
}

TEST_F(CliFaultsTest, AFifoIsRefusedAtOnce)
{
    const fs::path pipe = folder_.File("pipe.mp4");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--probe", pipe.string()},
                                                      std::vector<std::string>{"-o", out_.string(), pipe.string()}}) {
        const CliResult result = RunCli(arguments, folder_.Path());
        EXPECT_EQ(result.ExitCode, 2) << result.Err;
        EXPECT_NE(result.Err.find("Fail to recognize the video format!"), std::string::npos) << result.Err;
        EXPECT_NE(result.Err.find("not a regular file"), std::string::npos) << result.Err;
    }
}

} // namespace
} // namespace velmora::clitest
