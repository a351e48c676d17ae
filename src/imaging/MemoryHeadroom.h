// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>

namespace velmora::imaging {

// What a large buffer of the program's own must leave free: room for the decoder's threads,
// which take their frames while the program works on a picture. FFmpeg's frame threads do not
// survive every failed allocation, so when memory runs short the program's own buffer is the one
// that fails, where the failure is reported.
inline constexpr std::size_t kMemoryHeadroomBytes = std::size_t{64} * 1024 * 1024;

// Throws std::bad_alloc unless `bytes` can be had now with kMemoryHeadroomBytes to spare. Small
// buffers are not checked.
void RequireHeadroomFor(std::size_t bytes);

// An allocation failed: the work it was for cannot be done with the memory there is. The text
// is "not enough memory for " + what.
class NotEnoughMemory : public std::runtime_error {
public:
    explicit NotEnoughMemory(const std::string& what) : std::runtime_error("not enough memory for " + what), for_(what) {}

    // What the memory was for ("pictures of 640 x 360").
    const std::string& For() const { return for_; }

private:
    std::string for_;
};

} // namespace velmora::imaging
