// SPDX-License-Identifier: GPL-3.0-or-later
// The FFmpeg libraries' log, routed: which lines pass, how lines written in pieces arrive, and
// lines from several threads at once.

#include "media/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace velmora::media {
namespace {

// Each test feeds messages to av_log and compares what the routed sink collected in lines_. The
// route belongs to the process, not to the fixture, and the sink captures this, so TearDown must
// replace it before lines_ is destroyed. A test therefore sets its own route before it logs
// anything.
class FfmpegLogTest : public ::testing::Test {
protected:
    void TearDown() override { RouteFfmpegLog(FfmpegLogLevel::Nothing, nullptr); }

    void RouteWarnings()
    {
        RouteFfmpegLog(FfmpegLogLevel::Warnings, [this](std::string_view line) { lines_.emplace_back(line); });
    }

    std::vector<std::string> lines_; // the sink is called one line at a time
};

TEST_F(FfmpegLogTest, WarningsAndErrorsPassAsWholeLinesAndNothingElse)
{
    RouteWarnings();
    av_log(nullptr, AV_LOG_INFO, "an information\n");
    av_log(nullptr, AV_LOG_DEBUG, "a debugging line\n");
    // Only the newline in the next call ends this line, so the two calls must arrive as one entry.
    av_log(nullptr, AV_LOG_WARNING, "a warning in ");
    av_log(nullptr, AV_LOG_WARNING, "%d parts\n", 2);
    av_log(nullptr, AV_LOG_ERROR, "an error\n");
    // The bits above the lowest eight carry a tint: 8 | 1280 is 1288, which compared whole would
    // count as less severe than a warning (24) and be dropped.
    av_log(nullptr, AV_LOG_FATAL | (5 << 8), "a tinted fatal line\n");
    EXPECT_EQ(lines_, (std::vector<std::string>{"a warning in 2 parts", "an error", "a tinted fatal line"}));

    lines_.clear();
    // Either half of the route silences it: here a working sink with the level Nothing, below the
    // level Warnings with no sink.
    RouteFfmpegLog(FfmpegLogLevel::Nothing, [this](std::string_view line) { lines_.emplace_back(line); });
    av_log(nullptr, AV_LOG_ERROR, "an error nobody asked for\n");
    RouteFfmpegLog(FfmpegLogLevel::Warnings, nullptr);
    av_log(nullptr, AV_LOG_ERROR, "an error without a sink\n");
    EXPECT_TRUE(lines_.empty());
}

TEST_F(FfmpegLogTest, LinesOfSeveralThreadsStayWhole)
{
    RouteWarnings();
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([thread] {
            for (int line = 0; line < 50; ++line) {
                // The line is split over two calls so that other threads can log in between; the
                // pieces have to be gathered per thread.
                av_log(nullptr, AV_LOG_WARNING, "thread %d ", thread);
                av_log(nullptr, AV_LOG_WARNING, "line %d\n", line);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 4 threads of 50 lines each. Their order is left open, but a second half that lost its
    // beginning would start with "line" and fail the check below.
    ASSERT_EQ(lines_.size(), 200u);
    for (const std::string& line : lines_) {
        EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
        EXPECT_NE(line.find(" line "), std::string::npos) << line;
    }
}

} // namespace
} // namespace velmora::media
