// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What this process writes on its standard error while the object lives, from any thread and by
// any library, read back as text.

#include <string>

namespace velmora::testsupport {

class CapturedStandardError {
public:
    CapturedStandardError();
    ~CapturedStandardError(); // standard error is the one it was again
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    // Everything written so far.
    std::string Text() const;

private:
    int saved_ = -1;
    int file_ = -1;
};

} // namespace velmora::testsupport
