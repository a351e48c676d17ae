// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as the user types and reads them, in the locale's form.
#include "imaging/NumberText.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora::imaging {
namespace {

// Checks reading and writing of numbers with explicit QLocale objects, so the machine's own locale
// plays no part. Text that is no number in the given locale must come back as an empty optional,
// not as zero.
TEST(NumberText, TypedNumbersFollowTheLocaleWithoutGrouping)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        const char* Text;
        // A reference, so the locales declared above must outlive the table.
        const QLocale& Locale;
        std::optional<double> Value;
    };
    const Case cases[] = {
        {"2.5", english, 2.5},  {"2,5", german, 2.5},  {"2,5", english, std::nullopt},
        {"1,000", english, std::nullopt},               // grouping is no number here
        {"", english, std::nullopt}, {"abc", english, std::nullopt}, {"inf", english, std::nullopt},
        {"-3", english, -3.0},  {".75", english, 0.75},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadTypedNumber(c.Text, c.Locale), c.Value) << c.Text << " in " << c.Locale.name().toStdString();
    }
}

TEST(NumberText, ShortTextsHaveFifteenDigitsAtMostAndNoGrouping)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(ShortNumberText(0.01, english), "0.01");
    EXPECT_EQ(ShortNumberText(5, english), "5");
    // In binary the sum is 0.30000000000000004; rounded to fifteen digits it becomes 0.3.
    EXPECT_EQ(ShortNumberText(0.1 + 0.2, english), "0.3");
    EXPECT_EQ(ShortNumberText(12345, english), "12345");
    EXPECT_EQ(ShortNumberText(0.3, QLocale(QLocale::German, QLocale::Germany)), "0,3");
}

} // namespace
} // namespace velmora::imaging
