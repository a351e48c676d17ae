// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli as a shell user meets it: short options with their values attached, the video read
// from a pipe, the progress line on narrow and dumb terminals, and messages that say whose they are.

#include "cli/CliOptions.h"
#include "cli_fixture.h"

#include <sstream>

namespace velmora::clitest {
namespace {

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') { // a terminal ends its lines in "\r\n"
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(CliShortOptionsTest, TakeTheirValueAttachedAsGetoptReadsThem)
{
    const cli::CliOptions options = cli::ParseCommandLine({"-r2", "-fpng", "-o/some/folder", "clip.mp4"}, false, "/tmp");
    EXPECT_EQ(options.PicturesPerSecond, 2.0);
    EXPECT_EQ(options.Picture.FormatIndex, static_cast<int>(OutputFormat::Png));
    EXPECT_EQ(options.OutputFolder, "/some/folder");
    EXPECT_EQ(options.VideoPath, "clip.mp4");
    EXPECT_EQ(cli::ParseCommandLine({"-r0.5", "clip.mp4"}, false, "/tmp").PicturesPerSecond, 0.5);

    // An attached value is checked as a separate one is; a flag takes none.
    const struct {
        std::vector<std::string> Arguments;
        std::string Says;
    } refused[] = {
        {{"-r0", "clip.mp4"}, "--rate"},
        {{"-fpngx", "clip.mp4"}, "--format"},
        {{"-hx", "clip.mp4"}, "unknown option \"-hx\""},
    };
    for (const auto& c : refused) {
        try {
            cli::ParseCommandLine(c.Arguments, false, "/tmp");
            ADD_FAILURE() << c.Arguments[0] << " was taken";
        } catch (const cli::UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Says), std::string::npos) << error.what();
        }
    }
}

class CliShellTest : public CliTest {
protected:
    // velmora-cli run by the shell with the clip piped into its standard input.
    CliResult Piped(const fs::path& video, const std::string& arguments, const fs::path& tmp)
    {
        CliLaunch launch;
        launch.Program = "sh";
        launch.Arguments = {"-c", "cat \"$1\" | \"$2\" " + arguments + " -", "sh", video.string(), VELMORA_CLI_PATH};
        launch.Env["TMPDIR"] = tmp.string();
        return testsupport::RunProcess(launch, folder_.Path());
    }
};

TEST_F(CliShellTest, AVideoPipedIntoStandardInputGivesThePicturesOfItsFile)
{
    const fs::path tmp = folder_.File("tmp");
    fs::create_directory(tmp);
    // A transport stream is made to be read as it comes; an mp4 keeps its index at its end, which
    // a reader of a pipe cannot reach without the whole file.
    for (const std::string name : {"clip.ts", "clip.mp4"}) {
        SCOPED_TRACE(name);
        MakeClip(2, name);
        fs::remove_all(Pics());
        const CliResult piped = Piped(video_, "-fpng -r2 --json -o " + out_.string(), tmp);
        ASSERT_EQ(piped.ExitCode, 0) << piped.Err;
        EXPECT_EQ(JsonOf(piped.Out).value("last_file").toString().toStdString(), (Pics() / "stdin3.png").string());
        const Files fromPipe = FilesIn(Pics());
        EXPECT_EQ(Names(fromPipe), (std::vector<std::string>{"stdin0.png", "stdin1.png", "stdin2.png", "stdin3.png"}));
        EXPECT_EQ(FrameIndexInFile(Pics() / "stdin3.png"), 38);

        fs::remove_all(Pics());
        const CliResult fromFile = Cli({"-fpng", "-r2"});
        ASSERT_EQ(fromFile.ExitCode, 0) << fromFile.Err;
        const Files files = FilesIn(Pics());
        ASSERT_EQ(files.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            const std::string number = std::to_string(k) + ".png";
            EXPECT_EQ(fromPipe.at("stdin" + number), files.at("clip" + number)) << number;
        }
        // The copy of standard input goes with the run.
        EXPECT_TRUE(fs::is_empty(tmp));
    }
}

TEST_F(CliShellTest, StandardInputThatHoldsNoVideoOrIsATerminalIsRefused)
{
    const fs::path tmp = folder_.File("tmp");
    fs::create_directory(tmp);
    const fs::path empty = folder_.File("empty");
    WriteBytes(empty, "");
    const CliResult nothing = Piped(empty, "-o " + out_.string(), tmp);
    EXPECT_EQ(nothing.ExitCode, 2) << nothing.Err;
    EXPECT_NE(nothing.Err.find("velmora-cli: Fail to recognize the video format!"), std::string::npos) << nothing.Err;
    EXPECT_NE(nothing.Err.find("velmora-cli: standard input: "), std::string::npos) << nothing.Err;
    EXPECT_TRUE(fs::is_empty(tmp));

    CliLaunch launch;
    launch.Arguments = {"-o", out_.string(), "-"};
    launch.StdinIsTerminal = true;
    const CliResult terminal = RunCli(launch, folder_.Path());
    EXPECT_EQ(terminal.ExitCode, 1) << terminal.Err;
    EXPECT_NE(terminal.Err.find("standard input, which is a terminal"), std::string::npos) << terminal.Err;
}

// What a terminal of `columns` shows of a run of 100 pictures, its type named by `term`.
CliResult RunOnTerminal(const fs::path& out, const fs::path& video, const fs::path& scratch, const std::string& term,
                        unsigned short columns)
{
    CliLaunch launch;
    launch.Arguments = {"-o", out.string(), "-f", "bmp", "-r", "25", "--overwrite", "replace", video.string()};
    launch.StderrIsTerminal = true;
    launch.TerminalColumns = columns;
    launch.Env["TERM"] = term;
    return RunCli(launch, scratch);
}

TEST_F(CliShellTest, TheProgressLineFitsANarrowTerminal)
{
    MakeClip(4);
    for (const unsigned short columns : {40, 24}) {
        SCOPED_TRACE(columns);
        const CliResult shown = RunOnTerminal(out_, video_, folder_.Path(), "xterm", columns);
        ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
        EXPECT_NE(shown.Err.find("100 %"), std::string::npos) << shown.Err;
        // One line drawn again and again: no line break, and no drawing wider than the terminal
        // leaves room for (its last column free).
        EXPECT_EQ(shown.Err.find('\n'), std::string::npos) << shown.Err;
        std::istringstream drawings(shown.Err);
        std::string drawing;
        while (std::getline(drawings, drawing, '\r')) {
            if (const std::size_t wipe = drawing.find("\033[K"); wipe != std::string::npos) {
                drawing.erase(wipe);
            }
            EXPECT_LT(drawing.size(), columns) << drawing;
        }
    }
}

TEST_F(CliShellTest, ADumbTerminalGetsPlainLinesWithoutEscapes)
{
    MakeClip(4);
    const CliResult shown = RunOnTerminal(out_, video_, folder_.Path(), "dumb", 80);
    ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
    EXPECT_EQ(shown.Err.find('\033'), std::string::npos) << shown.Err;
    const std::vector<std::string> lines = LinesOf(shown.Err);
    ASSERT_FALSE(lines.empty());
    // A line now and then, not one for every picture; the last tells the end.
    EXPECT_LT(lines.size(), 10u) << shown.Err;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        EXPECT_EQ(line.rfind("velmora-cli: ", 0), 0u) << line;
    }
    EXPECT_NE(lines.back().find("100 %  100/100 pictures"), std::string::npos) << shown.Err;
}

TEST_F(CliShellTest, EveryMessageLineNamesTheProgram)
{
    MakeClip(2);
    const struct {
        std::vector<std::string> Arguments;
        int Status;
    } cases[] = {
        {{"-o", "{out}", "{folder}/missing.mp4"}, 2},              // the load's error
        {{"-o", "{out}", "--start", "1:2", "{video}"}, 1},          // a time the parser refuses
        {{"-o", "{out}", "--end", "99", "{video}"}, 1},             // a time past the video
        {{"-o", "{folder}/no-such-folder", "{video}"}, 3},          // the output folder
        {{"-o", "{out}", "--rate", "0.01", "{video}"}, 0},          // a window without pictures
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments;
        for (std::string argument : c.Arguments) {
            for (const auto& [name, value] : {std::pair<std::string, std::string>{"{out}", out_.string()},
                                              {"{folder}", folder_.Path().string()},
                                              {"{video}", video_.string()}}) {
                if (const std::size_t at = argument.find(name); at != std::string::npos) {
                    argument.replace(at, name.size(), value);
                }
            }
            arguments.push_back(argument);
        }
        SCOPED_TRACE(arguments[2]);
        const CliResult result = RunCli(arguments, folder_.Path());
        EXPECT_EQ(result.ExitCode, c.Status) << result.Err;
        const std::vector<std::string> lines = LinesOf(result.Err);
        EXPECT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            // The pointer to the help is the one line that reads as a sentence of its own.
            if (line != "Try 'velmora-cli --help' for more information.") {
                EXPECT_EQ(line.rfind("velmora-cli: ", 0), 0u) << result.Err;
            }
        }
    }
}

} // namespace
} // namespace velmora::clitest
