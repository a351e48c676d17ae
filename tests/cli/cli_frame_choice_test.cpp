// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli's choices by frame: what it refuses before any work, and what a run writes, tells
// in its JSON summary and lists in its index file.
#include "cli_fixture.h"

#include <QJsonArray>

namespace velmora::clitest {
namespace {

// Each case runs the whole CLI on one clip and must end with exit code 1, every listed fragment on
// stderr and no picture folder, so a choice that depends on the video's length is also refused
// before output starts.
TEST_F(CliTest, FrameChoicesThatCannotBeTakenAreRefusedNamingTheItem)
{
    MakeClip(4); // frames 0 to 99
    struct Case {
        std::vector<std::string> Arguments;
        // Fragments that must each occur somewhere in stderr; their order and the words between
        // them are not checked.
        std::vector<std::string> Messages;
    };
    // Some refusals depend on the clip: 90-100 runs one past frame 99, 00:00:04.5 lies beyond its
    // 4 seconds, and 50 pictures a second from 25 fps takes a frame twice, so {frame} alone would
    // give two pictures one name.
    const std::vector<Case> cases{
        {{"-r", "2", "--every-frame", "3"}, {"--rate and --every-frame do not go together"}},
        {{"--frames", "1", "--key-frames"}, {"--frames and --key-frames do not go together"}},
        {{"--times", "1", "--frames", "2"}, {"--frames and --times do not go together"}},
        {{"--every-frame", "0"}, {"--every-frame", "\"0\""}},
        {{"--frames", "5,3"}, {"--frames", "\"3\"", "does not come after"}},
        {{"--frames", "0,20-10"}, {"--frames", "\"20-10\""}},
        {{"--frames", "0,90-100"}, {"--frames", "90-100", "past the video's last frame, 99"}},
        {{"--times", "1,0.5"}, {"--times", "\"0.5\"", "does not come after"}},
        {{"--times", "1,x"}, {"--times", "\"x\"", "not a time"}},
        {{"--times", "1,00:00:04.5"}, {"--times", "00:00:04.5", "past the end of the video"}},
        {{"--name", "{base}_{time}"}, {"--name", "{n} or {frame}"}},
        {{"--name", "../{n}"}, {"--name", "folder separator"}},
        {{"-r", "50", "--name", "{base}_{frame}"}, {"--name", "the same frame twice", "{n}"}},
        {{"--name", "{base}{n}", "-f", "animated-gif"}, {"--name does not go with the animated GIF"}},
        {{"--index", "csv", "-f", "apng"}, {"--index does not go with the animated PNG"}},
        {{"--index", "xml"}, {"--index", "\"xml\""}},
    };
    for (const Case& c : cases) {
        const CliResult result = Cli(c.Arguments);
        EXPECT_EQ(result.ExitCode, 1) << c.Arguments.front() << "\n" << result.Err;
        for (const std::string& message : c.Messages) {
            EXPECT_NE(result.Err.find(message), std::string::npos) << c.Arguments.front() << "\n" << result.Err;
        }
        // SetUp makes only out_, so this folder exists only if the CLI made it. The cases share
        // it: one that leaves it behind fails the later ones too.
        EXPECT_FALSE(fs::exists(Pics())) << c.Arguments.front();
    }
}

TEST_F(CliTest, ChosenFramesAreNamedListedInTheSummaryAndInTheIndex)
{
    MakeClip(2);
    const CliResult result =
        Cli({"--frames", "0,30-32,49", "--name", "{base}_{frame:04}_{time}", "--index", "json", "--json", "-f", "png"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // Ranges include both ends, and 49 is the last frame of the 50.
    const std::vector<int> frames = {0, 30, 31, 32, 49};
    const QJsonArray summary = JsonOf(result.Out)["frames"].toArray();
    const QJsonArray index =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadBytes(Pics() / "clip.frames.json"))).array();
    // Must stop here on a mismatch, since the loop reads the summary by position in `frames`.
    ASSERT_EQ(summary.size(), static_cast<qsizetype>(frames.size())) << result.Out;
    EXPECT_EQ(index, summary);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QJsonObject row = summary[static_cast<qsizetype>(i)].toObject();
        char name[64];
        // 25 fps gives 40 ms a frame: frame 32 is at 1280 ms, so its file is
        // clip_0032_00-00-01.280.png.
        const std::int64_t ms = frames[i] * 40;
        std::snprintf(name, sizeof name, "clip_%04d_00-00-%02lld.%03lld.png", frames[i],
                      static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000));
        EXPECT_EQ(row["file"].toString().toStdString(), name);
        // Counts the pictures written, from 0, unlike the frame number: frame 30 is picture 1.
        EXPECT_EQ(row["picture"].toInt(), static_cast<int>(i));
        EXPECT_EQ(row["frame"].toInt(), frames[i]);
        EXPECT_DOUBLE_EQ(row["time"].toDouble(), frames[i] * 0.04);
        // Key frames fall on 0 and 25, so of the chosen frames only 0 is one.
        EXPECT_EQ(row["key"].toBool(), frames[i] % 25 == 0) << name;
        // Reads the frame back from the picture itself, so a right name on a wrong image still
        // fails.
        EXPECT_EQ(FrameIndexInFile(Pics() / name), frames[i]) << name;
    }
    EXPECT_EQ(Names(FilesIn(Pics())).size(), frames.size() + 1); // the pictures and the index
}

} // namespace
} // namespace velmora::clitest
