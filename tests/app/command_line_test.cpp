// SPDX-License-Identifier: GPL-3.0-or-later
// velmora's command line: its options, the video it names (a path as typed in a terminal, or the
// file: URI a desktop passes for "Open with Velmora", with every byte of the name), and the
// program run as a whole process for what it answers without a window.

#include "app/CommandLine.h"
#include "imaging/LocalFileName.h"
#include "support/ChildProcess.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CommandLineTest, OptionsHelpVersionVerboseAndTheEndOfOptions)
{
    struct Case {
        std::vector<std::string> Arguments;
        bool Help, Version, Verbose;
        std::optional<std::string> Video;
        std::string Unknown;
    };
    const Case cases[] = {
        {{}, false, false, false, std::nullopt, ""},
        {{"--help"}, true, false, false, std::nullopt, ""},
        {{"-h", "a.mp4"}, true, false, false, "a.mp4", ""},
        {{"--version"}, false, true, false, std::nullopt, ""},
        {{"--verbose", "a.mp4", "b.mp4"}, false, false, true, "a.mp4", ""},
        // After "--" every argument is a video, whatever it looks like.
        {{"--", "--version"}, false, false, false, "--version", ""},
        {{"--", "-h", "--"}, false, false, false, "-h", ""},
        {{"-", "--verbose"}, false, false, true, "-", ""},
        {{"--nonsense", "-x", "a.mp4"}, false, false, false, "a.mp4", "--nonsense"},
        {{"caf\xE9.mp4"}, false, false, false, "caf\xE9.mp4", ""},
    };
    for (const Case& c : cases) {
        const WindowCommandLine line = ParseWindowCommandLine(c.Arguments);
        std::string label;
        for (const std::string& argument : c.Arguments) {
            label += argument + " ";
        }
        EXPECT_EQ(line.Help, c.Help) << label;
        EXPECT_EQ(line.Version, c.Version) << label;
        EXPECT_EQ(line.Verbose, c.Verbose) << label;
        EXPECT_EQ(line.Video, c.Video) << label;
        EXPECT_EQ(line.UnknownOption, c.Unknown) << label;
    }
}

TEST(CommandLineTest, PathsAndFileUrisBecomeAbsoluteLocalPathsWithEveryByte)
{
    const QString start = QStringLiteral("/home/ann/videos");
    struct Case {
        std::string Given;
        std::string Expected; // the bytes of the path to load
    };
    const Case cases[] = {
        {"", ""},
        {"holiday.mp4", "/home/ann/videos/holiday.mp4"},
        {"../clips/./a.mkv", "/home/ann/clips/a.mkv"},
        {"/srv/film.avi", "/srv/film.avi"},
        {"file:///srv/my%20film%20%231.mp4", "/srv/my film #1.mp4"},
        {"FILE:///srv/x.mov", "/srv/x.mov"},
        // A name that only looks like a URI is a file in the start folder.
        {"file:name.mp4", "/home/ann/videos/file:name.mp4"},
        // Names that are no UTF-8, typed or in an address.
        {"caf\xE9.mp4", "/home/ann/videos/caf\xE9.mp4"},
        {"/srv/\xFF\xFE/a\xE9.mkv", "/srv/\xFF\xFE/a\xE9.mkv"},
        {"file:///srv/caf%E9.mp4", "/srv/caf\xE9.mp4"},
        {"file:///srv/caf%C3%A9.mp4", "/srv/caf\xC3\xA9.mp4"},
    };
    for (const Case& c : cases) {
        const QString video = VideoFromCommandLine(c.Given, start);
        EXPECT_EQ(imaging::LocalFileNameBytes(video), c.Expected) << c.Given;
    }
    // A UTF-8 name reads as the text it is.
    EXPECT_EQ(VideoFromCommandLine("caf\xC3\xA9.mp4", start), QStringLiteral("/home/ann/videos/caf\u00E9.mp4"));
}

// velmora itself, started as a user starts it.
testsupport::ProcessResult RunWindowProgram(const std::vector<std::string>& arguments,
                                            const std::map<std::string, std::string>& environment,
                                            const testsupport::ScratchFolder& scratch)
{
    testsupport::ProcessLaunch launch;
    launch.Program = VELMORA_WINDOW_PATH;
    launch.Arguments = arguments;
    launch.Env = environment;
    // Settings and documents of its own, should a window ever open.
    launch.Env.emplace("HOME", scratch.File("home").string());
    launch.Env.emplace("XDG_CONFIG_HOME", scratch.File("home/.config").string());
    return testsupport::RunProcess(launch, scratch.Path());
}

TEST(WindowProgramTest, HelpVersionAndWrongOptionsAnswerWithoutAWindowOrADisplay)
{
    const testsupport::ScratchFolder scratch;
    const std::map<std::string, std::string> noDisplay{{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

    const testsupport::ProcessResult help = RunWindowProgram({"--help"}, noDisplay, scratch);
    EXPECT_EQ(help.ExitCode, 0) << help.Err;
    EXPECT_EQ(help.Out.rfind("Usage: velmora [OPTIONS] [VIDEO]\n", 0), 0u) << help.Out;
    for (const char* part : {"--verbose", "--version", "--help", "Exit status"}) {
        EXPECT_NE(help.Out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(RunWindowProgram({"-h"}, noDisplay, scratch).Out, help.Out);

    const testsupport::ProcessResult version = RunWindowProgram({"--version"}, noDisplay, scratch);
    EXPECT_EQ(version.ExitCode, 0) << version.Err;
    EXPECT_EQ(version.Out, std::string(VELMORA_VERSION) + "\n");
    EXPECT_TRUE(version.Err.empty()) << version.Err;

    // A Qt option before ours changes nothing.
    const testsupport::ProcessResult afterQt = RunWindowProgram({"-platform", "offscreen", "--version"}, {}, scratch);
    EXPECT_EQ(afterQt.Out, std::string(VELMORA_VERSION) + "\n");

    const testsupport::ProcessResult wrong =
        RunWindowProgram({"-platform", "offscreen", "--nonsense", "clip.mp4"}, {}, scratch);
    EXPECT_EQ(wrong.ExitCode, 1);
    EXPECT_NE(wrong.Err.find("velmora: unknown option \"--nonsense\"\nTry 'velmora --help' for more information.\n"),
              std::string::npos)
        << wrong.Err;
}

TEST(WindowProgramTest, WithoutADisplayItSaysSoInOneLineAndFails)
{
    const testsupport::ScratchFolder scratch;
    const testsupport::ProcessResult result = RunWindowProgram(
        {"clip.mp4"}, {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, scratch);
    EXPECT_EQ(result.ExitCode, 1) << result.Err; // not a signal (abort)
    EXPECT_EQ(result.Err,
              "velmora: cannot open the window: there is no display (DISPLAY and WAYLAND_DISPLAY are not set); "
              "velmora-cli works without one\n");

    const testsupport::ProcessResult unreachable =
        RunWindowProgram({}, {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", ""}}, scratch);
    EXPECT_EQ(unreachable.ExitCode, 1);
    EXPECT_EQ(unreachable.Err, "velmora: cannot open the window: the display \":97\" cannot be reached\n");
}

} // namespace
} // namespace velmora
