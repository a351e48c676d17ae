// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

// Runs a program to its end and returns its exit code and what it wrote. RunProcess chooses files,
// /dev/null or a pseudo-terminal for the child's standard streams, builds its environment and
// arguments, and starts it through posix_spawnp, or through SpawnLimited when its address space is
// limited. It then runs the caller's callback, if there is one, and waits for the child, draining
// the terminal meanwhile. Output files are read only after the child has ended. The overload
// taking a plain command line supplies a temporary folder that lasts for just that run.
extern char** environ;

namespace velmora::testsupport {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A pseudo-terminal pair; the child gets the terminal side, the test keeps the other.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        // The terminal side can be opened only after grantpt and unlockpt. O_NOCTTY keeps either
        // side from becoming the test's own controlling terminal.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        terminal_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (terminal_ < 0) {
            throw std::runtime_error("cannot open the terminal side");
        }
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal()
    {
        if (terminal_ >= 0) {
            ::close(terminal_);
        }
        ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int Terminal() const { return terminal_; }
    void SetColumns(unsigned short columns) const
    {
        const winsize size = {24, columns, 0, 0};
        if (::ioctl(terminal_, TIOCSWINSZ, &size) != 0) {
            throw std::runtime_error("cannot set the terminal's size");
        }
    }
    void Type(const std::string& text) const
    {
        if (!text.empty() && ::write(master_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("cannot type on the terminal");
        }
    }
    // Everything the terminal has shown so far (echo included).
    std::string Drain()
    {
        // The master side is non-blocking, so the read fails once nothing is waiting and the loop
        // ends instead of stalling. Text returned here is consumed; callers must append it to what
        // they already have.
        std::string shown;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            shown.append(buffer, static_cast<std::size_t>(got));
        }
        return shown;
    }

private:
    int master_ = -1;
    int terminal_ = -1;
};

// A folder of its own for one child's output files, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        // mkdtemp replaces the X characters in place, so the string needs to be writable and holds
        // the real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "velmora-child-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = pattern;
    }
    ~TemporaryFolder()
    {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// posix_spawn cannot set a limit in the child, so a limited child is forked and sets it itself
// before it runs the program; between the two it calls only what is safe after a fork.
pid_t SpawnLimited(const ProcessLaunch& launch, const fs::path& outFile, const fs::path& errFile, char** argv,
                   char** envp)
{
    const pid_t child = ::fork();
    if (child != 0) {
        return child;
    }
    const rlimit limit{static_cast<rlim_t>(*launch.AddressSpaceLimitBytes),
                       static_cast<rlim_t>(*launch.AddressSpaceLimitBytes)};
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The limit is set last, after the files are open and the folder is changed. A failure here,
    // or in running the program, ends the child with code 127, which the caller sees as an exit
    // code and not as an exception.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0 || (!launch.WorkingFolder.empty() && ::chdir(launch.WorkingFolder.c_str()) != 0) ||
        ::setrlimit(RLIMIT_AS, &limit) != 0) {
        ::_exit(127);
    }
    ::execvpe(argv[0], argv, envp);
    ::_exit(127);
}

} // namespace

ProcessResult RunProcess(const ProcessLaunch& launch, const fs::path& scratch)
{
    static int runNumber = 0;
    ++runNumber;
    // The counter gives each run its own file names, so several runs can share one scratch folder.
    const fs::path outFile = scratch / ("child-out-" + std::to_string(runNumber) + ".txt");
    const fs::path errFile =
        launch.ErrFile.empty() ? scratch / ("child-err-" + std::to_string(runNumber) + ".txt") : launch.ErrFile;

    std::optional<PseudoTerminal> terminal;
    if (launch.StdinIsTerminal || launch.StderrIsTerminal) {
        terminal.emplace();
        // Typed before the child exists; the terminal keeps the input until the child reads it.
        terminal->Type(launch.TerminalInput);
        if (launch.TerminalColumns) {
            terminal->SetColumns(*launch.TerminalColumns);
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (launch.StdinIsTerminal) {
        posix_spawn_file_actions_adddup2(&actions, terminal->Terminal(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (launch.OutFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
        // Without O_CREAT or O_TRUNC the caller's file must already exist, and it is not emptied
        // first.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.OutFile.c_str(), O_WRONLY, 0);
    }
    if (launch.StderrIsTerminal) {
        posix_spawn_file_actions_adddup2(&actions, terminal->Terminal(), STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (!launch.WorkingFolder.empty()) {
        // File actions run in the order they were added, so relative output paths are still
        // resolved against the parent's folder.
        posix_spawn_file_actions_addchdir_np(&actions, launch.WorkingFolder.c_str());
    }

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // Compares only the part before the equals sign: PATH=/bin is left out when Env has PATH,
        // so the child gets one entry with the new value.
        if (launch.Env.count(variable.substr(0, variable.find('='))) == 0) {
            environment.push_back(variable);
        }
    }
    for (const auto& [name, value] : launch.Env) {
        environment.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        // These pointers lead into the strings of environment, which must not be changed or
        // resized until the child is started. The same holds for argv and arguments below.
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    std::vector<std::string> arguments{launch.Program};
    arguments.insert(arguments.end(), launch.Arguments.begin(), launch.Arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    int spawned = 0;
    if (launch.AddressSpaceLimitBytes) {
        if (terminal) {
            throw std::invalid_argument("a child with a limited address space has no terminal");
        }
        child = SpawnLimited(launch, outFile, errFile, argv.data(), envp.data());
        // fork reports failure through errno, while posix_spawnp returns the error number itself;
        // both end up in spawned.
        spawned = child < 0 ? errno : 0;
    } else {
        spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    }
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + launch.Program);
    }
    std::string shown;
    if (launch.WhileRunning) {
        // A terminal on standard error is read while the test watches the child, into ErrFile
        // when it is set, so that the test can watch what the terminal shows.
        std::atomic<bool> watched{false};
        std::thread reader;
        if (terminal && launch.StderrIsTerminal) {
            reader = std::thread([&] {
                std::ofstream copy;
                if (!launch.ErrFile.empty()) {
                    copy.open(launch.ErrFile, std::ios::binary | std::ios::trunc);
                }
                while (!watched) {
                    const std::string text = terminal->Drain();
                    shown += text;
                    if (copy.is_open() && !text.empty()) {
                        copy << text << std::flush;
                    }
                    ::usleep(2000);
                }
            });
        }
        launch.WhileRunning(child);
        watched = true;
        if (reader.joinable()) {
            // The reader appends to shown as well, so it must have finished before the loop below
            // drains the same terminal.
            reader.join();
        }
    }
    ProcessResult result;
    int status = 0;
    for (;;) {
        // A terminal is read while the child runs, so that it never blocks on a full terminal.
        if (terminal) {
            shown += terminal->Drain();
        }
        // With a terminal the call returns 0 while the child runs, which leads to a short sleep
        // and another drain. Without one it blocks until the child ends, and an interrupted wait
        // is simply repeated.
        const pid_t done = ::waitpid(child, &status, terminal ? WNOHANG : 0);
        if (done == child) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            throw std::runtime_error("lost the child " + launch.Program);
        }
        if (done == 0) {
            ::usleep(2000);
        }
    }
    if (terminal) {
        // Picks up what the child wrote between the last drain and its exit.
        shown += terminal->Drain();
    }
    // A child ended by a signal has no exit code and is reported as -1.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = launch.OutFile.empty() ? ReadText(outFile) : std::string();
    // Text from the terminal includes the echo of typed input, if echo is on.
    result.Err = launch.StderrIsTerminal ? shown : ReadText(errFile);
    return result;
}

ProcessResult RunProcess(const std::vector<std::string>& commandLine)
{
    if (commandLine.empty()) {
        throw std::invalid_argument("no program to run");
    }
    ProcessLaunch launch;
    launch.Program = commandLine.front();
    launch.Arguments.assign(commandLine.begin() + 1, commandLine.end());
    // The result holds its own copies of the output, so the folder can be removed on return.
    const TemporaryFolder scratch;
    return RunProcess(launch, scratch.Path());
}

} // namespace velmora::testsupport
