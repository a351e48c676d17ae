// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A FIFO, made at a path for as long as the watch lives, that tells whether anyone opened it for
// reading, without keeping that first reader waiting: it finds the other end open and then
// closed, and so reads an empty file. Code that should leave the FIFO alone is then seen to have
// opened it instead of hanging.

#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::testsupport {

class FifoWatch {
public:
    explicit FifoWatch(std::filesystem::path path) : path_(std::move(path))
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_) {
            // Opening the writing end waits until someone opens the reading end.
            writer_ = std::thread([this] {
                const int end = ::open(path_.c_str(), O_WRONLY);
                if (!releasing_) {
                    opened_ = true;
                }
                if (end >= 0) {
                    ::close(end);
                }
            });
        }
    }
    ~FifoWatch()
    {
        if (!made_) {
            return;
        }
        // Nobody opened it: the watch's own reader lets the writing end go.
        releasing_ = true;
        const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        writer_.join();
        if (reader >= 0) {
            ::close(reader);
        }
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool Made() const { return made_; }
    // True once a reader opened the FIFO (before it read its end).
    bool OpenedForReading() const { return opened_; }

private:
    std::filesystem::path path_;
    bool made_ = false;
    std::atomic<bool> opened_{false};
    std::atomic<bool> releasing_{false};
    std::thread writer_;
};

} // namespace velmora::testsupport
