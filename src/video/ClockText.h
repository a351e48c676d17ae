// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// A time shown as "hh:mm:ss" (or "hh:mm:ss:zzz" with milliseconds). The time is rounded to whole
// milliseconds first; hours wrap at 24. The separator is the user's locale's time separator.
std::string ClockText(std::int64_t timeUs, bool withMilliseconds = false);

// The player's reading of a position: "hh:mm:ss.zzz", hours not wrapped, so that a long video's
// position and length read as the players people know show them.
std::string PositionClockText(std::int64_t timeUs, char separator);
std::string PositionClockText(std::int64_t timeUs);

// Same with an explicit separator (tests, and callers that know the locale).
std::string ClockText(std::int64_t timeUs, bool withMilliseconds, char separator);

// The locale's time separator (":" in most locales).
char LocaleTimeSeparator();

} // namespace velmora
