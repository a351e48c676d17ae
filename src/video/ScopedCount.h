// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

// Raises a counter for as long as it lives and lowers it again on every way out, exceptions
// included: what a Busy() answer counts (running seeks, running playback loops).
class ScopedCount {
public:
    explicit ScopedCount(int& count) : count_(count) { ++count_; }
    ~ScopedCount() { --count_; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& count_;
};

} // namespace velmora
