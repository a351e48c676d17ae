// SPDX-License-Identifier: GPL-3.0-or-later
// The run's still-picture writer on real files: pictures are encoded side by side, never more at
// once than asked, and committed one after the other in the order they came, whole or not at
// all; a picture that fails leaves only itself out, the outcomes name the first picture that
// failed first, and draining (as a cancelled run does) leaves nothing under way and no temporary
// file behind.

#include "run/OrderedPictureWriter.h"

#include "imaging/FileOutput.h"
#include "support/FileFaults.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;
using testsupport::FileCallKind;

// A picture's bytes: of its own length and value.
std::vector<std::uint8_t> BytesOf(int number)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(1000 + number), static_cast<std::uint8_t>(number));
}

std::string TextOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class OrderedPictureWriterTest : public ::testing::Test {
protected:
    std::string Name(int number) const { return folder_.File("picture" + std::to_string(number) + ".bin").string(); }

    // An encoding of picture `number` that notes how many encodings run beside it.
    OrderedPictureWriter::Encoding Encoding(int number)
    {
        return [this, number] {
            const int underWay = encodingsUnderWay_.fetch_add(1) + 1;
            int most = mostAtOnce_.load();
            while (underWay > most && !mostAtOnce_.compare_exchange_weak(most, underWay)) {
            }
            std::vector<std::uint8_t> bytes = BytesOf(number);
            encodingsUnderWay_.fetch_sub(1);
            return bytes;
        };
    }

    static OrderedPictureWriter::Encoding Failing(const std::string& reason)
    {
        return [reason]() -> std::vector<std::uint8_t> { throw std::runtime_error(reason); };
    }

    std::set<std::string> FileNames() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.Path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    void ExpectNoTemporaryFile() const
    {
        for (const std::string& name : FileNames()) {
            EXPECT_FALSE(imaging::IsTemporaryFileName(name)) << name;
        }
    }

    static void Append(std::vector<StillPictureOutcome>& all, std::vector<StillPictureOutcome> more)
    {
        all.insert(all.end(), more.begin(), more.end());
    }

    testsupport::ScratchFolder folder_;
    std::atomic<int> encodingsUnderWay_{0};
    std::atomic<int> mostAtOnce_{0};
};

TEST_F(OrderedPictureWriterTest, CommitsEachPictureWholeBeforeTheNextFileIsMade)
{
  for (const std::size_t encodingsAtOnce : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(encodingsAtOnce);
    fs::remove_all(folder_.Path());
    fs::create_directories(folder_.Path());
    mostAtOnce_ = 0;
    testsupport::FaultyFileCalls calls;
    std::vector<FileCallKind> sequence; // the calls are made one at a time, under the calls' lock
    calls.BeforeCall = [&sequence](FileCallKind kind, int) { sequence.push_back(kind); };
    std::vector<StillPictureOutcome> outcomes;
    std::vector<std::string> committed; // one file after the other: never two at once
    {
        const imaging::ScopedFileCalls scoped(calls);
        OrderedPictureWriter writer(encodingsAtOnce);
        writer.Committed = [&committed](const std::string& name) { committed.push_back(name); };
        for (int number = 1; number <= 5; ++number) {
            Append(outcomes, writer.Submit(Name(number), Encoding(number)));
        }
        Append(outcomes, writer.Drain());
        EXPECT_TRUE(writer.Drain().empty());
    }

    ASSERT_EQ(outcomes.size(), 5u);
    for (int number = 1; number <= 5; ++number) {
        const StillPictureOutcome& outcome = outcomes[static_cast<std::size_t>(number - 1)];
        EXPECT_EQ(outcome.FileName, Name(number));
        EXPECT_TRUE(outcome.Written) << outcome.Failure;
        EXPECT_EQ(testsupport::FileBytes(Name(number)), TextOf(BytesOf(number)));
    }
    EXPECT_LE(mostAtOnce_, static_cast<int>(encodingsAtOnce));
    EXPECT_EQ(committed, (std::vector<std::string>{Name(1), Name(2), Name(3), Name(4), Name(5)}));
    ExpectNoTemporaryFile();
    // Each file is made only once the one before has its name.
    int created = 0;
    int renamed = 0;
    for (const FileCallKind kind : sequence) {
        if (kind == FileCallKind::Create) {
            EXPECT_EQ(created, renamed) << "file " << created + 1 << " made before file " << created << " was named";
            ++created;
        } else if (kind == FileCallKind::Rename) {
            ++renamed;
        }
    }
    EXPECT_EQ(created, 5);
    EXPECT_EQ(renamed, 5);
  }
}

// The first picture's encoding ends only once the two after it have been encoded beside it: its
// file still comes first, and theirs wait for it.
TEST_F(OrderedPictureWriterTest, PicturesEncodedSideBySideAreStillWrittenInTheirOrder)
{
    std::mutex lock;
    std::condition_variable changed;
    int laterEncoded = 0;
    bool firstWaitedInVain = false;
    const auto first = [&]() {
        std::unique_lock<std::mutex> guard(lock);
        // Only a guard against a writer that never runs them beside it, not a measure of time.
        firstWaitedInVain = !changed.wait_for(guard, std::chrono::seconds(60), [&] { return laterEncoded == 2; });
        return BytesOf(1);
    };
    const auto later = [&](int number) {
        return [&, number]() {
            {
                const std::lock_guard<std::mutex> guard(lock);
                ++laterEncoded;
            }
            changed.notify_all();
            return BytesOf(number);
        };
    };
    std::vector<std::string> committed;
    std::vector<StillPictureOutcome> outcomes;
    {
        OrderedPictureWriter writer(3);
        writer.Committed = [&committed](const std::string& name) { committed.push_back(name); };
        Append(outcomes, writer.Submit(Name(1), first));
        Append(outcomes, writer.Submit(Name(2), later(2)));
        Append(outcomes, writer.Submit(Name(3), later(3)));
        Append(outcomes, writer.Drain());
    }
    EXPECT_FALSE(firstWaitedInVain) << "the pictures were not encoded side by side";
    EXPECT_EQ(committed, (std::vector<std::string>{Name(1), Name(2), Name(3)}));
    ASSERT_EQ(outcomes.size(), 3u);
    for (int number = 1; number <= 3; ++number) {
        EXPECT_EQ(outcomes[static_cast<std::size_t>(number - 1)].FileName, Name(number));
        EXPECT_EQ(testsupport::FileBytes(Name(number)), TextOf(BytesOf(number)));
    }
}

TEST_F(OrderedPictureWriterTest, AFailedPictureLeavesOnlyItselfOutAndTheFirstToFailComesFirst)
{
    struct Case {
        const char* Name;
        bool SecondCannotBeNamed; // its name is taken by a folder, which a file never replaces
        bool ThirdCannotBeEncoded;
        std::vector<int> Failed;
    };
    const Case cases[] = {
        {"an encoding fails", false, true, {3}},
        {"a commit fails", true, false, {2}},
        // The third picture's failure is known before the commit of the second has ended.
        {"a commit fails, then an encoding", true, true, {2, 3}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        fs::remove_all(folder_.Path());
        fs::create_directories(folder_.Path());
        if (test.SecondCannotBeNamed) {
            fs::create_directories(fs::path(Name(2)) / "inside");
        }
        OrderedPictureWriter writer;
        std::vector<StillPictureOutcome> outcomes;
        for (int number = 1; number <= 5; ++number) {
            const bool failing = number == 3 && test.ThirdCannotBeEncoded;
            Append(outcomes, writer.Submit(Name(number), failing ? Failing("no encoding for 3") : Encoding(number)));
        }
        Append(outcomes, writer.Drain());

        ASSERT_EQ(outcomes.size(), 5u);
        for (int number = 1; number <= 5; ++number) {
            const StillPictureOutcome& outcome = outcomes[static_cast<std::size_t>(number - 1)];
            EXPECT_EQ(outcome.FileName, Name(number)) << "outcomes out of order";
            const bool failed = std::count(test.Failed.begin(), test.Failed.end(), number) > 0;
            EXPECT_EQ(outcome.Written, !failed) << number;
            EXPECT_EQ(outcome.Failure.empty(), !failed) << number;
            if (!failed) {
                EXPECT_EQ(testsupport::FileBytes(Name(number)), TextOf(BytesOf(number))) << number;
            } else if (number == 2) {
                EXPECT_NE(outcome.Failure.find(Name(2)), std::string::npos) << outcome.Failure;
                EXPECT_TRUE(fs::is_directory(Name(2)));
            } else {
                EXPECT_EQ(outcome.Failure, "no encoding for 3");
                EXPECT_FALSE(fs::exists(Name(3)));
            }
        }
        ExpectNoTemporaryFile();
    }
}

TEST_F(OrderedPictureWriterTest, DrainingAfterACancelCountsEveryPictureAndLeavesNothingUnderWay)
{
    OrderedPictureWriter writer;
    std::vector<StillPictureOutcome> outcomes;
    Append(outcomes, writer.Submit(Name(1), Encoding(1)));
    Append(outcomes, writer.Submit(Name(2), Encoding(2)));
    // The run stops here: the picture being encoded and the one being committed are both counted.
    Append(outcomes, writer.Drain());
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].Written && outcomes[1].Written);
    EXPECT_EQ(FileNames(), (std::set<std::string>{"picture1.bin", "picture2.bin"}));

    // The next run starts from nothing: nothing of this one is returned again.
    const std::vector<StillPictureOutcome> next = writer.Submit(Name(3), Encoding(3));
    EXPECT_TRUE(next.empty());
    const std::vector<StillPictureOutcome> last = writer.Drain();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].FileName, Name(3));
    EXPECT_TRUE(last[0].Written);
}

// A run holds a few pictures at a time, not every picture it has submitted: what an encoding
// holds (its decoded picture) is given back once it has been encoded.
TEST_F(OrderedPictureWriterTest, WhatAnEncodingHoldsIsGivenBackOnceThePictureIsEncoded)
{
    OrderedPictureWriter writer(1);
    std::vector<std::shared_ptr<int>> held;
    for (int number = 1; number <= 6; ++number) {
        held.push_back(std::make_shared<int>(number));
        writer.Submit(Name(number), [this, number, picture = held.back()] { return BytesOf(number + *picture - number); });
    }
    // Submitting the sixth waited for the fourth to be committed, and the fifth to be encoded.
    for (int number = 1; number <= 5; ++number) {
        EXPECT_EQ(held[static_cast<std::size_t>(number - 1)].use_count(), 1) << "picture " << number << " is still held";
    }
    writer.Drain();
    EXPECT_EQ(held.back().use_count(), 1);
}

TEST_F(OrderedPictureWriterTest, WhenTheWriterGoesEveryFileThereIsWhole)
{
    {
        OrderedPictureWriter writer(1);
        for (int number = 1; number <= 3; ++number) {
            writer.Submit(Name(number), Encoding(number));
        }
        // Submitting the third waited for the first to be committed; the later ones are committed
        // whole when their files were begun, and left out when not.
    }
    const std::set<std::string> names = FileNames();
    EXPECT_TRUE(names.count("picture1.bin"));
    for (int number = 1; number <= 3; ++number) {
        if (names.count("picture" + std::to_string(number) + ".bin")) {
            EXPECT_EQ(testsupport::FileBytes(Name(number)), TextOf(BytesOf(number))) << number;
        }
    }
    ExpectNoTemporaryFile();
}

} // namespace
} // namespace velmora::run
