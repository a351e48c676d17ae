// SPDX-License-Identifier: GPL-3.0-or-later
// Still pictures encoded side by side: a run with several encodings at once writes the very files
// of a run with one, commits them in number order, asks the overwrite question in order before
// the picture is made, and a write fault or a cancel leaves only whole files, the first picture
// that failed named.

#include "run_engine_fixture.h"

#include "imaging/MemoryHeadroom.h"
#include "run/StillPictureWorkers.h"
#include "support/FileFaults.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace velmora::run {
namespace {

using imaging::OutputFormat;
using Files = std::map<std::string, std::string>; // name -> bytes

// The bound of the encodings at once: the processors, then half of the available memory beyond
// the decoder's headroom, with one picture more held than encoded; never none.
TEST(StillPictureEncodingsAtOnceTest, TheProcessorsAndTheMemoryBoundTheEncodings)
{
    constexpr std::size_t kPicture = std::size_t{32} << 20;
    constexpr std::size_t kHeadroom = imaging::kMemoryHeadroomBytes;
    struct Case {
        const char* Name;
        std::size_t Processors;
        std::optional<std::size_t> Available;
        std::size_t Expected;
    };
    const Case cases[] = {
        {"memory unknown: the processors", 12, std::nullopt, 12},
        {"plenty of memory: the processors", 4, std::size_t{64} << 30, 4},
        {"memory for five pictures held", 12, kHeadroom + 2 * 5 * kPicture, 4},
        {"memory for two pictures held", 12, kHeadroom + 2 * 2 * kPicture, 1},
        {"memory for less than the headroom", 12, kHeadroom / 2, 1},
        {"no processor counted", 0, std::nullopt, 1},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(StillPictureEncodingsAtOnce(test.Processors, test.Available, kPicture), test.Expected) << test.Name;
    }
    EXPECT_EQ(StillPictureBytes(1920, 1080, 960, 540), std::size_t{1920} * 1080 * 7 + std::size_t{960} * 540 * 9);
    EXPECT_GE(UsableProcessors(), 1u);
}

class SideBySideStillsTest : public RunEngineTest {
protected:
    void SetUp() override
    {
        RunEngineTest::SetUp();
        // A size that is no multiple of 16, so that the encoders' edge blocks and rows have work.
        spec_.Width = 90;
        spec_.Height = 58;
        Load("clip.mp4", 1);
        engine_.SetStillCommittedHook([this](const std::string& fileName) {
            const std::lock_guard<std::mutex> guard(committedLock_);
            committed_.push_back(fs::path(fileName).filename().string());
        });
    }

    RunReport RunWith(std::size_t encodings, const RunSettings& settings)
    {
        {
            const std::lock_guard<std::mutex> guard(committedLock_);
            committed_.clear();
        }
        engine_.SetStillEncodingsAtOnce(encodings);
        return engine_.RUN_BUTTONClick(settings);
    }

    Files FilesNow() const
    {
        Files files;
        for (const std::string& name : FilesIn(Pics())) {
            files[name] = ReadAll(Pics() / name);
        }
        return files;
    }

    std::vector<std::string> Committed()
    {
        const std::lock_guard<std::mutex> guard(committedLock_);
        return committed_;
    }

    // Every file of `files` is the one of the clean run under its name, and no other is there.
    static void ExpectWholeFilesOf(const Files& clean, const Files& files)
    {
        for (const auto& [name, bytes] : files) {
            ASSERT_TRUE(clean.count(name)) << name << " should not be there";
            EXPECT_TRUE(clean.at(name) == bytes) << name << " is not the whole picture";
        }
    }

    std::mutex committedLock_;
    std::vector<std::string> committed_;
};

TEST_F(SideBySideStillsTest, SeveralEncodingsWriteTheFilesOfOneInNumberOrder)
{
    struct Case {
        const char* Name;
        OutputFormat Format;
        PictureEffect Effect = PictureEffect::None;
        imaging::BmpColors Bmp = imaging::BmpColors::TrueColor24;
        bool OriginalSize = true;
    };
    const Case cases[] = {
        {"png", OutputFormat::Png},
        {"jpeg from the planes", OutputFormat::Jpeg},
        {"jpeg with an effect", OutputFormat::Jpeg, PictureEffect::GrayScale},
        {"dithered black and white bmp", OutputFormat::Bmp, PictureEffect::None, imaging::BmpColors::BlackWhiteDithered},
        {"tiff, resized", OutputFormat::Tiff, PictureEffect::None, imaging::BmpColors::TrueColor24, false},
        {"still gif", OutputFormat::StillGif},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        RunSettings settings = Settings(25, test.Format);
        settings.Effect = test.Effect;
        settings.Picture.Bmp = test.Bmp;
        settings.Size.OriginalSize = test.OriginalSize;
        settings.Size.Width = 61;
        settings.Size.Height = 37;

        fs::remove_all(Pics());
        const RunReport one = RunWith(1, settings);
        const Files alone = FilesNow();
        const imaging::SaveParameters leftByOne = writer_.Parameters();
        ASSERT_EQ(one.Written, 25);
        ASSERT_EQ(alone.size(), 25u);

        fs::remove_all(Pics());
        const RunReport several = RunWith(4, settings);
        EXPECT_EQ(several.Outcome, RunOutcome::Finished);
        EXPECT_EQ(several.Written, 25);
        EXPECT_EQ(several.LastWrittenFile, one.LastWrittenFile);
        const Files sideBySide = FilesNow();
        EXPECT_EQ(sideBySide.size(), alone.size());
        for (const auto& [name, bytes] : alone) {
            EXPECT_TRUE(sideBySide.count(name) && sideBySide.at(name) == bytes) << name << " differs";
        }
        // The files were named one after the other in number order (their names sort so).
        std::vector<std::string> inOrder;
        for (const auto& entry : alone) {
            inOrder.push_back(entry.first);
        }
        EXPECT_EQ(Committed(), inOrder);
        // What the pictures set in the writer carries over as after one picture after the other.
        EXPECT_EQ(writer_.Parameters().BitsPerSample, leftByOne.BitsPerSample);
        EXPECT_EQ(writer_.Parameters().SamplesPerPixel, leftByOne.SamplesPerPixel);
        EXPECT_EQ(writer_.Parameters().ExifMake, leftByOne.ExifMake);
    }
}

TEST_F(SideBySideStillsTest, TheOverwriteQuestionIsAskedInOrderBeforeItsPictureIsMade)
{
    const RunSettings settings = Settings(25, OutputFormat::Png);
    RunWith(4, settings);
    const Files clean = FilesNow();
    ASSERT_EQ(clean.size(), 25u);
    std::vector<std::string> names;
    for (const auto& entry : clean) {
        names.push_back(entry.first);
    }
    // Numbers 3, 6 and 9 are taken by older files; the others are free.
    fs::remove_all(Pics());
    fs::create_directories(Pics());
    for (const int number : {3, 6, 9}) {
        std::ofstream(Pics() / names[static_cast<std::size_t>(number - 1)]) << "older " << number;
    }
    host_.Answers = {OverwriteAnswer::Skip, OverwriteAnswer::Replace, OverwriteAnswer::Cancel};
    std::vector<std::vector<std::string>> committedAtQuestion;
    host_.OnAsk = [&](const OverwriteQuestion&) { committedAtQuestion.push_back(Committed()); };

    const RunReport report = RunWith(4, settings);

    EXPECT_EQ(report.Outcome, RunOutcome::Cancelled);
    ASSERT_EQ(host_.Questions.size(), 3u);
    ASSERT_EQ(committedAtQuestion.size(), 3u);
    const int asked[] = {3, 6, 9};
    for (std::size_t question = 0; question < 3; ++question) {
        const std::string& name = names[static_cast<std::size_t>(asked[question] - 1)];
        EXPECT_NE(host_.Questions[question].find(name), std::string::npos) << host_.Questions[question];
        // No picture of this number or after it was made before the question was answered.
        for (const std::string& done : committedAtQuestion[question]) {
            EXPECT_LT(done, name) << done << " was written before the question about " << name;
        }
    }
    const Files left = FilesNow();
    EXPECT_EQ(left.size(), 9u);
    for (int number = 1; number <= 9; ++number) {
        const std::string& name = names[static_cast<std::size_t>(number - 1)];
        ASSERT_TRUE(left.count(name)) << name;
        if (number == 3 || number == 9) {
            EXPECT_EQ(left.at(name), "older " + std::to_string(number)) << name << " (skipped, or the cancelled one)";
        } else {
            EXPECT_TRUE(left.at(name) == clean.at(name)) << name;
        }
    }
    EXPECT_EQ(report.Written, 7);
}

TEST_F(SideBySideStillsTest, AWriteFaultMidRunNamesThatPictureAndLeavesOnlyWholeFiles)
{
    const RunSettings settings = Settings(25, OutputFormat::Png);
    RunWith(1, settings);
    const Files clean = FilesNow();
    ASSERT_EQ(clean.size(), 25u);
    const std::string fifth = (Pics() / std::next(clean.begin(), 4)->first).string();

    struct Case {
        const char* Name;
        testsupport::FileCallFault Fault;
        int Failed;
    };
    const Case cases[] = {
        {"the fifth file cannot be made", {testsupport::FileCallKind::Create, 5, EROFS, false}, 1},
        {"the disk is full from the fifth file on", {testsupport::FileCallKind::Write, 5, ENOSPC, true}, 21},
        {"the fifth file cannot be named", {testsupport::FileCallKind::Rename, 5, EXDEV, false}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        fs::remove_all(Pics());
        host_.Tips.clear();
        testsupport::FaultyFileCalls calls;
        calls.Fault = test.Fault;
        RunReport report;
        {
            const imaging::ScopedFileCalls scoped(calls);
            report = RunWith(4, settings);
        }
        const Files left = FilesNow();
        ExpectWholeFilesOf(clean, left);
        EXPECT_EQ(report.Outcome, RunOutcome::Finished);
        EXPECT_EQ(report.Failed, test.Failed);
        EXPECT_EQ(report.Written, 25 - test.Failed);
        EXPECT_EQ(static_cast<int>(left.size()), report.Written);
        EXPECT_NE(report.FirstPictureFailure.find(fifth), std::string::npos) << report.FirstPictureFailure;
        EXPECT_NE(report.FirstPictureFailure.find(std::strerror(test.Fault.Error)), std::string::npos)
            << report.FirstPictureFailure;
        ASSERT_EQ(host_.Tips.size(), 1u);
    }
}

TEST_F(SideBySideStillsTest, CancelMidRunLeavesOnlyWholeFilesInNumberOrder)
{
    const RunSettings settings = Settings(25, OutputFormat::Png);
    RunWith(1, settings);
    const Files clean = FilesNow();
    ASSERT_EQ(clean.size(), 25u);

    fs::remove_all(Pics());
    host_.Progress.clear();
    host_.OnProcessEvents = [this] {
        if (host_.Progress.size() > 10) {
            engine_.cancel_runClick();
        }
    };
    const RunReport report = RunWith(4, settings);
    host_.OnProcessEvents = nullptr;

    EXPECT_EQ(report.Outcome, RunOutcome::Cancelled);
    const Files left = FilesNow();
    ExpectWholeFilesOf(clean, left);
    ASSERT_GT(left.size(), 0u);
    EXPECT_LT(left.size(), 25u);
    EXPECT_EQ(static_cast<int>(left.size()), report.Written);
    // The pictures written are the first ones, without a gap.
    EXPECT_EQ(left.rbegin()->first, std::next(clean.begin(), static_cast<long>(left.size()) - 1)->first);
    EXPECT_EQ(Committed().size(), left.size());
}

} // namespace
} // namespace velmora::run
