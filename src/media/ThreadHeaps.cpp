// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/ThreadHeaps.h"

#include <cstdlib> // says whether this is the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora::media {

namespace {

// The main heap and one more: the threads that decode and write pictures spend their time in
// the codecs and the encoders, not in allocating, so they hardly ever wait for a heap.
constexpr int kThreadHeaps = 2;

} // namespace

void KeepThreadHeapsFew()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kThreadHeaps);
#endif
}

} // namespace velmora::media
