// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a program as a child process with an argument list (never a shell), with its standard
// output and error captured, and optionally a pseudo-terminal on standard input or standard error.
// The one way tests and benchmarks start the programs they need (velmora-cli, ffmpeg, Python).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testsupport {

struct ProcessResult {
    int ExitCode = -1;  // the exit status; -1 when the child ended by a signal
    std::string Out;    // standard output
    std::string Err;    // standard error (or what the terminal showed when it was one)
};

struct ProcessLaunch {
    std::vector<std::string> Arguments;          // after the program name
    std::string Program;                         // a path, or a name looked up on the PATH
    std::map<std::string, std::string> Env;      // set in addition to this process's environment
    std::filesystem::path WorkingFolder;         // empty: this process's current folder
    std::string TerminalInput;                   // typed on a terminal on standard input when set
    bool StdinIsTerminal = false;
    bool StderrIsTerminal = false;
    // The terminal's window size in columns, when set (else the pseudo-terminal's own, often 0).
    std::optional<unsigned short> TerminalColumns;
    // Standard error goes to this file when set, so that a test can watch it while the child runs;
    // with StderrIsTerminal, what the terminal shows is copied there while WhileRunning runs.
    std::filesystem::path ErrFile;
    // Standard output goes to this file when set (a device such as /dev/full, to see its writes
    // fail); Out is then empty.
    std::filesystem::path OutFile;
    // Called with the child's id once it runs (for instance to interrupt it); the child is
    // waited for when it returns.
    std::function<void(pid_t)> WhileRunning;
    // The child's address space is limited to this many bytes (RLIMIT_AS, as "ulimit -v" sets
    // it) when set; not with a terminal.
    std::optional<std::uint64_t> AddressSpaceLimitBytes;
};

// Runs the launch and waits for the child; its output passes through files in `scratch`. Throws
// std::runtime_error when the program cannot be started.
ProcessResult RunProcess(const ProcessLaunch& launch, const std::filesystem::path& scratch);

// Shorthand: the program and its arguments, standard input empty, a scratch folder of its own.
ProcessResult RunProcess(const std::vector<std::string>& commandLine);

} // namespace velmora::testsupport
