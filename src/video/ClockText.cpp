// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/ClockText.h"

#include "imaging/Rounding.h"

#include <QLocale>
#include <QString>

#include <cstdio>

namespace velmora {

// Turns microsecond times into clock text: both forms round to whole milliseconds, split the total
// into fields by division and remainder, and print them zero-padded. One form wraps the hours at a
// day, the other lets them grow. The overloads without a separator ask the locale on each call and
// pass the answer on, so the formatting itself depends only on its arguments.
std::string ClockText(std::int64_t timeUs, bool withMilliseconds)
{
    return ClockText(timeUs, withMilliseconds, LocaleTimeSeparator());
}

std::string ClockText(std::int64_t timeUs, bool withMilliseconds, char separator)
{
    // A time before the start of the video has no clock position; it reads as the start.
    const std::int64_t totalMs = timeUs > 0 ? RoundHalfEven(static_cast<double>(timeUs) / 1000.0) : 0;
    // Each field is cut from the same rounded total, so a carry reaches them all: 90,061,001 ms is
    // 25 hours, which wraps to 1, and reads 01:01:01:001.
    const std::int64_t hours = (totalMs / 3'600'000) % 24;
    const std::int64_t minutes = (totalMs / 60'000) % 60;
    const std::int64_t seconds = (totalMs / 1000) % 60;
    const std::int64_t milliseconds = totalMs % 1000;

    char text[32];
    if (withMilliseconds) {
        std::snprintf(text, sizeof text, "%02lld%c%02lld%c%02lld%c%03lld", static_cast<long long>(hours), separator,
                      static_cast<long long>(minutes), separator, static_cast<long long>(seconds), separator,
                      static_cast<long long>(milliseconds));
    } else {
        std::snprintf(text, sizeof text, "%02lld%c%02lld%c%02lld", static_cast<long long>(hours), separator,
                      static_cast<long long>(minutes), separator, static_cast<long long>(seconds));
    }
    return text;
}

std::string PositionClockText(std::int64_t timeUs)
{
    return PositionClockText(timeUs, LocaleTimeSeparator());
}

std::string PositionClockText(std::int64_t timeUs, char separator)
{
    const std::int64_t totalMs = timeUs > 0 ? RoundHalfEven(static_cast<double>(timeUs) / 1000.0) : 0;
    // Unwrapped hours can take up to ten digits for the largest 64-bit time, which still fits
    // here.
    char text[48];
    // The milliseconds follow a fixed dot, whatever the separator; 90,061,001 ms gives
    // 25:01:01.001 with a colon.
    std::snprintf(text, sizeof text, "%02lld%c%02lld%c%02lld.%03lld", static_cast<long long>(totalMs / 3'600'000),
                  separator, static_cast<long long>((totalMs / 60'000) % 60), separator,
                  static_cast<long long>((totalMs / 1000) % 60), static_cast<long long>(totalMs % 1000));
    return text;
}

char LocaleTimeSeparator()
{
    // The separator is whatever the locale's short time format puts right after its hour field
    // ("HH:mm" -> ':', "HH.mm" -> '.'). Formats without one fall back to ':'.
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    const qsizetype hour = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (hour < 0) {
        return ':';
    }
    qsizetype next = hour;
    // Steps over the whole hour field, so "H" and "HH" both end at the character after it.
    while (next < format.size() && format.at(next).toLower() == QLatin1Char('h')) {
        ++next;
    }
    if (next < format.size()) {
        const QChar candidate = format.at(next);
        // The ASCII test keeps the narrowing to char lossless; a space or a letter here falls
        // through to the colon.
        if (candidate.unicode() < 0x80 && candidate.isPunct()) {
            return static_cast<char>(candidate.unicode());
        }
    }
    return ':';
}

} // namespace velmora
