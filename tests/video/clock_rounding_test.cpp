// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/ClockText.h"
#include "imaging/Rounding.h"
#include "video/VideoLoader.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

// Pins down how fractions and times turn into whole numbers and text: half-even rounding, the
// clock text, and the picture count worked out from a typed rate and a time window. Ties going to
// the even neighbour recur in the milliseconds and in the picture counts. Tests that switch the
// default locale share one fixture that puts it back, while the plain clock test passes its
// separator and so does not depend on the locale.
TEST(RoundHalfEven, TiesGoToTheEvenNeighbour)
{
    struct Case {
        double Value;
        std::int64_t Expected;
    };
    // The last value is 2^52 - 0.5, the largest double that still has a fraction; its tie goes up
    // to the even 2^52.
    for (const Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{3.5, 4}, Case{-0.5, 0}, Case{-1.5, -2},
                         Case{-2.5, -2}, Case{2.4999999, 2}, Case{2.5000001, 3}, Case{-2.6, -3}, Case{7.0, 7},
                         Case{4503599627370495.5, 4503599627370496}}) {
        EXPECT_EQ(RoundHalfEven(c.Value), c.Expected) << c.Value;
    }
}

TEST(RoundHalfEven, ValuesOutsideTheRangeSaturate)
{
    EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(RoundHalfEven(-1e300), std::numeric_limits<std::int64_t>::min());
    // NaN compares false with both bounds, so clamping alone would not catch it, and converting it
    // to an integer is undefined.
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    // 3e9 fits in 64 bits but not in 32, so the narrower function needs its own limit.
    EXPECT_EQ(RoundHalfEvenToInt32(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(RoundHalfEvenToInt32(-2.5), -2);
}

TEST(ClockText, HoursMinutesSecondsAndMilliseconds)
{
    struct Case {
        std::int64_t TimeUs;
        const char* Plain;
        const char* WithMilliseconds;
    };
    for (const Case c : {
             Case{0, "00:00:00", "00:00:00:000"},
             Case{3'723'004'000, "01:02:03", "01:02:03:004"},
             Case{90'000'000'000, "01:00:00", "01:00:00:000"}, // 25 hours: hours wrap at 24
             Case{86'399'999'000, "23:59:59", "23:59:59:999"},
             Case{1'499, "00:00:00", "00:00:00:001"},
             Case{1'500, "00:00:00", "00:00:00:002"},          // rounded to whole ms, ties to even
             Case{2'500, "00:00:00", "00:00:00:002"},
             Case{59'999'500, "00:01:00", "00:01:00:000"},     // the rounding carries into the seconds
             Case{-40'000, "00:00:00", "00:00:00:000"},
         }) {
        // The plain form rounds to milliseconds too and then drops them: 59'999'500 becomes 60'000
        // ms and shows a full minute, yet 23:59:59:999 stays 23:59:59.
        EXPECT_EQ(ClockText(c.TimeUs, false, ':'), c.Plain) << c.TimeUs;
        EXPECT_EQ(ClockText(c.TimeUs, true, ':'), c.WithMilliseconds) << c.TimeUs;
    }
    EXPECT_EQ(ClockText(3'723'004'000, true, '.'), "01.02.03.004");
}

class WithLocale : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, and TearDown runs even after a failed
    // assertion, so later tests do not inherit it.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(WithLocale, ClockTextUsesTheLocalesTimeSeparator)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(LocaleTimeSeparator(), ':');
    EXPECT_EQ(ClockText(3'723'004'000), "01:02:03");
    // Switching again within one test shows that the separator is looked up afresh, not kept from
    // the first call.
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    EXPECT_EQ(LocaleTimeSeparator(), '.');
    EXPECT_EQ(ClockText(3'723'004'000, true), "01.02.03.004");
}

TEST_F(WithLocale, PicturesPerSecondAreReadInTheUsersLocale)
{
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ParsePicturesPerSecond("2.5", 1.0), 2.5);
    EXPECT_EQ(ParsePicturesPerSecond("12", 1.0), 12.0);
    // Unreadable text yields the second argument. "inf" counts as unreadable although number
    // parsers commonly accept it.
    for (const char* unreadable : {"", ".", "1.2.3", "abc", "1,5", "inf"}) {
        EXPECT_EQ(ParsePicturesPerSecond(unreadable, 1.0), 1.0) << unreadable;
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ParsePicturesPerSecond("2,5", 1.0), 2.5);
    EXPECT_EQ(ParsePicturesPerSecond("2.5", 0.0), 0.0); // a digit group, not a decimal point
}

TEST_F(WithLocale, RecountOutputPicturesFromTheTimeWindow)
{
    QLocale::setDefault(QLocale::c());
    VideoState state;
    state.StartPointUs = 1'000'000;
    state.EndPointUs = 3'500'000;
    RecountOutputPictures(state, "3");
    EXPECT_DOUBLE_EQ(state.RangeSeconds, 2.5);
    EXPECT_EQ(state.OutputPictureCount, 8); // 7.5 -> 8
    RecountOutputPictures(state, "1");
    EXPECT_EQ(state.OutputPictureCount, 2); // 2.5 -> 2
    RecountOutputPictures(state, "not a number");
    EXPECT_EQ(state.OutputPictureCount, 2);
    // 0.1 x 2.5 s = 0.25, which rounds to no picture at all.
    RecountOutputPictures(state, "0.1");
    EXPECT_EQ(state.OutputPictureCount, 0);
    state.StartPointUs = state.EndPointUs;
    RecountOutputPictures(state, "30");
    EXPECT_EQ(state.RangeSeconds, 0.0);
    EXPECT_EQ(state.OutputPictureCount, 0);
}

} // namespace
} // namespace velmora
