// SPDX-License-Identifier: GPL-3.0-or-later
// Several velmora-cli processes writing into one output folder at once, each started while the
// others are writing (many videos turned into pictures side by side): every run writes all of its
// files whole, and no run's start takes another's files under way for a dead run's leftovers.

#include "cli_fixture.h"
#include "imaging/FileOutput.h"

#include <atomic>
#include <thread>
#include <vector>

namespace velmora::clitest {
namespace {

class CliConcurrentRunsTest : public CliTest {};

// The files of a lone run of `video` into a folder of its own.
Files LoneRun(const std::vector<std::string>& options, const fs::path& video, const fs::path& folder)
{
    const fs::path output = folder / "lone";
    fs::create_directories(output);
    std::vector<std::string> arguments = {"-o", output.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(video.string());
    const CliResult result = RunCli(arguments, folder);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    return FilesIn(output / "OutputPics");
}

// The names of one run's files for another video: "ref000.png" -> "v3000.png",
// "ref.mp4.gif" -> "v3.mp4.gif".
Files Renamed(const Files& files, const std::string& from, const std::string& to)
{
    Files renamed;
    for (const auto& [name, bytes] : files) {
        renamed[to + name.substr(from.size())] = bytes;
    }
    return renamed;
}

TEST_F(CliConcurrentRunsTest, StaggeredRunsIntoOneFolderKeepEachOthersFiles)
{
    MakeClip(4, "ref.mp4");
    // The encoder's GIF stays under its temporary name for its whole run; still pictures stand
    // under theirs between their write, their sync and their rename.
    const std::vector<std::string> gifOptions = {"-f", "animated-gif", "--gif-quality", "win256", "-r", "25"};
    const std::vector<std::string> stillOptions = {"-f", "png", "-r", "25"};
    const Files loneGif = LoneRun(gifOptions, video_, folder_.File("gif"));
    const Files loneStills = LoneRun(stillOptions, video_, folder_.File("stills"));
    ASSERT_EQ(loneGif.size(), 1u);
    ASSERT_EQ(loneStills.size(), 100u);

    constexpr int kRuns = 8;
    std::vector<CliResult> results(kRuns);
    std::vector<std::atomic<bool>> ended(kRuns);
    const auto temporaryFileStands = [&] {
        const Files files = FilesIn(Pics());
        return std::any_of(files.begin(), files.end(),
                           [](const auto& file) { return imaging::IsTemporaryFileName(file.first); });
    };
    std::vector<std::thread> runs;
    for (int k = 0; k < kRuns; ++k) {
        const std::string name = "v" + std::to_string(k);
        fs::copy_file(video_, folder_.File(name + ".mp4"));
        if (k > 0) {
            // Each run starts while the one before writes, with some file under a temporary name.
            WaitFor([&] { return ended[k - 1].load() || temporaryFileStands(); });
        }
        runs.emplace_back([&, k, name] {
            const fs::path scratch = folder_.File("scratch" + std::to_string(k));
            fs::create_directory(scratch);
            CliLaunch launch;
            launch.Arguments = {"-o", out_.string()};
            const std::vector<std::string>& options = k % 2 == 0 ? gifOptions : stillOptions;
            launch.Arguments.insert(launch.Arguments.end(), options.begin(), options.end());
            launch.Arguments.push_back(folder_.File(name + ".mp4").string());
            results[k] = RunCli(launch, scratch);
            ended[k] = true;
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }

    Files expected;
    for (int k = 0; k < kRuns; ++k) {
        SCOPED_TRACE("run " + std::to_string(k));
        EXPECT_EQ(results[k].ExitCode, 0) << results[k].Err;
        const Files own = Renamed(k % 2 == 0 ? loneGif : loneStills, "ref", "v" + std::to_string(k));
        expected.insert(own.begin(), own.end());
    }
    const Files written = FilesIn(Pics());
    EXPECT_EQ(Names(written), Names(expected));
    for (const auto& [name, bytes] : expected) {
        const auto found = written.find(name);
        if (found != written.end()) {
            EXPECT_EQ(found->second, bytes) << name << " is not the whole file a lone run writes";
        }
    }
}

} // namespace
} // namespace velmora::clitest
