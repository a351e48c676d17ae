// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file so that its name stands only for whole files: every kind of write fault, on a
// real full disk and injected, leaves the name as it was and no temporary file behind; a link at
// the name is replaced, never written through; the cleanup of leftovers spares every live write.

#include "imaging/FileOutput.h"
#include "support/FileFaults.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::imaging {
namespace {

namespace fs = std::filesystem;
using testsupport::FaultyFileCalls;

std::string ReadAll(const fs::path& file) { return testsupport::FileBytes(file); }

// A directory iterator gives no fixed order, so the names are sorted to let a test compare the
// result with a literal list. Dot files are listed too, so a leftover ".velmora-….part" file shows
// up as an extra entry and fails that comparison.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t value)
{
    // The parentheses pick the constructor that takes a count and a value. Braces would ask for a
    // list of two elements instead of `count` bytes.
    return std::vector<std::uint8_t>(count, value);
}

// One way for a write to fail. `Arrange` sets the fault on a new FaultyFileCalls, so nothing set
// for one case carries over into the next.
struct FaultCase {
    const char* Name;
    std::function<void(FaultyFileCalls&)> Arrange;
    const char* Reason; // the system's text that the error must carry
};

TEST(FileOutput, EveryWriteFaultLeavesTheNameAsItWasAndNoTemporaryFile)
{
    // The cases follow a write through its steps: data, sync, close, rename. In the short-write
    // case the disk has room for 1000 of the 50,000 bytes, so the failure comes after some data
    // has been taken.
    const FaultCase cases[] = {
        {"disk full at once", [](FaultyFileCalls& c) { c.DiskBytesLeft = 0; }, std::strerror(ENOSPC)},
        {"disk full after a short write", [](FaultyFileCalls& c) { c.DiskBytesLeft = 1000; }, std::strerror(ENOSPC)},
        {"sync fails", [](FaultyFileCalls& c) { c.SyncError = EIO; }, std::strerror(EIO)},
        {"close fails", [](FaultyFileCalls& c) { c.CloseError = EDQUOT; }, std::strerror(EDQUOT)},
        {"rename fails", [](FaultyFileCalls& c) { c.RenameError = EACCES; }, std::strerror(EACCES)},
    };
    for (const FaultCase& fault : cases) {
        SCOPED_TRACE(fault.Name);
        testsupport::ScratchFolder folder;
        const fs::path fresh = folder.File("fresh.png");
        const fs::path old = folder.File("old.png");
        // The old file is written with an ordinary stream before the faults are put in place, so
        // its content is known to be intact when the failing write begins.
        std::ofstream(old, std::ios::binary) << "old picture";

        FaultyFileCalls calls;
        fault.Arrange(calls);
        // `scoped` is declared after `calls` and so is destroyed before it. Swapping the two would
        // leave the scope referring to a dead object at the end of the pass.
        const ScopedFileCalls scoped(calls);
        for (const fs::path& target : {fresh, old}) {
            try {
                WriteFileAtomically(target, Bytes(50'000, 7));
                // Reached only when the write returns normally. An exception of another type is
                // not caught here and fails the test as well, so the type of the error is part of
                // what is checked.
                ADD_FAILURE() << "no error for " << target;
            } catch (const FileWriteError& error) {
                // The message must name the file the caller asked for, not the temporary one, and
                // the next line looks for the system's reason in the same text.
                EXPECT_NE(std::string(error.what()).find(target.string()), std::string::npos) << error.what();
                EXPECT_NE(std::string(error.what()).find(fault.Reason), std::string::npos) << error.what();
            }
        }
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_EQ(ReadAll(old), "old picture");
        // Comparing the whole listing covers both halves of the promise: "fresh.png" was not
        // created, and neither of the two failed attempts left a temporary file.
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"old.png"});
    }
}

TEST(FileOutput, AWholeFileReplacesTheOldOne)
{
    testsupport::ScratchFolder folder;
    const fs::path target = folder.File("clip0.jpg");
    std::ofstream(target, std::ios::binary) << "old picture";
    WriteFileAtomically(target, Bytes(70'000, 9));
    EXPECT_EQ(ReadAll(target), std::string(70'000, '\x09'));
    // Empty content is a valid file. The 70,000 bytes written before must give way to a file of
    // length zero, not stay because there was nothing to write.
    WriteFileAtomically(target, {});
    EXPECT_EQ(ReadAll(target), "");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"clip0.jpg"});
}

TEST(FileOutput, ALinkAtTheNameIsReplacedAndWhatItPointsToIsNotTouched)
{
    testsupport::ScratchFolder folder;
    fs::create_directory(folder.File("pictures"));
    fs::create_directory(folder.File("elsewhere"));
    const fs::path elsewhere = folder.File("elsewhere") / "created.png";
    const fs::path existing = folder.File("elsewhere") / "existing.png";
    std::ofstream(existing, std::ios::binary) << "someone's file";

    const fs::path dangling = folder.File("pictures") / "clip02.png";
    const fs::path toExisting = folder.File("pictures") / "clip03.png";
    // This link points to a file that does not exist. A write that followed it would create
    // "created.png", which is why that path is checked for absence below.
    fs::create_symlink(elsewhere, dangling);
    fs::create_symlink(existing, toExisting);

    WriteFileAtomically(dangling, Bytes(10, 1));
    WriteFileAtomically(toExisting, Bytes(10, 2));

    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(ReadAll(existing), "someone's file");
    for (const fs::path& written : {dangling, toExisting}) {
        // symlink_status looks at the name itself. A plain is_regular_file(written) would follow a
        // link and could accept one that still stands there.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written))) << written;
        EXPECT_EQ(fs::file_size(written), 10u);
    }
}

// The cleanup of leftovers tells a dead write from a live one by the writer's lock, not by age:
// a picture that waits long between its write and its rename (a GIF open for a whole run) is
// still someone's, and a file without a living writer goes however new its run's start is.
TEST(FileOutput, TheCleanupRemovesOnlyTheFilesNoLiveWriteHolds)
{
    testsupport::ScratchFolder folder;
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // The name has to pass for one of the writer's temporary names, or the cleanup would have no
    // reason to take it. No AtomicFile stands behind it, so nobody holds its lock.
    const fs::path dead = folder.File(".velmora-abcdefghij12.part"); // a killed writer's
    std::ofstream(dead, std::ios::binary) << "whole picture without a name";
    fs::last_write_time(dead, anHourAgo);

    AtomicFile live(folder.File("clip.gif"));
    live.Write(Bytes(1000, 3).data(), 1000);
    fs::path liveTemporary;
    // The live write's temporary name is not known to the test, so it is found by elimination: a
    // temporary name in the folder that is not the dead one.
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path() != dead && IsTemporaryFileName(entry.path().filename().string())) {
            liveTemporary = entry.path();
        }
    }
    ASSERT_FALSE(liveTemporary.empty());
    // Both files now have the same age, one hour, and both are older than the cutoff passed below.
    // Age cannot explain why one goes and the other stays.
    fs::last_write_time(liveTemporary, anHourAgo);

    EXPECT_EQ(RemoveLeftoverTemporaryFiles(folder.Path(), fs::file_time_type::clock::now()), 1);
    EXPECT_FALSE(fs::exists(dead));
    ASSERT_TRUE(fs::exists(liveTemporary));
    // The write goes on after the cleanup and is then committed. The final file must hold the 1000
    // bytes from before and the 500 from after, which shows that the open write was not disturbed.
    live.Write(Bytes(500, 4).data(), 500);
    live.Commit();
    EXPECT_EQ(ReadAll(folder.File("clip.gif")), std::string(1000, '\x03') + std::string(500, '\x04'));
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"clip.gif"});
}

TEST(FileOutput, AFullRealDiskKeepsOnlyWholeFiles)
{
    testsupport::ScratchFolder folder;
    const testsupport::SmallDisk disk(folder.Path(), 12);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no right to mount a tmpfs here; the injected faults above cover a full disk";
    }
    int whole = 0;
    int failed = 0;
    for (int n = 0; n < 10; ++n) {
        try {
            // Ten files of 5000 bytes ask for 50,000 bytes in all. The disk must be small enough
            // that some fail and large enough that at least one fits; the two checks after the
            // loop guard both conditions.
            WriteFileAtomically(disk.Path() / ("clip" + std::to_string(n) + ".jpg"), Bytes(5000, static_cast<std::uint8_t>(n)));
            ++whole;
        } catch (const FileWriteError& error) {
            ++failed;
            EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos) << error.what();
        }
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(failed, 0);
    const std::vector<std::string> names = Entries(disk.Path());
    // As many names as successful writes means that a failed write left neither its target nor a
    // temporary file. The sizes are then checked so that a truncated file cannot count as whole.
    EXPECT_EQ(static_cast<int>(names.size()), whole);
    for (const std::string& name : names) {
        EXPECT_EQ(fs::file_size(disk.Path() / name), 5000u) << name;
    }
}

} // namespace
} // namespace velmora::imaging
