// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/TimeWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velmora::frames {
namespace {

struct ClockCase {
    const char* Text;
    std::int64_t Expected;
};

TEST(ParseClockText, ReadsThreeFieldsThatAreNotLimitedTo59)
{
    const ClockCase cases[] = {
        {"00:00:00", 0},
        {"01:02:03", 3'723'000'000},
        {"00:90:00", 5'400'000'000},       // 90 minutes
        {"00:00:90", 90'000'000},          // 90 seconds
        {"99:99:99", 362'439'000'000},
        {"000:00:00", 0},                  // longer fields are read too
        {"7:00:00", -1},                   // fewer than 8 characters
        {"0:0:0", -1},
        {"", -1},
        {"00:00:0x", -1},                  // a field that is no number
        {"00-00-00", -1},                  // no colon
        {"00:00:00:00", -1},               // four fields
        {"0000:0000", -1},                 // two fields
        {"aa:00:00", -1},
        {"00::0000", -1},                  // an empty field
        {"99999999999:00:00", -1},         // beyond the microsecond count
    };
    for (const ClockCase& c : cases) {
        EXPECT_EQ(ParseClockText(c.Text), c.Expected) << '"' << c.Text << '"';
    }
}

TEST(AcceptableTimeWindow, StartBeforeEndBothWithinTheVideo)
{
    constexpr std::int64_t duration = 100'000'000;
    EXPECT_TRUE(AcceptableTimeWindow(0, duration, duration));
    EXPECT_TRUE(AcceptableTimeWindow(5, 6, duration));
    EXPECT_FALSE(AcceptableTimeWindow(5, 5, duration));                // start = end
    EXPECT_FALSE(AcceptableTimeWindow(6, 5, duration));
    EXPECT_FALSE(AcceptableTimeWindow(0, duration + 1'000'000, duration)); // a second past the end
    EXPECT_FALSE(AcceptableTimeWindow(-1, 10, duration));              // not a time
    EXPECT_FALSE(AcceptableTimeWindow(0, -1, duration));
}

// The one rule both front ends apply, with the first fault that refuses a window.
TEST(TimeWindowFaultOf, NamesTheFirstFaultInOrder)
{
    constexpr std::int64_t duration = 100'000'000;
    struct Case {
        std::int64_t Start;
        std::int64_t End;
        TimeWindowFault Expected;
    };
    const Case cases[] = {
        {0, duration, TimeWindowFault::None},
        {5, 6, TimeWindowFault::None},
        {-1, 10, TimeWindowFault::NotATime},
        {0, -1, TimeWindowFault::NotATime},
        {-1, duration + 1, TimeWindowFault::NotATime},          // before the other faults
        {duration + 1, duration + 2, TimeWindowFault::StartPastEnd},
        {duration + 1, 5, TimeWindowFault::StartPastEnd},       // before the order of the two
        {0, duration + 1, TimeWindowFault::EndPastEnd},
        {duration, duration, TimeWindowFault::EndNotAfterStart}, // start = end at the very end
        {6, 5, TimeWindowFault::EndNotAfterStart},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeWindowFaultOf(c.Start, c.End, duration), c.Expected) << c.Start << " .. " << c.End;
        EXPECT_EQ(AcceptableTimeWindow(c.Start, c.End, duration), c.Expected == TimeWindowFault::None)
            << c.Start << " .. " << c.End;
    }
}

} // namespace
} // namespace velmora::frames
