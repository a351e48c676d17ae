// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli when memory runs short: under a limited address space (as "ulimit -v" sets it) a
// run that asks for more memory than there is ends with a plain message and exit status 4, never
// with a crash, however far it got.

#include "cli_fixture.h"

namespace velmora::clitest {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

class CliMemoryTest : public CliTest {
protected:
    // A run of the program built without the sanitizers, whose own reservations of address
    // space would not fit under the limit.
    CliResult RunLimited(const std::vector<std::string>& arguments, std::uint64_t limitBytes)
    {
        CliLaunch launch;
        launch.Program = VELMORA_UNSANITIZED_CLI_PATH;
        launch.Arguments = {"-o", out_.string()};
        launch.Arguments.insert(launch.Arguments.end(), arguments.begin(), arguments.end());
        launch.Arguments.push_back(video_.string());
        launch.AddressSpaceLimitBytes = limitBytes;
        return testsupport::RunProcess(launch, folder_.Path());
    }
};

TEST_F(CliMemoryTest, HugePicturesEndTheRunWithAPlainMessage)
{
    // VP9 is decoded by FFmpeg's frame threads, one per processor, which take their own memory
    // while the run works on its pictures. A picture of 16384 x 3000 alone takes 147 MB.
    testsupport::ClipRecipe recipe;
    recipe.Codec = testsupport::ClipCodec::Vp9;
    recipe.FrameCount = 25;
    video_ = folder_.File("clip.webm");
    testsupport::WriteClip(video_, recipe);

    struct Case {
        std::vector<std::string> Format;
        const char* Size;
        std::uint64_t LimitMiB;
        int Runs; // where the memory runs out differs from run to run
    };
    const std::vector<std::string> best{"-f", "animated-gif", "--gif-quality", "best"};
    const std::vector<std::string> encoder{"-f", "animated-gif", "--gif-quality", "win256"};
    // Under 900 MiB "Best Quality" keeps a few pictures before it runs short. At 16384 x 8000 the
    // first picture, or the GIF's screen, is too large already, with fewer processors (and
    // threads) too. The still pictures are made beside the decoding of the next one.
    const Case cases[] = {
        {best, "16384x3000", 600, 2},
        {best, "16384x3000", 700, 2},
        {best, "16384x3000", 900, 1},
        {{"-f", "animated-gif", "--gif-quality", "web216"}, "16384x8000", 700, 2},
        {encoder, "16384x8000", 600, 2},
        {encoder, "16384x8000", 700, 2},
        {{"-f", "png"}, "16384x8000", 700, 1},
    };
    for (const Case& c : cases) {
        for (int attempt = 0; attempt < c.Runs; ++attempt) {
            SCOPED_TRACE(c.Format[1] + " " + c.Format.back() + " under " + std::to_string(c.LimitMiB) + " MiB, run " +
                         std::to_string(attempt + 1));
            fs::remove_all(out_);
            fs::create_directory(out_);
            std::vector<std::string> arguments = c.Format;
            arguments.insert(arguments.end(), {"-r", "10", "--size", c.Size});
            const CliResult result = RunLimited(arguments, c.LimitMiB * kMiB);
            EXPECT_EQ(result.ExitCode, 4) << result.Err; // -1: ended by a signal
            EXPECT_NE(result.Err.find("not enough memory for"), std::string::npos) << result.Err;
            EXPECT_EQ(result.Err.find("std::bad_alloc"), std::string::npos) << result.Err;
            EXPECT_EQ(result.Err.find("memory for the run"), std::string::npos) << "says what it was for: " << result.Err;
            EXPECT_EQ(result.Err.find("Internal bug"), std::string::npos) << result.Err;
            // No picture, and no half-written one under another name.
            EXPECT_TRUE(FilesIn(out_ / "OutputPics").empty());
        }
    }
}

} // namespace
} // namespace velmora::clitest
