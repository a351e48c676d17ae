// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/FileOutput.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>

namespace velmora::imaging {
namespace {

FileCalls systemCalls;
FileCalls* currentCalls = &systemCalls;

std::string Reason(int error) { return std::strerror(error); }

// Closes a descriptor that is no longer needed, where a failure changes nothing.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd)
    {
        Descriptor old(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

constexpr char kTemporaryPrefix[] = ".velmora-";
constexpr char kTemporarySuffix[] = ".part";
constexpr std::size_t kTemporaryLetters = 12;
constexpr char kTemporaryAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// ".velmora-" and twelve random letters: hidden, short enough beside any final name, and unlikely
// to meet another writer's name (a clash is tried again with new letters).
std::string TemporaryName(std::mt19937_64& random)
{
    std::string name = kTemporaryPrefix;
    for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
        name += kTemporaryAlphabet[random() % (sizeof(kTemporaryAlphabet) - 1)];
    }
    return name + kTemporarySuffix;
}

} // namespace

int FileCalls::CreateNew(int folder, const char* name)
{
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

ssize_t FileCalls::Write(int file, const void* bytes, std::size_t count) { return ::write(file, bytes, count); }

int FileCalls::SyncData(int file) { return ::fdatasync(file); }

int FileCalls::Close(int file) { return ::close(file); }

int FileCalls::Rename(int folder, const char* from, const char* to) { return ::renameat(folder, from, folder, to); }

int FileCalls::Remove(int folder, const char* name) { return ::unlinkat(folder, name, 0); }

ScopedFileCalls::ScopedFileCalls(FileCalls& calls) : previous_(currentCalls) { currentCalls = &calls; }

ScopedFileCalls::~ScopedFileCalls() { currentCalls = previous_; }

// A new hidden file in the output folder that takes the bytes and then the final name. Until it has
// that name, destroying it removes it.
class AtomicFile::Temporary {
public:
    explicit Temporary(const std::filesystem::path& path)
        : calls_(*currentCalls), shown_(path.string()), finalName_(path.filename().string()),
          // The folder is opened once, so the temporary file and the final name are in the same
          // folder even if the path changes meanwhile.
          folder_(OpenFolder(path))
    {
        thread_local std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            name_ = TemporaryName(random);
            fd_ = calls_.CreateNew(folder_.Get(), name_.c_str());
            if (fd_ < 0 && errno != EEXIST) {
                break;
            }
            if (fd_ >= 0 && !HoldOwnerLock()) {
                // Another run's cleanup took the new file for a leftover in the moment before it
                // was locked, and removes it (or has): this write goes on under a new name.
                calls_.Close(std::exchange(fd_, -1));
                errno = EEXIST;
            }
        }
        if (fd_ < 0) {
            throw FileWriteError("cannot create " + shown_ + ": " + Reason(errno));
        }
    }

    // The owner's lock goes last (with its member), once the file has its final name or is gone.
    ~Temporary()
    {
        if (fd_ >= 0) {
            calls_.Close(fd_);
        }
        if (!committed_) {
            calls_.Remove(folder_.Get(), name_.c_str());
        }
    }

    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    void Write(const std::uint8_t* next, std::size_t left)
    {
        RequireOpen();
        while (left > 0) {
            const ssize_t written = calls_.Write(fd_, next, left);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                // A write that takes nothing and names no error: the disk is full.
                Fail(written < 0 ? errno : ENOSPC);
            }
            next += written;
            left -= static_cast<std::size_t>(written);
        }
    }

    // The bytes are on the disk before the name appears: a failed sync is a failed write.
    void Commit()
    {
        RequireOpen();
        if (calls_.SyncData(fd_) != 0) {
            Fail(errno);
        }
        const int fd = std::exchange(fd_, -1);
        if (calls_.Close(fd) != 0) {
            Fail(errno);
        }
        if (calls_.Rename(folder_.Get(), name_.c_str(), finalName_.c_str()) != 0) {
            Fail(errno);
        }
        committed_ = true;
        ownerLock_.Reset(-1); // the temporary name is gone, and with it what the lock guarded
    }

private:
    static int OpenFolder(const std::filesystem::path& path)
    {
        const std::string name = path.filename().string();
        if (name.empty() || name == "." || name == "..") {
            throw FileWriteError("cannot write " + path.string() + ": not a file name");
        }
        const std::filesystem::path parent = path.parent_path();
        const int folder = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            throw FileWriteError("cannot write " + path.string() + ": " + Reason(errno));
        }
        return folder;
    }

    // Marks the file as the live write of this process for as long as it has its temporary name:
    // the cleanup of leftovers (RemoveLeftoverTemporaryFiles), in this or another process, leaves
    // a locked file alone. The lock is taken on a second descriptor of the same open file, so it
    // lasts past the close that Commit checks, up to the rename. False when a cleanup holds the
    // file, or took and removed it before the lock; a folder whose file system has no locks leaves
    // the file unlocked (and the cleanup, which cannot lock it either, leaves it alone).
    bool HoldOwnerLock()
    {
        const int lock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (lock < 0) {
            return true;
        }
        ownerLock_.Reset(lock);
        int locked = -1;
        do {
            locked = ::flock(lock, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            if (errno == EWOULDBLOCK) {
                ownerLock_.Reset(-1);
                return false;
            }
            ownerLock_.Reset(-1);
            return true; // no locks here
        }
        // A cleanup removes a file only while it holds the file locked itself: one that came
        // between the creation and this lock has removed it by now, and the name leads elsewhere.
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(lock, &opened) == 0 &&
            (::fstatat(folder_.Get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
             named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)) {
            ownerLock_.Reset(-1);
            return false;
        }
        return true;
    }

    void RequireOpen() const
    {
        if (fd_ < 0) {
            throw FileWriteError("cannot write " + shown_ + ": the file was already given up");
        }
    }

    // After a failure nothing more goes into the file; only its removal is left.
    [[noreturn]] void Fail(int error)
    {
        if (fd_ >= 0) {
            calls_.Close(std::exchange(fd_, -1));
        }
        throw FileWriteError("cannot write " + shown_ + ": " + Reason(error));
    }

    FileCalls& calls_;
    std::string shown_;
    std::string finalName_;
    Descriptor folder_;
    // Declared after the folder and before the rest: released after the file was renamed or
    // removed, and before the folder is closed.
    Descriptor ownerLock_{-1};
    std::string name_;
    int fd_ = -1;
    bool committed_ = false;
};

AtomicFile::AtomicFile(const std::filesystem::path& path) : temporary_(std::make_unique<Temporary>(path)) {}

AtomicFile::~AtomicFile() = default;

void AtomicFile::Write(const std::uint8_t* bytes, std::size_t count) { temporary_->Write(bytes, count); }

void AtomicFile::Commit() { temporary_->Commit(); }

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    AtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

bool IsTemporaryFileName(const std::string& name)
{
    const std::string_view prefix = kTemporaryPrefix;
    const std::string_view suffix = kTemporarySuffix;
    if (name.size() != prefix.size() + kTemporaryLetters + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    const std::string_view letters = std::string_view(name).substr(prefix.size(), kTemporaryLetters);
    return letters.find_first_not_of(kTemporaryAlphabet) == std::string_view::npos;
}

namespace {

// Removes the temporary file `name` in `folder` when no live write holds it: its writer locks it
// from its creation to its rename (AtomicFile), and a process that ends, however it ends, lets go
// of its locks. The check and the removal are made while this process holds the file locked
// itself, so a writer cannot take it meanwhile; the name must still lead to the file that was
// locked. A file that cannot be opened or locked (a file system without locks) is kept.
bool RemoveUnlessLive(int folder, const std::string& name)
{
    const Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        return false;
    }
    // Shared: it needs no right to write, and it still keeps a writer's exclusive lock out.
    int locked = -1;
    do {
        locked = ::flock(file.Get(), LOCK_SH | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        return false; // a live write (EWOULDBLOCK), or no way to tell
    }
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(file.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
        return false;
    }
    return ::unlinkat(folder, name.c_str(), 0) == 0;
}

} // namespace

int RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder, std::filesystem::file_time_type before)
{
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return 0;
    }
    const Descriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Get() < 0) {
        return 0;
    }
    for (const fs::directory_entry& entry : entries) {
        std::error_code entryError;
        const std::string name = entry.path().filename().string();
        if (!IsTemporaryFileName(name) || !entry.is_regular_file(entryError) || entry.is_symlink(entryError)) {
            continue;
        }
        const fs::file_time_type changed = entry.last_write_time(entryError);
        if (entryError || changed >= before) {
            continue;
        }
        if (RemoveUnlessLive(folderFd.Get(), name)) {
            ++removed;
        }
    }
    return removed;
}

std::string WithTrailingSeparator(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/') {
        return folder;
    }
    return folder + '/';
}

} // namespace velmora::imaging
