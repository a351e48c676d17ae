// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli's choices by content: --scenes, --sharpest and --skip-similar as the command line
// takes them, what it refuses, and what a run writes, tells and lists.
#include "cli_fixture.h"
#include "support/ContentClips.h"

#include <QJsonArray>

#include <sstream>

namespace velmora::clitest {
namespace {

// Works only on a run given --json, whose summary stands alone on standard output. The order of
// the rows is kept, so callers can compare it too; a summary without "frames" gives an empty list.
std::vector<std::int64_t> SummaryFrames(const CliResult& result)
{
    std::vector<std::int64_t> frames;
    for (const QJsonValue& row : JsonOf(result.Out)["frames"].toArray()) {
        frames.push_back(row.toObject()["frame"].toInteger());
    }
    return frames;
}

class CliContentTest : public CliTest {
protected:
    void MakeDuplicatesClip() { duplicates_ = testsupport::WriteDuplicatesClip(UseVideo("dups.mp4"), 160, 90, 5); }
    // Sets video_ and returns the path, so one expression both names the clip to be written and
    // makes it the video of the runs that follow.
    fs::path UseVideo(const std::string& name)
    {
        video_ = folder_.File(name);
        return video_;
    }

    // What the clip's writer reports about it; the expected counts are worked out from this rather
    // than written down as numbers.
    testsupport::DuplicatesClip duplicates_;
};

TEST_F(CliContentTest, ContentChoicesThatCannotBeTakenAreRefused)
{
    MakeClip(2);
    struct Case {
        std::vector<std::string> Arguments;
        std::string Message;
    };
    // Messages use the long option name even when -r was typed, and their order need not be that
    // of the command line: --scenes -r 2 is told as "--rate and --scenes". Values are tried both
    // as the next argument and after "=".
    const std::vector<Case> cases{
        {{"--sharpest", "--frames", "1"}, "--sharpest and --frames do not go together"},
        {{"--sharpest", "--key-frames"}, "--sharpest and --key-frames do not go together"},
        {{"--sharpest", "--scenes"}, "--sharpest and --scenes do not go together"},
        {{"--scenes", "-r", "2"}, "--rate and --scenes do not go together"},
        {{"--scenes", "0"}, "--scenes: \"0\" is not a difference in percent above 0 and up to 100"},
        {{"--scenes=101"}, "--scenes: \"101\""},
        {{"--skip-similar=x"}, "--skip-similar: \"x\""},
        {{"--sharpest=2"}, "--sharpest takes no value"},
    };
    for (const Case& c : cases) {
        const CliResult result = Cli(c.Arguments);
        EXPECT_EQ(result.ExitCode, 1) << c.Arguments.front() << "\n" << result.Err;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << c.Arguments.front() << "\n" << result.Err;
        // The refusal has to come before the output folder is made, not just before the first
        // picture.
        EXPECT_FALSE(fs::exists(Pics())) << c.Arguments.front();
    }
}

TEST_F(CliContentTest, ScenesAreListedWithTheirScoresAndTheThresholdIsOptional)
{
    const testsupport::SceneClip clip = testsupport::WriteSceneClip(UseVideo("shots.mp4"), 160, 90);
    // The threshold may be left out: the video follows the option directly.
    const CliResult result = Cli({"-f", "png", "--index", "csv", "--json", "--scenes"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // Frame 0 opens the first scene, so it is expected besides the cuts and the ends of fades.
    // Those come as two lists, and sorting merges them into the frame order of the summary.
    std::vector<std::int64_t> truth = {0};
    truth.insert(truth.end(), clip.Cuts.begin(), clip.Cuts.end());
    truth.insert(truth.end(), clip.FadeEnds.begin(), clip.FadeEnds.end());
    std::sort(truth.begin(), truth.end());
    const std::vector<std::int64_t> frames = SummaryFrames(result);
    EXPECT_EQ(frames, truth) << result.Out;
    // The index lists the same pictures with the same scores as the summary.
    std::istringstream index(ReadBytes(Pics() / "shots.frames.csv"));
    std::string line;
    // Takes the heading off the stream, so that each later read gives the row of one picture.
    std::getline(index, line);
    EXPECT_EQ(line, "picture,file,frame,time,key,score");
    const QJsonArray rows = JsonOf(result.Out)["frames"].toArray();
    for (const QJsonValue& row : rows) {
        ASSERT_TRUE(std::getline(index, line));
        const double score = row.toObject()["score"].toDouble();
        // The score is the last column, so commas earlier in the line do not matter. The
        // comparison is exact: index and summary must write a score with the same digits, or with
        // enough to give the same number.
        EXPECT_EQ(std::stod(line.substr(line.rfind(',') + 1)), score) << line;
    }
    EXPECT_EQ(JsonOf(result.Out)["left_out_as_similar"].toInt(), 0);

    // A threshold given as the next argument, and one above every change: the first frame alone.
    const CliResult high = Cli({"--overwrite", "replace", "--json", "--scenes", "90"});
    // This run needs --overwrite replace because the pictures of the first one still stand in the
    // folder.
    ASSERT_EQ(high.ExitCode, 0) << high.Err;
    EXPECT_EQ(SummaryFrames(high), std::vector<std::int64_t>{0});
}

TEST_F(CliContentTest, NearDuplicatesLeftOutAreToldAndTheSharpestNeedNoPictureNumber)
{
    MakeDuplicatesClip();
    const CliResult result = Cli({"--every-frame", "5", "--skip-similar", "--json"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::size_t left = duplicates_.Duplicates.size();
    EXPECT_NE(result.Err.find(std::to_string(left) +
                              " pictures were left out as near-duplicates of the picture written before them."),
              std::string::npos)
        << result.Err;
    EXPECT_EQ(JsonOf(result.Out)["left_out_as_similar"].toInt(), static_cast<int>(left));
    // Every fifth frame is a candidate, and each duplicate takes one away: 100 frames with 3
    // duplicates would leave 20 - 3 = 17. A picture left out has neither a row in the summary nor
    // a file.
    EXPECT_EQ(SummaryFrames(result).size(), static_cast<std::size_t>(duplicates_.FrameCount / 5) - left);
    EXPECT_EQ(FilesIn(Pics()).size(), SummaryFrames(result).size());

    // The sharpest frames of a rate's intervals are different frames: {frame} alone names them.
    const CliResult sharpest =
        Cli({"--overwrite", "replace", "-r", "5", "--sharpest", "--name", "{base}_{frame:03}", "--json"});
    ASSERT_EQ(sharpest.ExitCode, 0) << sharpest.Err;
    // One picture per interval, with none taken away, since --skip-similar is not given here. The
    // count relies on five pictures per second meaning intervals of five frames, as in a clip of
    // 25 frames per second.
    EXPECT_EQ(SummaryFrames(sharpest).size(), static_cast<std::size_t>(duplicates_.FrameCount / 5));
}

} // namespace
} // namespace velmora::clitest
