// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/MemoryHeadroom.h"

#include <cstdlib>

namespace velmora::imaging {

namespace {

// Below this a buffer is too small to take the decoder's room away.
constexpr std::size_t kCheckedBytes = std::size_t{1} * 1024 * 1024;

} // namespace

void RequireHeadroomFor(std::size_t bytes)
{
    if (bytes < kCheckedBytes) {
        return;
    }
    // Asked for and given back at once: so large a block is mapped afresh and its pages are never
    // touched, so the trial costs no more than the mapping.
    void* trial = bytes > SIZE_MAX - kMemoryHeadroomBytes ? nullptr : std::malloc(bytes + kMemoryHeadroomBytes);
    if (trial == nullptr) {
        throw std::bad_alloc();
    }
    std::free(trial);
}

} // namespace velmora::imaging
