// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace velmora::cli {

// The video named "-": standard input copied to its end into a file of a temporary folder of its
// own, removed with the folder when this goes. A run seeks in its video and opens it more than
// once, which a pipe cannot do; from the copy every format works as from a file. The copy is named
// "stdin", so the pictures are named stdin0.jpg, ... and an animated GIF stdin.gif.
class StandardInputVideo {
public:
    StandardInputVideo() = default;
    ~StandardInputVideo();
    StandardInputVideo(const StandardInputVideo&) = delete;
    StandardInputVideo& operator=(const StandardInputVideo&) = delete;

    enum class Outcome { Copied, Interrupted, Failed };

    // Copies standard input into the folder TMPDIR (else /tmp) names. On Failed, FailureText says
    // why; Ctrl-C while it waits for input gives Interrupted.
    Outcome Copy();

    const std::filesystem::path& Path() const { return file_; }
    const std::string& FailureText() const { return failure_; }

private:
    Outcome Fail(const std::string& why);

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::string failure_;
};

} // namespace velmora::cli
