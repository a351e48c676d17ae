// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderThreads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace velmora::imaging {
namespace {

// Splits the processors among encodings that run at the same time, through one atomic count:
// constructing a share raises it and fixes the thread number for that share's life, and
// destruction lowers it.
constexpr long long kSharedFromPixels = 256LL * 256LL;
constexpr std::size_t kMostThreads = 8;

// Encodings holding a share now, in every writer of the process.
std::atomic<std::size_t> encodingsUnderWay{0};

} // namespace

std::size_t UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
    }
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

EncoderThreadShare::EncoderThreadShare(const Picture& picture) : EncoderThreadShare(picture.Width(), picture.Height()) {}

EncoderThreadShare::EncoderThreadShare(int width, int height)
{
    // Raised ahead of the early return, because the destructor lowers the count for small pictures
    // too.
    const std::size_t underWay = ++encodingsUnderWay; // this one included
    if (static_cast<long long>(width) * height < kSharedFromPixels)
        return;
    const std::size_t processors = UsableProcessors();
    // With 8 processors and 3 encodings under way, 6 are left; the comparison keeps the unsigned
    // subtraction from wrapping.
    const std::size_t left = processors > underWay - 1 ? processors - (underWay - 1) : 1;
    threads_ = std::clamp<std::size_t>(left, 1, kMostThreads);
}

EncoderThreadShare::~EncoderThreadShare() { --encodingsUnderWay; }

} // namespace velmora::imaging
