// SPDX-License-Identifier: GPL-3.0-or-later
// The help text and the manual page come from one description of the options: it must name
// exactly the options the parser takes, each with or without a value as the parser reads it,
// and the manual page must be one that man formats without a complaint.

#include "cli/CliHelp.h"
#include "cli/CliOptions.h"
#include "support/ChildProcess.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace velmora::clitest {
namespace {

std::set<std::string> DescribedOptions()
{
    std::set<std::string> names;
    for (const cli::HelpSection& section : cli::CommandLineHelp().Sections) {
        for (const cli::OptionHelp& option : section.Options) {
            names.insert(option.Long);
        }
    }
    return names;
}

// The text with every run of spaces and line breaks made one space, as a reader takes it.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n';
        if (!space || (!line.empty() && line.back() != ' ')) {
            line += space ? ' ' : c;
        }
    }
    return line;
}

// The parser's complaint about the option given with (or without) a value; empty when it took it.
std::string ParserComplaint(const std::vector<std::string>& arguments)
{
    try {
        cli::ParseCommandLine(arguments, false, "/tmp");
    } catch (const cli::UsageError& error) {
        return error.what();
    }
    return {};
}

TEST(CliHelpTest, DescribesEveryOptionTheParserTakesAndNoOther)
{
    const std::vector<std::string> parsed = cli::OptionNames();
    EXPECT_EQ(DescribedOptions(), std::set<std::string>(parsed.begin(), parsed.end()));

    for (const cli::HelpSection& section : cli::CommandLineHelp().Sections) {
        for (const cli::OptionHelp& option : section.Options) {
            SCOPED_TRACE(option.Long);
            if (option.Value.empty()) {
                EXPECT_NE(ParserComplaint({option.Long + "=1", "clip.mp4"}).find("takes no value"), std::string::npos);
            } else if (option.Value.front() == '[') {
                // A value that may be left out: taken with "=", and not missed without it.
                EXPECT_EQ(ParserComplaint({option.Long + "=1", "clip.mp4"}), "");
                EXPECT_EQ(ParserComplaint({option.Long, "clip.mp4"}), "");
            } else {
                EXPECT_NE(ParserComplaint({option.Long}).find("needs a value"), std::string::npos);
            }
            if (!option.Short.empty()) {
                // The short name stands for the same option: it too wants (or refuses) a value.
                const std::string complaint = ParserComplaint({option.Short});
                EXPECT_EQ(complaint.find("unknown option"), std::string::npos) << complaint;
            }
        }
    }
}

TEST(CliHelpTest, HelpTextKeepsToItsWidthAndShowsEveryDefault)
{
    const std::string help = cli::HelpText();
    std::size_t start = 0;
    std::string commands; // the examples' command lines, their continued lines joined
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        const std::string line = help.substr(start, end - start);
        // Every line fits a terminal of 80 columns, the examples' command lines too.
        EXPECT_LE(line.size(), 80u) << line;
        if (!commands.empty() && commands.back() == '\\') {
            commands.pop_back();
            commands += line;
        } else if (line.rfind("  velmora-cli ", 0) == 0) {
            commands += "\n" + line;
        }
        start = end + 1;
    }
    // A broken command line is still the one command, as the shell reads it.
    EXPECT_NE(OneLine(commands).find("velmora-cli --capture 00:01:30 --save shot.png --size 640x360 --effect GrayScale "
                                     "holiday.mp4"),
              std::string::npos)
        << commands;
    const std::string read = OneLine(help);
    for (const cli::HelpSection& section : cli::CommandLineHelp().Sections) {
        for (const cli::OptionHelp& option : section.Options) {
            if (!option.Default.empty()) {
                EXPECT_NE(read.find("(default: " + option.Default + ")"), std::string::npos) << option.Long;
            }
        }
    }
}

TEST(CliHelpTest, ManualPageFormatsCleanlyAndListsEveryOption)
{
    testsupport::ScratchFolder scratch;
    const std::filesystem::path page = scratch.File("velmora-cli.1");
    std::ofstream(page) << cli::ManualPage("9.9");

    // groff's own warnings (-ww) on the page as man would format it, as plain text (no bold or
    // underlining).
    const testsupport::ProcessResult formatted =
        testsupport::RunProcess({"groff", "-man", "-Tutf8", "-ww", "-P-cbou", "-rLL=100n", page.string()});
    ASSERT_EQ(formatted.ExitCode, 0) << formatted.Err;
    EXPECT_EQ(formatted.Err, "");
    const std::string text = OneLine(formatted.Out);
    EXPECT_NE(text.find("velmora-cli - take still pictures from a video"), std::string::npos) << text;
    EXPECT_NE(text.find("Velmora 9.9"), std::string::npos);
    for (const std::string& option : DescribedOptions()) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
    EXPECT_NE(text.find("EXIT STATUS"), std::string::npos);
    EXPECT_NE(text.find("velmora-cli -f png -r 0.5"), std::string::npos) << "examples keep their hyphens";
}

} // namespace
} // namespace velmora::clitest
