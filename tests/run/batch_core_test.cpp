// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces a run of many videos is planned with: which files are videos, where each video's
// pictures go and which videos would meet there, the shares of a list, and the record a run
// leaves for the next to go on from.

#include "media/MediaKind.h"
#include "run/BatchNaming.h"
#include "run/RunRecord.h"
#include "run/VideoCollection.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;

// Keeps the order of the collection, so the comparisons below check the order of the videos as
// well as which were taken.
std::vector<std::string> PathsOf(const std::vector<CollectedVideo>& videos)
{
    std::vector<std::string> paths;
    for (const CollectedVideo& video : videos) {
        paths.push_back(video.Path);
    }
    return paths;
}

TEST(BatchCollection, FfmpegTellsVideosFromSoundPicturesAndOtherFiles)
{
    testsupport::ScratchFolder folder;
    const fs::path root = folder.File("trip");
    fs::create_directories(root / "day1" / "deep");
    fs::create_directories(root / "OutputPics");
    fs::create_directories(root / ".hidden");
    testsupport::ClipRecipe tiny;
    tiny.Width = 64;
    tiny.Height = 36;
    tiny.FrameCount = 5;
    testsupport::WriteClip(root / "b.mp4", tiny);
    testsupport::WriteClip(root / "unnamed.mp4", tiny);
    // The file is a real clip whose name tells nothing, so only a look into its contents can find
    // it to be a video.
    fs::rename(root / "unnamed.mp4", root / "a video without extension");
    testsupport::WriteClip(root / "day1" / "b.mkv", tiny);
    testsupport::WriteClip(root / "day1" / "deep" / "c.avi", tiny);
    // Neither this clip nor the one in .hidden may turn up below, not even among the files passed
    // over: the walk does not go into either folder.
    testsupport::WriteClip(root / "OutputPics" / "made.mp4", tiny);
    testsupport::WriteClip(root / ".hidden" / "h.mp4", tiny);
    testsupport::WriteAudioOnly(root / "song.wav", 0.2);
    // A video's extension, sound only.
    testsupport::WriteAudioOnly(root / "day1" / "sound.wav", 0.2);
    fs::rename(root / "day1" / "sound.wav", root / "day1" / "sound.mkv");
    // Damage does not stop a file from being taken: this one is expected among the videos, and so
    // is the noise named .mov, while the same kind of noise named .txt is passed over.
    testsupport::WriteTruncatedMp4(root / "cut.mp4");
    testsupport::WriteRandomBytes(root / "notes.txt", 500);
    testsupport::WriteRandomBytes(root / "day1" / "noise.mov", 500);
    std::ofstream(root / "picture.png") << "\x89PNG\r\n\x1a\n";

    const VideoCollection flat = CollectVideos({root.string()}, false, media::ProbeMediaKind);
    EXPECT_EQ(PathsOf(flat.Videos), (std::vector<std::string>{(root / "a video without extension").string(),
                                                            (root / "b.mp4").string(), (root / "cut.mp4").string()}));

    const VideoCollection deep = CollectVideos({root.string(), (root / "b.mp4").string()}, true, media::ProbeMediaKind);
    EXPECT_EQ(PathsOf(deep.Videos),
              (std::vector<std::string>{(root / "a video without extension").string(), (root / "b.mp4").string(),
                                        (root / "cut.mp4").string(), (root / "day1" / "b.mkv").string(),
                                        (root / "day1" / "deep" / "c.avi").string(),
                                        (root / "day1" / "noise.mov").string()}));
    // Index 4 is c.avi. Below holds the folders between the given root and the file, with a slash
    // at the end and without the root itself.
    EXPECT_EQ(deep.Videos[4].Below, "day1/deep/");
    std::map<std::string, std::string> passed;
    for (const PassedOver& over : deep.Passed) {
        passed[fs::path(over.Path).filename().string()] = over.Reason;
    }
    // Counted before the lookups, because operator[] adds an empty entry for a name that is not
    // there. The four are the two sound files, the text and the picture.
    EXPECT_EQ(passed.size(), 4u);
    EXPECT_EQ(passed["song.wav"], "it holds sound only, no video stream");
    EXPECT_EQ(passed["sound.mkv"], "it holds sound only, no video stream");
    EXPECT_NE(passed["notes.txt"], "");
    EXPECT_EQ(passed.count("picture.png"), 1u);

    // A named file is taken unless it holds sound or a picture: its load tells what else is wrong.
    const VideoCollection named = CollectVideos(
        {(root / "song.wav").string(), "missing.mp4", (root / "notes.txt").string()}, false, media::ProbeMediaKind);
    // The two come out the other way round from how they were given, and a file that does not
    // exist is still taken.
    EXPECT_EQ(PathsOf(named.Videos), (std::vector<std::string>{(root / "notes.txt").string(), "missing.mp4"}));
    ASSERT_EQ(named.Passed.size(), 1u);
    EXPECT_EQ(named.Passed[0].Reason, "it holds sound only, no video stream");
    EXPECT_TRUE(named.Videos[0].Named);
}

TEST(BatchCollection, ListsAndShares)
{
    // Covers a CRLF line end, an empty line, a line of blanks, blanks inside and after a name, a
    // leading dash, and a last line without a line end.
    std::istringstream list("a.mp4\r\n\n   \nfolder with blanks/b.mp4  \n-dash.mp4");
    EXPECT_EQ(ReadPathList(list), (std::vector<std::string>{"a.mp4", "folder with blanks/b.mp4", "-dash.mp4"}));

    const std::vector<int> items = {0, 1, 2, 3, 4, 5, 6};
    std::vector<int> together;
    // Shares count from 1. Seven items in three shares give sizes 3, 2 and 2, hence at least 2 in
    // each.
    for (std::size_t k = 1; k <= 3; ++k) {
        const std::vector<int> share = ShareOf(items, k, 3);
        EXPECT_GE(share.size(), 2u);
        together.insert(together.end(), share.begin(), share.end());
    }
    // Sorted, the joined shares equal the list only if no item was lost or given out twice.
    std::sort(together.begin(), together.end());
    EXPECT_EQ(together, items);
    // Items are dealt out in turn, not cut into runs: the second of three shares gets positions 1
    // and 4.
    EXPECT_EQ(ShareOf(items, 2, 3), (std::vector<int>{1, 4}));
    EXPECT_TRUE(ShareOf(items, 9, 10).empty());
}

TEST(BatchNaming, VideosWhoseNamesCouldMeetAreFound)
{
    const auto videos = [](std::vector<std::pair<std::string, std::string>> list) {
        std::vector<CollectedVideo> collected;
        for (auto& [path, below] : list) {
            collected.push_back(CollectedVideo{path, below, below.empty()});
        }
        return collected;
    };
    struct Case {
        std::vector<CollectedVideo> Videos;
        bool Subfolders;
        std::string Template;
        bool OneFile;
        bool Meet;
    };
    // With {base}{n}, clip and clip1 can meet because clip with number 11 and clip1 with number 1
    // both read clip11; clip_x cannot, as no number starts with an underscore. One file for each
    // video carries no number, so the same two names stay apart. {frame} alone tells two videos
    // apart only if each has its own subfolder, and two files named clip in one folder share even
    // that.
    const Case cases[] = {
        {videos({{"a/clip.mp4", ""}, {"b/clip.mkv", ""}}), false, "{base}{n}", false, true},
        {videos({{"a/clip.mp4", ""}, {"b/clip1.mp4", ""}}), false, "{base}{n}", false, true},
        {videos({{"a/clip.mp4", ""}, {"b/clip_x.mp4", ""}}), false, "{base}{n}", false, false},
        {videos({{"a/clip.mp4", ""}, {"b/clip_1.mp4", ""}}), false, "{base}_{n}", false, true},
        {videos({{"a/clip.mp4", ""}, {"b/clip1.mp4", ""}}), false, "{base}{n}", true, false},
        {videos({{"a/clip.mp4", ""}, {"b/other.mp4", ""}}), false, "{frame}", false, true},
        {videos({{"a/clip.mp4", ""}, {"b/other.mp4", ""}}), false, "{base}{n}", false, false},
        {videos({{"t/x/clip.mp4", "x/"}, {"t/y/clip.mp4", "y/"}}), true, "{base}{n}", false, false},
        {videos({{"t/clip.mp4", ""}, {"t/clip.mkv", ""}}), true, "{base}{n}", false, true},
        {videos({{"t/clip.mp4", ""}, {"u/clip1.mp4", ""}}), true, "{frame}", false, false},
    };
    for (const Case& c : cases) {
        const auto clash = FindNameClash(c.Videos, c.Subfolders, c.Template, c.OneFile);
        EXPECT_EQ(clash.has_value(), c.Meet) << c.Videos[0].Path << " " << c.Videos[1].Path << " " << c.Template;
    }
    EXPECT_EQ(PictureSubfolderFor(CollectedVideo{"t/day1/clip.final.mp4", "day1/", false}, true), "day1/clip.final/");
    EXPECT_EQ(PictureSubfolderFor(CollectedVideo{"t/day1/clip.mp4", "day1/", false}, false), "");
}

TEST(BatchRecord, ARecordKeepsItsWholeLinesAndNothingElse)
{
    testsupport::ScratchFolder folder;
    const std::string path = RunRecordPath(folder.Path().string() + "/", "clip");
    EXPECT_EQ(fs::path(path).filename(), "clip.run.txt");
    EXPECT_FALSE(ReadRunRecord(path));
    {
        // The inner block ends the writer before the file is read back. The line break in the
        // settings must be stored as a backslash and an n, or it would split the settings over two
        // lines.
        RunRecordWriter record(path, "rate=1 names={base}\n{n}", RunRecordWriter::Start::Afresh);
        record.PictureWhole("clip0.png");
        record.PictureWhole("clip1.png");
        EXPECT_EQ(record.Failure(), "");
    }
    auto state = ReadRunRecord(path);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Settings, "rate=1 names={base}\\n{n}");
    EXPECT_FALSE(state->Finished);
    EXPECT_EQ(state->Pictures, (std::set<std::string>{"clip0.png", "clip1.png"}));

    // A line cut short by a kill is not read; going on adds after it.
    std::ofstream(path, std::ios::app) << "picture clip2.p";
    EXPECT_EQ(ReadRunRecord(path)->Pictures.size(), 2u);
    {
        // Going on keeps the settings already in the file; the text passed here must not replace
        // them.
        RunRecordWriter record(path, "ignored", RunRecordWriter::Start::Continue);
        record.Finished();
    }
    state = ReadRunRecord(path);
    EXPECT_EQ(state->Settings, "rate=1 names={base}\\n{n}");
    // Still two pictures: if the piece "picture clip2.p" stayed, the next line would be joined to
    // it and the finish would be lost.
    EXPECT_EQ(state->Pictures, (std::set<std::string>{"clip0.png", "clip1.png"}));
    EXPECT_TRUE(state->Finished) << "the cut line is gone before the next is added";

    // Begun afresh, nothing of the earlier run is left.
    {
        RunRecordWriter record(path, "rate=2", RunRecordWriter::Start::Afresh);
        record.Finished();
    }
    state = ReadRunRecord(path);
    EXPECT_EQ(state->Settings, "rate=2");
    EXPECT_TRUE(state->Finished);
    EXPECT_TRUE(state->Pictures.empty());

    std::ofstream(path, std::ios::trunc) << "something else\n";
    EXPECT_FALSE(ReadRunRecord(path));
}

TEST(BatchRecord, TheSettingsTextChangesWithEverySettingThatChangesTheFiles)
{
    testsupport::ScratchFolder folder;
    const fs::path video = folder.File("v.mp4");
    std::ofstream(video) << "some bytes";
    RunSettings base;
    base.VideoPath = video.string();
    const std::string text = RunSettingsText(base, std::nullopt, std::nullopt);
    // A record keeps the settings on one line, and the same settings must give the same text, or
    // no run could be recognised as the one to go on with.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(RunSettingsText(base, std::nullopt, std::nullopt), text);
    const std::vector<std::function<void(RunSettings&)>> changes = {
        [](RunSettings& s) { s.Rate = PictureRate(2); },
        [](RunSettings& s) { s.Picture.FormatIndex = 7; },
        [](RunSettings& s) { s.Picture.JpegQuality = 50; },
        [](RunSettings& s) { s.Picture.AniDelaySeconds = 0.5; },
        [](RunSettings& s) { s.Size.OriginalSize = false; s.Size.Width = 10; s.Size.Height = 10; },
        [](RunSettings& s) { s.Effect = PictureEffect::GrayScale; },
        [](RunSettings& s) { s.Choice.Mode = FrameChoiceMode::KeyFrames; },
        [](RunSettings& s) { s.NameTemplate = "{base}_{n}"; },
        [](RunSettings& s) { s.Index = FrameIndexFormat::Csv; },
        [](RunSettings& s) { s.Picture.Depth = 16; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Each change starts from a fresh copy, so a setting missing from the text cannot hide
        // behind an earlier change.
        RunSettings changed = base;
        changes[i](changed);
        EXPECT_NE(RunSettingsText(changed, std::nullopt, std::nullopt), text) << "change " << i;
    }
    EXPECT_NE(RunSettingsText(base, 1'000'000, std::nullopt), text);
    // The path and the settings stay the same here; only the file grows, from 10 bytes to 14.
    std::ofstream(video, std::ios::app) << "more";
    EXPECT_NE(RunSettingsText(base, std::nullopt, std::nullopt), text) << "the video changed";
}

} // namespace
} // namespace velmora::run
