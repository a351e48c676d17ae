// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// A time shown as "hh:mm:ss" (or "hh:mm:ss:zzz" with milliseconds). The time is rounded to whole
// milliseconds first; hours wrap at 24. The separator is the user's locale's time separator.
std::string ClockText(std::int64_t timeUs, bool withMilliseconds = false);

// Same with an explicit separator (tests, and callers that know the locale).
std::string ClockText(std::int64_t timeUs, bool withMilliseconds, char separator);

// The locale's time separator (":" in most locales).
char LocaleTimeSeparator();

} // namespace velmora
