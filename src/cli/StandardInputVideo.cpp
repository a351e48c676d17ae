// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StandardInputVideo.h"

#include "cli/Interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace velmora::cli {
namespace {

// How often a wait for more input looks at the interrupt flag (the signal handler restarts no
// call, but a signal sent to another thread leaves the read waiting).
constexpr int kInterruptPollMs = 100;
constexpr std::size_t kChunkBytes = 1 << 20;

// Closes the file descriptor it was given.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    // Closes it now, so that a failure of the last write is seen.
    bool Close()
    {
        const int fd = fd_;
        // Forgetting the number before the close keeps the destructor from closing it a second
        // time, even when this close reports a failure.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// A write may take only part of the bytes, so the loop moves past what was taken and asks again
// for the rest; a call broken off by a signal is repeated.
bool WriteAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace

StandardInputVideo::~StandardInputVideo()
{
    // The folder is empty until Copy has made one, so there may be nothing to remove. The error
    // code keeps a failed removal from throwing out of the destructor.
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

StandardInputVideo::Outcome StandardInputVideo::Fail(const std::string& why)
{
    failure_ = why;
    return Outcome::Failed;
}

StandardInputVideo::Outcome StandardInputVideo::Copy()
{
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string pattern = (base / "velmora-cli-stdin-XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's, so the pattern must be a writable string
    // and holds the real folder afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return Fail("cannot make a temporary folder in " + base.string() + " for standard input: " +
                    std::strerror(errno));
    }
    // Set before the file is opened, so that the destructor removes the folder on every later way
    // out, a failed or interrupted copy included.
    folder_ = pattern;
    file_ = folder_ / "stdin";
    // O_EXCL refuses a file that exists already, and mode 0600 lets only the owner read the copy.
    FileDescriptor copy(::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (copy.Get() < 0) {
        return Fail("cannot make " + file_.string() + ": " + std::strerror(errno));
    }
    std::vector<char> chunk(kChunkBytes);
    for (;;) {
        if (InterruptRequested()) {
            return Outcome::Interrupted;
        }
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        // The wait ends after 100 ms even without input, so the loop comes back to the interrupt
        // flag while the other end of a pipe is silent.
        const int ready = ::poll(&input, 1, kInterruptPollMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            continue;
        }
        // A failed poll is turned into a failed read, so both share the errno handling below. Zero
        // bytes is the end of the input, and an empty input still gives Copied with an empty file.
        const ssize_t got = ready < 0 ? -1 : ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return Fail(std::string("cannot read standard input: ") + std::strerror(errno));
        }
        if (!WriteAll(copy.Get(), chunk.data(), static_cast<std::size_t>(got))) {
            return Fail("cannot copy standard input to " + file_.string() + ": " + std::strerror(errno));
        }
    }
    if (!copy.Close()) {
        return Fail("cannot copy standard input to " + file_.string() + ": " + std::strerror(errno));
    }
    return Outcome::Copied;
}

} // namespace velmora::cli
