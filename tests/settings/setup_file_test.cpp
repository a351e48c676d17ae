// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SetupFile.h"
#include "support/FifoWatch.h"
#include "support/TextFiles.h"
#include "support/TestClips.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora::settings {
namespace {

using testsupport::Q;
using testsupport::ReadText;
using testsupport::ScratchFolder;
using testsupport::WriteText;

TEST(SetupFile, MissingFileOrKeysGiveTheDefaults)
{
    ScratchFolder scratch;
    const QString folder = Q(scratch.Path()) + "/";
    const SetupFile ini(folder);
    EXPECT_EQ(ini.Read("OutputFormat"), std::nullopt);
    EXPECT_EQ(ReadFolder(ini, kOutputDir), folder);
    EXPECT_FALSE(QFileInfo::exists(ini.FilePath())); // reading never creates the file

    WriteText(ini.FilePath(), "[Other]\nOutputDir=/elsewhere/\n[Setup]\nSomethingElse=1\n");
    EXPECT_EQ(ini.Read("OutputFormat"), std::nullopt);
    EXPECT_EQ(ReadFolder(ini, kOutputDir), folder);
}

TEST(SetupFile, OutputDirWithoutTrailingSeparatorGetsOne)
{
    ScratchFolder scratch;
    const QString folder = Q(scratch.Path()) + "/";
    const SetupFile ini(folder);
    WriteText(ini.FilePath(), "[Setup]\nOutputDir=/home/pat/Pictures\nOutputFormat=4\n");
    EXPECT_EQ(ReadFolder(ini, kOutputDir), "/home/pat/Pictures/");
    EXPECT_EQ(ini.Read("OutputFormat").value_or("0"), "4");

    WriteText(ini.FilePath(), "[Setup]\nOutputDir=/home/pat/a,b\n");
    EXPECT_EQ(ReadFolder(ini, kOutputDir), "/home/pat/a,b/");

    EXPECT_EQ(WithTrailingSeparator(""), "");
    EXPECT_EQ(WithTrailingSeparator("/out/"), "/out/");
    EXPECT_EQ(WithTrailingSeparator("/home/a/out"), "/home/a/out/");
}

// Each access opens the file: a change made by someone else in between is seen, and writing one
// key keeps everything else in the file.
TEST(SetupFile, EachAccessReadsAndWritesOneKeyOfTheFile)
{
    ScratchFolder scratch;
    const SetupFile ini(Q(scratch.Path()));
    EXPECT_EQ(ini.FilePath(), Q(scratch.Path()) + "/Setup.ini");
    WriteText(ini.FilePath(), "[Setup]\nOutputFormat=2\n[Window]\nLeft=10\n");
    EXPECT_EQ(ini.Read("OutputFormat").value_or("0"), "2");
    WriteText(ini.FilePath(), "[Setup]\nOutputFormat=7\n\n[Window]\nLeft=10\n");
    EXPECT_EQ(ini.Read("OutputFormat").value_or("0"), "7");

    ASSERT_TRUE(ini.Write("OutputDir", "/media/pictures, holiday/"));
    EXPECT_EQ(ini.Read("OutputDir").value_or(""), "/media/pictures, holiday/");
    const QString text = ReadText(ini.FilePath());
    EXPECT_TRUE(text.contains("[Setup]"));
    EXPECT_TRUE(text.contains("OutputFormat=7"));
    EXPECT_TRUE(text.contains("[Window]"));
    EXPECT_TRUE(text.contains("Left=10"));
    EXPECT_TRUE(text.contains("OutputDir="));
}

// A write never rewrites Setup.ini in place: the new file replaces the old one whole, so a reader
// that holds the old file (here a second link to it) keeps it whole, and nothing is left beside it.
TEST(SetupFile, AWriteReplacesTheFileWholeAndLeavesNothingBeside)
{
    ScratchFolder scratch;
    const SetupFile ini(Q(scratch.Path()));
    ASSERT_TRUE(ini.Write("OutputFormat", "7"));
    const std::string before = testsupport::FileBytes(ini.FilePath().toStdString());
    const std::filesystem::path held = scratch.File("held.ini");
    std::filesystem::create_hard_link(ini.FilePath().toStdString(), held);

    ASSERT_TRUE(ini.Write("OutputDir", "/media/pictures/"));
    EXPECT_EQ(testsupport::FileBytes(held), before);
    EXPECT_EQ(ini.Read("OutputFormat").value_or(""), "7");
    EXPECT_EQ(ini.Read("OutputDir").value_or(""), "/media/pictures/");
    std::filesystem::remove(held);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Setup.ini"});
}

TEST(SetupFile, WriteReportsAFolderThatCannotHoldTheFile)
{
    ScratchFolder scratch;
    WriteText(Q(scratch.File("occupied")), "a file where the folder should be");
    const SetupFile ini(Q(scratch.File("occupied")));
    EXPECT_FALSE(ini.Write("OutputFormat", "1"));
    EXPECT_EQ(ini.Read("OutputFormat"), std::nullopt);
}

// What bears the file's name but is no regular file is never opened: a FIFO would keep the reader
// waiting for a writer for ever. Reading gives the defaults, writing fails and leaves it standing.
TEST(SetupFile, AnEntryThatIsNoRegularFileIsNeitherReadNorReplaced)
{
    ScratchFolder scratch;
    const QString folder = Q(scratch.File("settings")) + "/";
    std::filesystem::create_directories(scratch.File("settings"));
    const SetupFile ini(folder);
    const std::filesystem::path file = ini.FilePath().toStdString();
    const std::filesystem::path pipe = scratch.File("pipe");

    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "a link to a FIFO" : "a FIFO");
        const std::filesystem::path fifo = throughLink ? pipe : file;
        if (throughLink) {
            std::filesystem::create_symlink(pipe, file);
        }
        // Each access opens the file anew, so each has a FIFO of its own to find.
        const auto leavesTheFifoAlone = [&](const std::function<void()>& access) {
            testsupport::FifoWatch watch(fifo);
            EXPECT_TRUE(watch.Made());
            access();
            EXPECT_TRUE(std::filesystem::is_fifo(fifo));
            EXPECT_EQ(std::filesystem::is_symlink(file), throughLink);
            return !watch.OpenedForReading();
        };
        EXPECT_TRUE(leavesTheFifoAlone([&] { EXPECT_EQ(ini.Read("OutputFormat"), std::nullopt); }));
        EXPECT_TRUE(leavesTheFifoAlone([&] { EXPECT_EQ(ReadFolder(ini, kOutputDir), folder); }));
        EXPECT_TRUE(leavesTheFifoAlone([&] { EXPECT_EQ(ReadIndex(ini, kOutputFormat).Index, 0); }));
        EXPECT_TRUE(leavesTheFifoAlone([&] { EXPECT_FALSE(ini.Write("OutputFormat", "4")); }));
        EXPECT_TRUE(leavesTheFifoAlone([&] { EXPECT_FALSE(WriteFolder(ini, kOutputDir, "/media/pictures/")); }));
        std::filesystem::remove(file);
    }

    // A folder under the name: the same, and the folder stays.
    std::filesystem::create_directory(file);
    EXPECT_EQ(ini.Read("OutputFormat"), std::nullopt);
    EXPECT_FALSE(ini.Write("OutputFormat", "4"));
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

// The stored format index: the default when absent, a number inside or outside the list, or a
// text that is no number at all (the dialog then reports it).
TEST(SetupFile, StoredIndexIsReadAsTextNumberAndListIndex)
{
    ScratchFolder scratch;
    const SetupFile ini(Q(scratch.Path()));
    struct Case {
        const char* Stored; // nullptr: no key
        std::optional<int> Number;
        std::optional<int> Index;
    };
    const Case cases[] = {
        {nullptr, 0, 0}, {"8", 8, 8}, {" 3 ", 3, 3}, {"13", 13, 13}, {"9", 9, 9}, {"-1", -1, std::nullopt}, {"two", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt}, {"14", 14, std::nullopt},
    };
    // Each file differs in size from the one before: Qt's settings keep what they read of a file
    // whose size and time have not changed, and a second may see several of these files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored ? c.Stored : "(none)");
        WriteText(ini.FilePath(), c.Stored ? QStringLiteral("[Setup]\nOutputFormat=%1\n").arg(QLatin1String(c.Stored)) : QString());
        const StoredIndex stored = ReadIndex(ini, kOutputFormat);
        EXPECT_EQ(stored.Number, c.Number);
        EXPECT_EQ(stored.Index, c.Index);
    }
    ASSERT_TRUE(WriteIndex(ini, kOutputFormat, 2));
    EXPECT_EQ(ReadIndex(ini, kOutputFormat).Index, 2);
}

// The options of the newer formats: the default when absent, when no whole number or outside the
// key's range; what was written comes back.
TEST(SetupFile, StoredFormatOptionsKeepTheirRangeAndTheirDefault)
{
    ScratchFolder scratch;
    const SetupFile ini(Q(scratch.Path()));
    EXPECT_EQ(ReadNumber(ini, kWebpQuality), 90);
    EXPECT_EQ(ReadNumber(ini, kAvifSpeed), 6);
    EXPECT_EQ(ReadNumber(ini, kJxlEffort), 7);
    EXPECT_EQ(ReadNumber(ini, kApngDelay), 10);
    struct Case {
        const char* Stored;
        int Read;
    };
    // Each text of another length than the one before, as above.
    const Case cases[] = {{"55", 55}, {" 1 ", 1}, {"0", 90},    {"100", 100}, {"-5", 90},
                          {"7.5", 90}, {"high", 90}, {"101", 90}, {"", 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        WriteText(ini.FilePath(), QStringLiteral("[Setup]\nWebpQuality=%1\n").arg(QLatin1String(c.Stored)));
        EXPECT_EQ(ReadNumber(ini, kWebpQuality), c.Read);
    }
    ASSERT_TRUE(WriteNumber(ini, kAvifSpeed, 0));
    ASSERT_TRUE(WriteNumber(ini, kAnimatedWebpDelay, 250));
    EXPECT_EQ(ReadNumber(ini, kAvifSpeed), 0);
    EXPECT_EQ(ReadNumber(ini, kAnimatedWebpDelay), 250);
    EXPECT_EQ(ReadNumber(ini, kWebpQuality), 90) << "the other keys are as they were";
}

} // namespace
} // namespace velmora::settings
