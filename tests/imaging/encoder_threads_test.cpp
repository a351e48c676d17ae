// SPDX-License-Identifier: GPL-3.0-or-later
// The threads of the encodings that share their work (AV1, JPEG XL): a run encodes its pictures
// side by side, so the threads of all of them together must not outnumber the processors the
// process may run on, however many the machine has.
#include "imaging/EncoderThreads.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <memory>
#include <vector>

namespace velmora::imaging {
namespace {

// Keeps the calling thread on its first `count` processors, as `taskset` would, until it goes.
class FirstProcessorsOnly {
public:
    explicit FirstProcessorsOnly(int count)
    {
        CPU_ZERO(&before_);
        sched_getaffinity(0, sizeof(before_), &before_);
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        }
        applied_ = CPU_COUNT(&narrowed) == count && sched_setaffinity(0, sizeof(narrowed), &narrowed) == 0;
    }
    ~FirstProcessorsOnly() { sched_setaffinity(0, sizeof(before_), &before_); }
    FirstProcessorsOnly(const FirstProcessorsOnly&) = delete;
    FirstProcessorsOnly& operator=(const FirstProcessorsOnly&) = delete;

    bool Applied() const { return applied_; }

private:
    cpu_set_t before_;
    bool applied_ = false;
};

TEST(EncoderThreadShare, EncodingsUnderWayShareTheProcessorsTheProcessMayUse)
{
    const FirstProcessorsOnly four(4);
    if (!four.Applied())
        GTEST_SKIP() << "fewer than four processors to run on";
    ASSERT_EQ(UsableProcessors(), 4U);

    const Picture large(1920, 1080, PixelLayout::Bgr24);
    // Each encoding that starts beside the others gets what they leave, at least one thread.
    std::vector<std::unique_ptr<EncoderThreadShare>> underWay;
    for (const std::size_t expected : {4U, 3U, 2U, 1U, 1U, 1U}) {
        underWay.push_back(std::make_unique<EncoderThreadShare>(large));
        EXPECT_EQ(underWay.back()->Threads(), expected) << underWay.size() << " encodings under way";
    }
    // Shares that end give their processors back.
    underWay.clear();
    EXPECT_EQ(EncoderThreadShare(large).Threads(), 4U);

    // A small picture is not worth a second thread even on an idle machine.
    EXPECT_EQ(EncoderThreadShare(Picture(255, 256, PixelLayout::Bgr24)).Threads(), 1U);
    EXPECT_EQ(EncoderThreadShare(Picture(256, 256, PixelLayout::Bgr24)).Threads(), 4U);
}

TEST(EncoderThreadShare, AProcessOnOneProcessorEncodesOnOneThread)
{
    const FirstProcessorsOnly one(1);
    ASSERT_TRUE(one.Applied());
    EXPECT_EQ(EncoderThreadShare(Picture(1920, 1080, PixelLayout::Bgr24)).Threads(), 1U);
}

} // namespace
} // namespace velmora::imaging
