// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Write faults for the tests: a small real disk (a tmpfs, where the tests may mount one) that
// fills up, and file calls that fail on demand for the faults no real disk gives at will.

#include "imaging/FileOutput.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::testsupport {

// A tmpfs of `kibibytes` mounted on a new folder inside `parent` while it lives. Mounting needs
// the right to mount (root); Mounted() says whether it worked.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& parent, int kibibytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

// The kinds of call a file is written with, as FaultyFileCalls counts them.
enum class FileCallKind { Create, Write, Sync, Close, Rename };
inline constexpr int kFileCallKinds = 5;

// One call that fails: the Number-th call (from 1) of its kind, with Error. A lasting fault fails
// every later call of that kind as well: a disk that stays full, a folder that stays read-only.
struct FileCallFault {
    FileCallKind Kind = FileCallKind::Write;
    int Number = 1;
    int Error = ENOSPC;
    bool Lasting = false;
};

// The system's file calls, but with the faults a test asks for. Counts what it was asked to do.
class FaultyFileCalls : public imaging::FileCalls {
public:
    // The disk takes this many bytes in all, then every write fails with ENOSPC (after a last
    // short write that fills it); negative: no limit.
    long long DiskBytesLeft = -1;
    int SyncError = 0;   // errno of every fdatasync, 0: no fault
    int CloseError = 0;  // errno of every close (the file is closed all the same)
    int RenameError = 0; // errno of every rename
    int Renames = 0;
    // A write takes at most this many bytes (0: all it is given), so that a file is written in
    // many calls and a fault can land between any two of them.
    std::size_t WriteChunk = 0;
    std::optional<FileCallFault> Fault;
    // Called before each call with its kind and number (from 1): the moment for a test to change
    // the folder under the writer's feet.
    std::function<void(FileCallKind kind, int number)> BeforeCall;

    // How many calls of a kind were made, failed ones included.
    int Calls(FileCallKind kind) const { return calls_[static_cast<std::size_t>(kind)]; }

    int CreateNew(int folder, const char* name) override
    {
        const std::lock_guard<std::mutex> guard(lock_.Mutex);
        if (Failing(FileCallKind::Create)) {
            return -1;
        }
        return imaging::FileCalls::CreateNew(folder, name);
    }
    ssize_t Write(int file, const void* bytes, std::size_t count) override
    {
        const std::lock_guard<std::mutex> guard(lock_.Mutex);
        if (Failing(FileCallKind::Write)) {
            return -1;
        }
        if (WriteChunk > 0 && count > WriteChunk) {
            count = WriteChunk;
        }
        if (DiskBytesLeft == 0) {
            errno = ENOSPC;
            return -1;
        }
        if (DiskBytesLeft > 0 && static_cast<long long>(count) > DiskBytesLeft) {
            count = static_cast<std::size_t>(DiskBytesLeft);
        }
        const ssize_t written = imaging::FileCalls::Write(file, bytes, count);
        if (written > 0 && DiskBytesLeft > 0) {
            DiskBytesLeft -= written;
        }
        return written;
    }
    int SyncData(int file) override
    {
        const std::lock_guard<std::mutex> guard(lock_.Mutex);
        if (Failing(FileCallKind::Sync)) {
            return -1;
        }
        if (SyncError != 0) {
            errno = SyncError;
            return -1;
        }
        return imaging::FileCalls::SyncData(file);
    }
    int Close(int file) override
    {
        const std::lock_guard<std::mutex> guard(lock_.Mutex);
        const bool failing = Failing(FileCallKind::Close);
        const int error = errno;
        const int result = imaging::FileCalls::Close(file); // closed all the same
        if (failing || CloseError != 0) {
            errno = failing ? error : CloseError;
            return -1;
        }
        return result;
    }
    int Rename(int folder, const char* from, const char* to) override
    {
        const std::lock_guard<std::mutex> guard(lock_.Mutex);
        ++Renames;
        if (Failing(FileCallKind::Rename)) {
            return -1;
        }
        if (RenameError != 0) {
            errno = RenameError;
            return -1;
        }
        return imaging::FileCalls::Rename(folder, from, to);
    }

private:
    // Counts the call; true, with errno set, when it is to fail.
    bool Failing(FileCallKind kind)
    {
        const int number = ++calls_[static_cast<std::size_t>(kind)];
        if (BeforeCall) {
            BeforeCall(kind, number);
        }
        if (!Fault || Fault->Kind != kind || number < Fault->Number || (number > Fault->Number && !Fault->Lasting)) {
            return false;
        }
        errno = Fault->Error;
        return true;
    }

    std::array<int, kFileCallKinds> calls_{};
    // A run writes one picture while the one before it is synced and named: calls come from two
    // threads, and each one is counted and faulted whole. A fresh lock when the calls are reset.
    struct CallLock {
        CallLock() = default;
        CallLock(const CallLock&) {}
        CallLock& operator=(const CallLock&) { return *this; }
        std::mutex Mutex;
    };
    CallLock lock_;
};

} // namespace velmora::testsupport
