// SPDX-License-Identifier: GPL-3.0-or-later
// Many videos through one velmora-cli: a tree of small clips (good ones, damaged ones, a sound
// file, two videos of the same base name) run four at once, stopped and resumed, split into
// shares run side by side, and spread by GNU parallel over local hosts.

#include "cli/BatchProgress.h"
#include "cli/BatchRun.h"
#include "cli_fixture.h"
#include "imaging/FileOutput.h"

#include <QJsonArray>

#include <sys/stat.h>

#include <csignal>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace velmora::clitest {
namespace {

// Relative path below OutputPics -> bytes; the runs' records are left out.
Files TreeUnder(const fs::path& folder)
{
    Files files;
    // A recursive_directory_iterator without an error code throws on a missing folder, so a run
    // that wrote nothing gives an empty map instead.
    if (!fs::exists(folder)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The suffix ".run.txt" is eight characters long, so the length test keeps size() - 8 from
        // wrapping below zero; "same.run.txt" is passed over, "same0.png" is not.
        if (entry.is_regular_file() && name.size() > 8 && name.compare(name.size() - 8, 8, ".run.txt") == 0) {
            continue;
        }
        if (entry.is_regular_file()) {
            // The key keeps the subfolder, as in "a/same/same0.png", so pictures of the same name
            // stay apart and trees below different outputs compare equal with ==.
            files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
        }
    }
    return files;
}

// Tells whether a file was written again even when its bytes came out the same: a new file moved
// into its place normally has another inode, and writing into the old one moves its modification
// time.
struct FileIdentity {
    ino_t Inode = 0;
    // Modification time in nanoseconds: 2 seconds and 5 nanoseconds are held as 2000000005.
    std::int64_t ChangedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Walks by way of TreeUnder, so the records are left out here too. A file that cannot be examined
// is left out of the map rather than given a zero identity.
std::map<std::string, FileIdentity> IdentitiesUnder(const fs::path& folder)
{
    std::map<std::string, FileIdentity> identities;
    for (const auto& [name, bytes] : TreeUnder(folder)) {
        // The word struct is needed here, because the function stat hides the type of the same
        // name.
        struct stat status = {};
        if (::stat((folder / name).c_str(), &status) == 0) {
            identities[name] = {status.st_ino, status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
        }
    }
    return identities;
}

// The picture lines of every record below the folder.
int RecordedPictures(const fs::path& folder)
{
    // Called over and over while a run is still writing below the folder, so the walk takes an
    // error code instead of throwing. An error ends the walk with the count so far, and the
    // caller's next poll counts afresh.
    int pictures = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".run.txt") == 0) {
            std::istringstream lines(ReadBytes(it->path()));
            for (std::string line; std::getline(lines, line);) {
                // rfind with position 0 can match at the start of the line only: "picture
                // same3.png" counts, "finished" does not.
                pictures += line.rfind("picture ", 0) == 0 ? 1 : 0;
            }
        }
    }
    return pictures;
}

// The clips, made once for the whole test program: 27 good ones in nested folders (two of them
// named "same"), a cut mp4, an mp4 of noise and a sound file.
class ClipTree {
public:
    ClipTree()
    {
        // The tests' figures rest on these 25 frames: at -r 5 a clip gives 5 pictures, so the 27
        // good ones give 135, and at -r 25 it gives all 25.
        testsupport::ClipRecipe tiny;
        tiny.Width = 64;
        tiny.Height = 36;
        tiny.FrameCount = 25;
        const std::vector<std::string> folders = {"", "a/", "a/b/", "c/"};
        for (int i = 0; i < 25; ++i) {
            // The folder goes by i % 4 and the ending by i % 3: 4 gives "v4.mp4", 5 gives
            // "a/v5.mp4" and 12 gives "v12.mkv". Other tests name some of these paths outright, so
            // a change to either rule must be carried over to them.
            const std::string path = folders[static_cast<std::size_t>(i) % folders.size()] + "v" + std::to_string(i) +
                                     (i % 3 == 0 ? ".mkv" : ".mp4");
            tiny.FirstIndex = i; // every clip shows frames of its own
            Write(path, tiny);
        }
        // Start indices far from those of the loop and from each other give the two "same" clips
        // pictures of their own, so a mix-up of the two shows in the bytes.
        tiny.FirstIndex = 100;
        Write("a/same.mp4", tiny);
        tiny.FirstIndex = 200;
        Write("c/deep/same.mkv", tiny);
        // These three bypass Write, which keeps them out of Good(); the clips written before them
        // have already made the folders c, a/b and a. The cut and the noise file bring the videos
        // to 29, while the sound file is not counted as one.
        testsupport::WriteTruncatedMp4(root_.File("clips") / "c" / "cut.mp4");
        testsupport::WriteRandomBytes(root_.File("clips") / "a" / "b" / "noise.mp4", 3000);
        testsupport::WriteAudioOnly(root_.File("clips") / "a" / "sound.wav", 0.5);
    }

    fs::path Root() const { return root_.File("clips"); }
    // Paths relative to Root(), in the order of writing: 0 to 24 are the numbered clips, 25 is
    // "a/same.mp4" and 26 is "c/deep/same.mkv".
    const std::vector<std::string>& Good() const { return good_; }

private:
    void Write(const std::string& path, const testsupport::ClipRecipe& recipe)
    {
        const fs::path file = root_.File("clips") / path;
        fs::create_directories(file.parent_path());
        testsupport::WriteClip(file, recipe);
        good_.push_back(path);
    }

    testsupport::ScratchFolder root_;
    std::vector<std::string> good_;
};

// The tests share one clip tree and only read it; what they write goes into folders below folder_.
// A test that changed the tree would upset the counts and bytes that the others expect.
class CliBatchTest : public CliTest {
protected:
    // Runs once before the first test of the suite, as encoding the clips for each test would be
    // repeated work; the tree goes after the last test.
    static void SetUpTestSuite() { tree_ = std::make_unique<ClipTree>(); }
    static void TearDownTestSuite() { tree_.reset(); }

    // The options every run of the tree is made with.
    static std::vector<std::string> Settings() { return {"-f", "png", "-r", "5", "--recursive", "--subfolders"}; }

    // Runs the CLI over the whole tree with the common settings, then the extra options, then the
    // tree's root as the input. The pictures land in OutputPics below the given folder;
    // whileRunning, when given, is handed the child's process id.
    CliResult Batch(const fs::path& output, std::vector<std::string> extra, std::function<void(pid_t)> whileRunning = {})
    {
        fs::create_directories(output);
        CliLaunch launch;
        launch.Arguments = {"-o", output.string()};
        for (const std::vector<std::string>& part : {Settings(), extra}) {
            launch.Arguments.insert(launch.Arguments.end(), part.begin(), part.end());
        }
        launch.Arguments.push_back(tree_->Root().string());
        launch.WhileRunning = std::move(whileRunning);
        // Named after the output folder, so runs into different outputs of one test do not share a
        // scratch folder.
        const fs::path scratch = folder_.File("scratch-" + output.filename().string());
        fs::create_directories(scratch);
        return RunCli(launch, scratch);
    }

    // The pictures of one uninterrupted run of the tree, made once.
    const Files& Uninterrupted()
    {
        // Static, because gtest makes a new fixture object for each test. It holds the bytes
        // themselves, so later tests do not need the folder they came from. Had the run given no
        // pictures, the next call would try again.
        static Files files;
        if (files.empty()) {
            const fs::path output = folder_.File("whole");
            const CliResult result = Batch(output, {"-j", "4"});
            // Even a complete run ends with 2, as the tree holds two damaged videos. An ASSERT
            // cannot stand here: it returns without a value, and this function returns a
            // reference.
            EXPECT_EQ(result.ExitCode, 2) << result.Err;
            files = TreeUnder(output / "OutputPics");
        }
        return files;
    }

    static std::unique_ptr<ClipTree> tree_;
};

std::unique_ptr<ClipTree> CliBatchTest::tree_;

// Keeps the order of the lines, which the callers rely on: the total is taken from back(), so the
// text must hold at least one line.
std::vector<QJsonObject> JsonLines(const std::string& text)
{
    std::vector<QJsonObject> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(JsonOf(line));
    }
    return lines;
}

TEST_F(CliBatchTest, FourAtOnceEveryGoodVideoHasItsSingleRunsPicturesAndTheDamagedAreReported)
{
    const fs::path output = folder_.File("many");
    const CliResult result = Batch(output, {"-j", "4", "--json"});
    // The damaged videos could not be loaded: the worst status of them all.
    EXPECT_EQ(result.ExitCode, 2) << result.Err;
    EXPECT_NE(result.Err.find("sound.wav\" is not a video (it holds sound only, no video stream); passed over"),
              std::string::npos)
        << result.Err;
    // The sound file is in neither figure: 27 good and 2 damaged videos make the 29.
    EXPECT_NE(result.Err.find("2 of 29 videos failed:"), std::string::npos) << result.Err;
    for (const char* damaged : {"c/cut.mp4: Fail to recognize the video format!", "a/b/noise.mp4: Fail to recognize"}) {
        EXPECT_NE(result.Err.find(damaged), std::string::npos) << damaged << "\n" << result.Err;
    }
    EXPECT_NE(result.Err.find("27 of 29 videos done, 135 pictures written"), std::string::npos) << result.Err;

    // One JSON line per video and per file passed over, then the total.
    const std::vector<QJsonObject> lines = JsonLines(result.Out);
    ASSERT_EQ(lines.size(), 1u + 29u + 1u) << result.Out;
    EXPECT_EQ(lines.front()["not_a_video"].toString(), "it holds sound only, no video stream");
    const QJsonObject total = lines.back()["total"].toObject();
    EXPECT_EQ(total["videos"].toInt(), 29);
    EXPECT_EQ(total["succeeded"].toInt(), 27);
    EXPECT_EQ(total["failed"].toInt(), 2);
    EXPECT_EQ(total["pictures_written"].toInt(), 135);
    EXPECT_EQ(total["status"].toInt(), 2);
    int failedLines = 0;
    // Leaves out the first line, the file passed over, and the last, the total. Writing i + 1 <
    // size() rather than i < size() - 1 avoids wrapping below zero on an empty list.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const QJsonObject& video = lines[i];
        EXPECT_TRUE(video.contains("video"));
        if (video["status"].toInt() != 0) {
            ++failedLines;
            EXPECT_FALSE(video["messages"].toArray().isEmpty());
        } else {
            EXPECT_EQ(video["pictures_written"].toInt(), 5);
            EXPECT_EQ(video["frames"].toArray().size(), 5);
        }
    }
    EXPECT_EQ(failedLines, 2);

    // Every good video's pictures are byte for byte those of a run of it alone, in its own folder.
    const Files many = TreeUnder(output / "OutputPics");
    // Four threads share out the good clips by stride: thread 1 takes 1, 5, 9 and so on up to 25.
    // No index falls to two threads, so each "alone" folder has one run writing to it.
    std::vector<std::thread> singles;
    std::mutex lock;
    Files expected;
    for (std::size_t t = 0; t < 4; ++t) {
        singles.emplace_back([&, t] {
            for (std::size_t i = t; i < tree_->Good().size(); i += 4) {
                const std::string& path = tree_->Good()[i];
                const fs::path alone = folder_.File("alone" + std::to_string(i));
                fs::create_directories(alone);
                const CliResult single =
                    RunCli({"-o", alone.string(), "-f", "png", "-r", "5", (tree_->Root() / path).string()}, alone);
                // Taken only once the run has ended, so the four runs overlap; it guards the
                // shared map expected.
                const std::lock_guard<std::mutex> guard(lock);
                EXPECT_EQ(single.ExitCode, 0) << single.Err;
                const fs::path video(path);
                // Rebuilds the place that --subfolders gives a video: "a/same.mp4" becomes
                // "a/same/" and "v4.mp4" becomes "v4/". The lone run had no such option, so its
                // pictures lie directly in OutputPics.
                const std::string subfolder = (video.parent_path() / video.stem()).string() + "/";
                for (const auto& [name, bytes] : FilesIn(alone / "OutputPics")) {
                    expected[subfolder + name] = bytes;
                }
            }
        });
    }
    // All threads must have ended before expected is read below without the lock.
    for (std::thread& single : singles) {
        single.join();
    }
    EXPECT_EQ(expected.size(), 27u * 5u);
    // The names are compared first because a failure there prints readable lists; the bytes go
    // through EXPECT_TRUE, which does not dump whole pictures into the log.
    EXPECT_EQ(Names(many), Names(expected));
    EXPECT_TRUE(many == expected);
    EXPECT_TRUE(many == Uninterrupted());
}

// Without --subfolders "a/same.mp4" and "c/deep/same.mkv" would both write same0.png into one
// folder. The refusal has a status of its own, 1 rather than the 2 of damaged videos, and must
// come before OutputPics is made.
TEST_F(CliBatchTest, VideosWhosePicturesWouldShareNamesAreRefusedBeforeAnyWork)
{
    const fs::path output = folder_.File("flat");
    fs::create_directories(output);
    const CliResult result = RunCli({"-o", output.string(), "--recursive", tree_->Root().string()}, folder_.Path());
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find("same.mp4\" and \""), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("same.mkv\" would write pictures of the same names"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("Give --subfolders"), std::string::npos) << result.Err;
    EXPECT_FALSE(fs::exists(output / "OutputPics"));
}

// Killed half way (SIGKILL: nothing of its own is tidied up) and then resumed: the same files as
// an uninterrupted run, and no picture that stood whole before is written again. Ctrl-C on a run
// of four at once leaves only whole pictures and says so.
TEST_F(CliBatchTest, AKilledOrInterruptedRunResumedGivesTheSameFilesWritingNoPictureTwice)
{
    const Files& whole = Uninterrupted();
    ASSERT_EQ(whole.size(), 135u);
    for (const int signal : {SIGKILL, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path output = folder_.File(signal == SIGKILL ? "killed" : "interrupted");
        const CliResult stopped = Batch(output, {"-j", signal == SIGKILL ? "1" : "4"}, [&](pid_t child) {
            // At 5 pictures a video, 40 of the 135 means that several videos are finished and many
            // are still to come, so the resumed run meets both kinds. Should the wait fail, the
            // lambda returns without sending the signal, and the size check after the run reports
            // it.
            ASSERT_TRUE(WaitFor([&] { return RecordedPictures(output / "OutputPics") >= 40; }));
            ::kill(child, signal);
        });
        if (signal == SIGKILL) {
            // A process ended by SIGKILL has no exit status of its own, which the result shows as
            // -1. SIGINT is handled by the program, which ends with 130, that is 128 plus signal
            // number 2.
            EXPECT_EQ(stopped.ExitCode, -1) << stopped.Err;
        } else {
            EXPECT_EQ(stopped.ExitCode, 130) << stopped.Err;
            EXPECT_NE(stopped.Err.find("interrupted; "), std::string::npos) << stopped.Err;
        }
        const Files before = TreeUnder(output / "OutputPics");
        ASSERT_LT(before.size(), whole.size()) << "the run ended before it was stopped";
        // Checked for SIGINT only: a killed run had no chance to clear away a picture it was still
        // writing.
        if (signal == SIGINT) {
            // Only whole pictures, each the very one of the uninterrupted run.
            for (const auto& [name, bytes] : before) {
                ASSERT_EQ(whole.count(name), 1u) << name;
                EXPECT_TRUE(whole.at(name) == bytes) << name;
            }
        }
        // Must be taken between the stop and the resumed run, as it is what the identities after
        // the resume are held against.
        const auto identities = IdentitiesUnder(output / "OutputPics");
        const CliResult resumed = Batch(output, {"-j", "4", "--resume"});
        EXPECT_EQ(resumed.ExitCode, 2) << resumed.Err;
        EXPECT_NE(resumed.Err.find("finished before with the same settings; left as it is"), std::string::npos)
            << resumed.Err;
        const Files after = TreeUnder(output / "OutputPics");
        EXPECT_EQ(Names(after), Names(whole));
        EXPECT_TRUE(after == whole);
        const auto identitiesAfter = IdentitiesUnder(output / "OutputPics");
        std::size_t kept = 0;
        // No run is active between the two walks that filled before and identities, so every name
        // here is in before as well.
        for (const auto& [name, identity] : identities) {
            // A picture the killed run had under its temporary name only is none of these.
            if (whole.count(name) != 0 && whole.at(name) == before.at(name)) {
                EXPECT_TRUE(identitiesAfter.at(name) == identity) << name << " was written again";
                ++kept;
            }
        }
        // The 40 pictures recorded when the signal went out must all have stood whole. This also
        // keeps the loop above from passing with nothing compared.
        EXPECT_GE(kept, 40u);

        // Resumed once more, nothing is left to do; with another rate every video is run afresh.
        const CliResult again = Batch(output, {"--resume"});
        // Videos left as they are count as done, hence 27 done with 0 pictures written; the equal
        // identities show that no file was touched.
        EXPECT_NE(again.Err.find("27 of 29 videos done, 0 pictures written"), std::string::npos) << again.Err;
        EXPECT_TRUE(IdentitiesUnder(output / "OutputPics") == identitiesAfter);
    }
}

TEST_F(CliBatchTest, ChangedSettingsRunAVideoAfreshWithoutMixingInItsEarlierPictures)
{
    const fs::path output = folder_.File("changed");
    fs::create_directories(output);
    const fs::path video = tree_->Root() / "a" / "same.mp4";
    // Both runs have the same video, output and --resume; the rate alone differs, so it alone can
    // make the second run start afresh.
    const auto run = [&](const std::string& rate) {
        return RunCli({"-o", output.string(), "--resume", "-f", "png", "-r", rate, video.string()}, folder_.Path());
    };
    ASSERT_EQ(run("5").ExitCode, 0);
    EXPECT_EQ(FilesIn(output / "OutputPics" / "").size(), 6u); // 5 pictures and the record
    // At -r 2 the one-second clip gives 2 pictures, so same2.png to same4.png of the first run
    // have to be removed, not just same0.png and same1.png replaced.
    const CliResult changed = run("2");
    EXPECT_EQ(changed.ExitCode, 0) << changed.Err;
    EXPECT_NE(changed.Err.find("2 pictures written (run afresh: the settings changed)"), std::string::npos)
        << changed.Err;
    // Only the new run's pictures: none of the earlier run's is left beside them.
    EXPECT_EQ(Names(FilesIn(output / "OutputPics")),
              (std::vector<std::string>{"same.run.txt", "same0.png", "same1.png"}));
}

TEST_F(CliBatchTest, TwoSharesRunSideBySideEqualOneRun)
{
    // Fetched before the threads start, so the static map is filled by this thread alone.
    const Files& whole = Uninterrupted();
    const fs::path output = folder_.File("shares");
    // Sized beforehand, so each thread writes an element of its own and no lock is needed.
    std::vector<CliResult> results(2);
    std::vector<std::thread> shares;
    for (int k = 0; k < 2; ++k) {
        // Shares are numbered from 1, so k = 0 asks for "1/2". The copy of k matters, since the
        // loop changes it while the thread runs.
        shares.emplace_back([&, k] { results[k] = Batch(output, {"--shard", std::to_string(k + 1) + "/2", "--json"}); });
    }
    for (std::thread& share : shares) {
        share.join();
    }
    int videos = 0;
    for (const CliResult& result : results) {
        const QJsonObject total = JsonLines(result.Out).back()["total"].toObject();
        videos += total["videos"].toInt();
        // 29 videos in two shares come to 14 and 15. With the sum of 29 and the equal tree below,
        // no video is left out or taken twice.
        EXPECT_GE(total["videos"].toInt(), 14) << result.Out;
    }
    EXPECT_EQ(videos, 29);
    EXPECT_TRUE(TreeUnder(output / "OutputPics") == whole);
}

// GNU parallel, as it spreads a collection over machines: each "host" (here the local one, three
// job slots) runs one share of the same list.
TEST_F(CliBatchTest, GnuParallelOverLocalHostsGivesTheSamePictures)
{
    std::error_code error;
    if (!fs::exists("/usr/bin/parallel", error)) {
        GTEST_SKIP() << "GNU parallel is not installed (scripts/setup.sh installs it)";
    }
    const Files& whole = Uninterrupted();
    const fs::path output = folder_.File("parallel");
    fs::create_directories(output);
    // "3/:" stands for three job slots on the local machine. "--halt never" lets the other shares
    // run on when one ends with a status other than 0, as a share with a damaged video does.
    std::vector<std::string> command = {"--will-cite", "--sshlogin", "3/:", "--halt", "never", VELMORA_CLI_PATH,
                                        "-o", output.string()};
    for (const std::string& option : Settings()) {
        command.push_back(option);
    }
    // Parallel puts each value after ":::" in place of "{}", giving the shares 1/3, 2/3 and 3/3.
    // The tree's root has to stand before ":::" to be part of the command instead of a fourth
    // value.
    for (const std::string& tail : {std::string("--shard"), std::string("{}/3"), tree_->Root().string(),
                                    std::string(":::"), std::string("1"), std::string("2"), std::string("3")}) {
        command.push_back(tail);
    }
    CliLaunch launch;
    launch.Program = "/usr/bin/parallel";
    launch.Arguments = command;
    // Parallel's own status is the number of failed jobs, which depends on whether the two damaged
    // videos fall into one share or two, so the check below asks only that it is not 0.
    const CliResult result = testsupport::RunProcess(launch, folder_.Path());
    // Each share's own status: the shares holding a damaged video end with 2.
    EXPECT_NE(result.ExitCode, 0) << result.Err;
    EXPECT_TRUE(TreeUnder(output / "OutputPics") == whole) << result.Err;
}

TEST_F(CliBatchTest, AListOfVideosFromAFileOrStandardInput)
{
    const fs::path list = folder_.File("list.txt");
    // The list holds an empty line and a line ended as on Windows: the "[1/2]" below shows that
    // the empty one is not counted as a video.
    WriteBytes(list, (tree_->Root() / "v4.mp4").string() + "\n\n" + (tree_->Root() / "c" / "cut.mp4").string() + "\r\n");
    const fs::path output = folder_.File("listed");
    fs::create_directories(output);
    const CliResult listed = RunCli({"-o", output.string(), "-r", "5", "--from", list.string()}, folder_.Path());
    EXPECT_EQ(listed.ExitCode, 2) << listed.Err;
    EXPECT_NE(listed.Err.find("[1/2] "), std::string::npos) << listed.Err;
    // Five pictures of v4.mp4 and one record; the cut video adds no file here.
    EXPECT_EQ(FilesIn(output / "OutputPics").size(), 6u); // v1's pictures and its record

    const fs::path piped = folder_.File("piped");
    fs::create_directories(piped);
    // The shell is there for the "<", which feeds the list to "--from -". The video named on the
    // command line comes on top of the list, so two good videos with 5 pictures and a record each
    // make 12 files.
    const CliResult fromInput = testsupport::RunProcess(
        {"/bin/sh", "-c",
         std::string(VELMORA_CLI_PATH) + " -o '" + piped.string() + "' -r 5 --from - '" +
             (tree_->Root() / "a" / "same.mp4").string() + "' < '" + list.string() + "'"});
    EXPECT_EQ(fromInput.ExitCode, 2) << fromInput.Err;
    EXPECT_EQ(FilesIn(piped / "OutputPics").size(), 12u);

    // A list that cannot be read is a fault of the call and ends with 1, unlike videos that fail,
    // which end with 2.
    const CliResult missing = RunCli({"-o", output.string(), "--from", folder_.File("none").string()}, folder_.Path());
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find("--from: cannot read"), std::string::npos) << missing.Err;
}

// A video stopped part way and resumed keeps the pictures it had, and its index lists them all,
// with the same rows as a run that was never stopped.
TEST_F(CliBatchTest, AResumedVideosIndexListsItsKeptPicturesToo)
{
    const fs::path output = folder_.File("indexed");
    fs::create_directories(output);
    // One command serves both runs, so the settings agree and the second run continues the first
    // instead of starting afresh.
    const std::vector<std::string> arguments = {"-o", output.string(), "--resume", "-f", "png", "-r", "5",
                                                "--index", "csv", (tree_->Root() / "a" / "same.mp4").string()};
    ASSERT_EQ(RunCli(arguments, folder_.Path()).ExitCode, 0);
    const fs::path pictures = output / "OutputPics";
    const std::string index = ReadBytes(pictures / "same.frames.csv");
    // As a run stopped after its third picture leaves it.
    fs::remove(pictures / "same3.png");
    fs::remove(pictures / "same4.png");
    // Only the header stays, so the rows of the three kept pictures cannot be left over from the
    // first run: the resumed run has to supply them.
    WriteBytes(pictures / "same.frames.csv", "picture,file,frame,time,key\n");
    const std::string record = ReadBytes(pictures / "same.run.txt");
    std::string cut;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        // Pictures and record must tell the same story: "finished" goes, or the video would count
        // as complete, and so do the lines of the two removed pictures, while "picture same2.png"
        // and the settings stay.
        if (line != "finished" && line != "picture same3.png" && line != "picture same4.png") {
            cut += line + "\n";
        }
    }
    WriteBytes(pictures / "same.run.txt", cut);
    // Taken after the files were altered and before the resume, so a change can come from the
    // resumed run only.
    const auto identities = IdentitiesUnder(pictures);

    const CliResult resumed = RunCli(arguments, folder_.Path());
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
    EXPECT_NE(resumed.Err.find("2 pictures written, 3 kept as they were"), std::string::npos) << resumed.Err;
    EXPECT_EQ(ReadBytes(pictures / "same.frames.csv"), index);
    for (const char* kept : {"same0.png", "same1.png", "same2.png"}) {
        EXPECT_TRUE(IdentitiesUnder(pictures).at(kept) == identities.at(kept)) << kept;
    }
}

TEST_F(CliBatchTest, ATerminalShowsOneTotalLineAndALinePerFinishedVideo)
{
    const fs::path output = folder_.File("terminal");
    fs::create_directories(output);
    CliLaunch launch;
    // At -r 25 each of the four clips gives all its 25 frames, which makes the 100 pictures of the
    // closing line.
    launch.Arguments = {"-o", output.string(), "-f", "png", "-r", "25", "-j", "1", "--subfolders"};
    for (const char* path : {"v4.mp4", "v8.mp4", "v12.mkv", "a/same.mp4"}) {
        launch.Arguments.push_back((tree_->Root() / path).string());
    }
    launch.StderrIsTerminal = true;
    launch.TerminalColumns = 100;
    launch.Env["TERM"] = "xterm";
    const CliResult result = RunCli(launch, folder_.Path());
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    // The carriage return takes the cursor back to the start of the line, so the total is redrawn
    // in place; "0/4" shows that it appears before any video is finished.
    EXPECT_NE(result.Err.find("\rvideos 0/4  pictures "), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find(" elapsed"), std::string::npos) << result.Err;
    for (int done = 1; done <= 4; ++done) {
        EXPECT_NE(result.Err.find("velmora-cli: [" + std::to_string(done) + "/4] "), std::string::npos) << result.Err;
    }
    EXPECT_NE(result.Err.find("4 of 4 videos done, 100 pictures written"), std::string::npos) << result.Err;
}

TEST(CliBatchPlan, TheDefaultJobsAndTheTotalLine)
{
    // Of type std::size_t, so that 24 * kGiB is worked out in that type; the product is too large
    // for a 32-bit int.
    constexpr std::size_t kGiB = std::size_t{1} << 30;
    EXPECT_EQ(cli::DefaultJobs(1, std::nullopt), 1u);
    EXPECT_EQ(cli::DefaultJobs(2, 24 * kGiB), 2u);
    EXPECT_EQ(cli::DefaultJobs(15, 24 * kGiB), 15u);
    EXPECT_EQ(cli::DefaultJobs(64, 24 * kGiB), cli::kMostDefaultJobs);
    EXPECT_EQ(cli::DefaultJobs(15, 2 * kGiB), 2u); // memory bounds it
    // However little memory there is, one job remains.
    EXPECT_EQ(cli::DefaultJobs(15, kGiB / 4), 1u);

    cli::BatchStanding standing;
    standing.Videos = 30;
    standing.VideosDone = 3;
    standing.PicturesDone = 120;
    standing.PicturesKnown = 400;
    // A quarter done after 12 seconds means 48 in all, hence the 36 seconds left in the expected
    // texts.
    standing.ShareDone = 0.25;
    EXPECT_EQ(cli::BatchProgressText(standing, 12, 200), "videos 3/30  pictures 120  00:00:12 elapsed  00:00:36 left");
    // Until every video has begun, the 400 known pictures are not the whole number, so the text
    // shows "120" alone; from here on it shows "120/400".
    standing.AllBegun = true;
    EXPECT_EQ(cli::BatchProgressText(standing, 12, 200),
              "videos 3/30  pictures 120/400  00:00:12 elapsed  00:00:36 left");
    // The counts take 29 columns, and with the elapsed time they would take 47, so at 40 columns
    // both times are dropped. At 5 columns even the counts are cut off.
    EXPECT_EQ(cli::BatchProgressText(standing, 12, 40), "videos 3/30  pictures 120/400");
    EXPECT_EQ(cli::BatchProgressText(standing, 12, 5), "video");
}

} // namespace
} // namespace velmora::clitest
