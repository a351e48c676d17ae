// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileFaults.h"

#include <sys/mount.h>

#include <string>
#include <system_error>

namespace velmora::testsupport {

// Keeps a size-limited tmpfs mounted on its own folder for the object's lifetime, remembering
// whether the mount succeeded so that the destructor unmounts only what was mounted.
SmallDisk::SmallDisk(const std::filesystem::path& parent, int kibibytes) : path_(parent / "small-disk")
{
    std::filesystem::create_directories(path_);
    const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0755";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount off the folder even while files on it are still open.
    if (mounted_) {
        ::umount2(path_.c_str(), MNT_DETACH);
    }
    // The error_code overload does not throw on a failed removal, which would end the program in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace velmora::testsupport
