// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::imaging {

// The system calls a file is written with, each returning what its POSIX namesake returns and
// leaving errno set on failure. The program uses the real ones; tests put others in their place
// for the faults a real disk does not give on demand (a sync that fails with an I/O error).
class FileCalls {
public:
    virtual ~FileCalls() = default;
    // A new file `name` in the folder open as `folder`; never follows a link, fails when the
    // name exists.
    virtual int CreateNew(int folder, const char* name);
    virtual ssize_t Write(int file, const void* bytes, std::size_t count);
    virtual int SyncData(int file);
    virtual int Close(int file);
    // Replaces the directory entry `to` (a link included, never what it points to).
    virtual int Rename(int folder, const char* from, const char* to);
    virtual int Remove(int folder, const char* name);
};

// While it lives, files are written through `calls` instead of the system's. Tests only.
class ScopedFileCalls {
public:
    explicit ScopedFileCalls(FileCalls& calls);
    ~ScopedFileCalls();
    ScopedFileCalls(const ScopedFileCalls&) = delete;
    ScopedFileCalls& operator=(const ScopedFileCalls&) = delete;

private:
    FileCalls* previous_;
};

// A folder name that ends with "/" (an empty name stays empty): the output folder as the window
// shows it and as file names are built from it.
std::string WithTrailingSeparator(const std::string& folder);

// A file that could not be written; what() names the file and the system's reason.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that stands under its name only once it is whole: the bytes go to a new temporary file
// in the same folder, are synced to the disk by Commit, and the temporary file then replaces the
// directory entry `path` (a symbolic link there is replaced, never written through). Every failure
// of a write, the sync, the close or the rename throws FileWriteError, naming `path` and the
// system's reason; destroying the file before its Commit succeeded removes the temporary file, so
// the entry `path` is then as it was. While it has its temporary name the file is locked as the
// write of a live process (see RemoveLeftoverTemporaryFiles).
class AtomicFile {
public:
    explicit AtomicFile(const std::filesystem::path& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends the bytes, all of them or none that count: after a failure only destruction is left.
    void Write(const std::uint8_t* bytes, std::size_t count);
    void Commit();

private:
    class Temporary;
    std::unique_ptr<Temporary> temporary_;
};

// The whole of `bytes` written as an AtomicFile.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Whether a name is one of the temporary names WriteFileAtomically gives its files.
bool IsTemporaryFileName(const std::string& name);

// Removes the temporary files that writes into `folder` left behind when their process was killed
// between writing and renaming: regular files with a temporary name, last changed before `before`,
// that no live write holds. Every AtomicFile holds its temporary file locked from its creation to
// its rename, so the file of a write still under way, in this process or another, stays however
// old it is, and a killed process's lock is gone with it. Returns how many were removed; what
// cannot be listed, locked or removed stays and is not an error.
int RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder, std::filesystem::file_time_type before);

} // namespace velmora::imaging
