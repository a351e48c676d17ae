// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CapturedOutput.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace velmora::testsupport {

// Points standard error's descriptor at an unlinked temporary file while the object lives, so
// direct descriptor writes are caught too, then restores the saved one.
CapturedStandardError::CapturedStandardError()
{
    char name[] = "/tmp/velmora-stderr-XXXXXX";
    file_ = ::mkstemp(name);
    if (file_ < 0) {
        throw std::runtime_error("cannot make a file for standard error");
    }
    ::unlink(name);
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_, STDERR_FILENO);
}

CapturedStandardError::~CapturedStandardError()
{
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(file_);
}

std::string CapturedStandardError::Text() const
{
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        // pread takes its own offset, so reading back leaves the shared file position where the
        // next message will be written.
        const ssize_t got = ::pread(file_, buffer, sizeof buffer, at);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
    return text;
}

} // namespace velmora::testsupport
