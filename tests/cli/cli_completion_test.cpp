// SPDX-License-Identifier: GPL-3.0-or-later
// The shell completions rendered from the option table, loaded into the real bash, zsh and fish
// and asked what they offer at the end of a command line: the choices of an option that has
// them, a completed option name, folders for --output, files for --save and the video, and no
// file names for a value that is a number.

#include "cli/CliCompletions.h"
#include "support/ChildProcess.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace velmora::clitest {
namespace {

// Drives an interactive zsh on a pseudo-terminal (zsh's own zpty module): the completion
// system is started with the folder of _velmora-cli on the fpath, the command line is typed and
// Tab pressed. Every match is printed as it is added, and the shell leaves when completion ends.
// The markers are spelled out only when run, so the terminal's echo of the commands holds none.
constexpr const char* kZshDriver = R"(zmodload zsh/zpty || exit 2
zpty shell zsh -f -i
zpty -w shell "PROMPT='' ; fpath=(${(q)1} \$fpath) ; autoload -Uz compinit ; compinit -u -D"
zpty -w shell "bindkey '^I' complete-word"
zpty -w shell 'compadd() { local -a found; builtin compadd -O found "$@"; builtin compadd "$@"; local m; for m in $found; do print -r -- "${(U):-match}:$m"; done }'
zpty -w shell 'comppostfuncs=( _completion_done ); _completion_done() { print -r -- ${(U):-completion-done}; exit }'
zpty -w shell "$2"$'\t'
local line
while zpty -r shell line; do
  line=${line%$'\r'*}
  [[ $line == *COMPLETION-DONE* ]] && break
  [[ $line == *MATCH:* ]] && print -r -- ${line##*MATCH:}
done
zpty -d shell
)";

// Calls the bash completion function as bash calls it on Tab, with the words of the command
// line in COMP_WORDS, and prints what it offers.
constexpr const char* kBashDriver = R"(source "$1" || exit 2
complete -p velmora-cli > /dev/null || exit 3
shift
COMP_WORDS=("$@")
COMP_CWORD=$(( $# - 1 ))
_velmora_cli
printf '%s\n' "${COMPREPLY[@]}"
)";

// The words bash hands a completion function: split at spaces, and "--name=value" as the three
// words "--name", "=" and "value", since "=" is one of bash's word breaks.
std::vector<std::string> BashWords(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = line.find(' ', start);
        const std::string word = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        if (const std::size_t equals = word.find('='); word.rfind("--", 0) == 0 && equals != std::string::npos) {
            words.push_back(word.substr(0, equals));
            words.push_back("=");
            words.push_back(word.substr(equals + 1));
        } else {
            words.push_back(word);
        }
        if (space == std::string::npos) {
            return words;
        }
        start = space + 1;
    }
}

struct Shell {
    std::string Name;
    // The shell's command that prints the matches for `line`, its completions in `folder`.
    std::function<std::vector<std::string>(const std::filesystem::path& folder, const std::string& line)> Command;
};

// A shell by its name in the test's messages.
void PrintTo(const Shell& shell, std::ostream* out)
{
    *out << shell.Name;
}

// The offered words as a user reads them: one per line, without fish's description after a tab,
// a folder's trailing "/" or the "--name=" fish repeats before a value.
std::set<std::string> Offered(const std::string& output)
{
    std::set<std::string> words;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find('\t'));
        if (const std::size_t equals = line.find('='); line.rfind("--", 0) == 0 && equals != std::string::npos) {
            line = line.substr(equals + 1);
        }
        if (line.size() > 1 && line.back() == '/') {
            line.pop_back();
        }
        if (!line.empty()) {
            words.insert(line);
        }
    }
    return words;
}

class CliCompletionTest : public ::testing::TestWithParam<Shell> {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(scratch_.File("completions"));
        std::ofstream(scratch_.File("completions") / "velmora-cli") << cli::BashCompletion();
        std::ofstream(scratch_.File("completions") / "_velmora-cli") << cli::ZshCompletion();
        std::ofstream(scratch_.File("completions") / "velmora-cli.fish") << cli::FishCompletion();
        std::ofstream(scratch_.File("bash-driver.sh")) << kBashDriver;
        std::ofstream(scratch_.File("zsh-driver.zsh")) << kZshDriver;
        // What the file and folder completions find: one video and one folder.
        std::filesystem::create_directory(scratch_.File("work"));
        std::filesystem::create_directory(scratch_.File("work") / "pictures");
        std::ofstream(scratch_.File("work") / "clip.mp4") << "not a real video";
    }

    std::set<std::string> Complete(const std::string& line)
    {
        testsupport::ProcessLaunch launch;
        // A shell that waits for a terminal that never answers is stopped rather than left hanging.
        launch.Program = "timeout";
        launch.Arguments = {"30"};
        const std::vector<std::string> command = GetParam().Command(scratch_.Path(), line);
        launch.Arguments.insert(launch.Arguments.end(), command.begin(), command.end());
        launch.WorkingFolder = scratch_.File("work");
        // The shells keep their own files (fish its history and variables) in the scratch folder.
        launch.Env = {{"HOME", scratch_.Path().string()},
                      {"XDG_CONFIG_HOME", scratch_.File("config").string()},
                      {"XDG_DATA_HOME", scratch_.File("data").string()}};
        std::filesystem::create_directory(scratch_.File("runs"));
        const testsupport::ProcessResult result = testsupport::RunProcess(launch, scratch_.File("runs"));
        EXPECT_EQ(result.ExitCode, 0) << line << "\n" << result.Err;
        return Offered(result.Out);
    }

    testsupport::ScratchFolder scratch_;
};

TEST_P(CliCompletionTest, OffersWhatEachOptionTakes)
{
    const std::set<std::string> gifQualities{"best", "win256", "web216", "gray", "win20", "gray4", "mono"};
    EXPECT_EQ(Complete("velmora-cli --gif-quality "), gifQualities);
    EXPECT_EQ(Complete("velmora-cli -f png --tif-compression="), (std::set<std::string>{"none", "lzw", "jpeg", "zip"}));
    EXPECT_EQ(Complete("velmora-cli --fo"), std::set<std::string>{"--format"});
    EXPECT_EQ(Complete("velmora-cli --gif-quality w"), (std::set<std::string>{"win256", "web216", "win20"}));

    const std::set<std::string> folders = Complete("velmora-cli -o ");
    EXPECT_EQ(folders.count("pictures"), 1u);
    EXPECT_EQ(folders.count("clip.mp4"), 0u) << "--output takes a folder";
    EXPECT_EQ(Complete("velmora-cli --save ").count("clip.mp4"), 1u);
    EXPECT_EQ(Complete("velmora-cli --rate 2 ").count("clip.mp4"), 1u) << "the video after the options";
    EXPECT_EQ(Complete("velmora-cli --rate ").count("clip.mp4"), 0u) << "a rate is no file";
}

INSTANTIATE_TEST_SUITE_P(
    Shells, CliCompletionTest,
    ::testing::Values(
        Shell{"bash",
              [](const std::filesystem::path& folder, const std::string& line) {
                  std::vector<std::string> command{"bash", "--norc", "--noprofile", (folder / "bash-driver.sh").string(),
                                                   (folder / "completions" / "velmora-cli").string()};
                  const std::vector<std::string> words = BashWords(line);
                  command.insert(command.end(), words.begin(), words.end());
                  return command;
              }},
        Shell{"zsh",
              [](const std::filesystem::path& folder, const std::string& line) {
                  return std::vector<std::string>{"zsh", "-f", (folder / "zsh-driver.zsh").string(),
                                                  (folder / "completions").string(), line};
              }},
        Shell{"fish",
              [](const std::filesystem::path& folder, const std::string& line) {
                  return std::vector<std::string>{"fish", "--no-config", "-c", "source $argv[1]; complete -C $argv[2]",
                                                  (folder / "completions" / "velmora-cli.fish").string(), line};
              }}),
    [](const ::testing::TestParamInfo<Shell>& shell) { return shell.param.Name; });

} // namespace
} // namespace velmora::clitest
