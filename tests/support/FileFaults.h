// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Write faults for the tests: a small real disk (a tmpfs, where the tests may mount one) that
// fills up, and file calls that fail on demand for the faults no real disk gives at will.

#include "imaging/FileOutput.h"

#include <cerrno>
#include <cstddef>
#include <filesystem>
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

    ssize_t Write(int file, const void* bytes, std::size_t count) override
    {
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
        if (SyncError != 0) {
            errno = SyncError;
            return -1;
        }
        return imaging::FileCalls::SyncData(file);
    }
    int Close(int file) override
    {
        const int result = imaging::FileCalls::Close(file);
        if (CloseError != 0) {
            errno = CloseError;
            return -1;
        }
        return result;
    }
    int Rename(int folder, const char* from, const char* to) override
    {
        ++Renames;
        if (RenameError != 0) {
            errno = RenameError;
            return -1;
        }
        return imaging::FileCalls::Rename(folder, from, to);
    }
};

} // namespace velmora::testsupport
