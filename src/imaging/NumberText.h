// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <string_view>

namespace velmora::imaging {

// The numbers a user types and reads (pictures per second, the GIF delay) in one form: the
// locale's decimal separator and no digit grouping.

// The number a text holds; nothing when it holds none, or an infinite or undefined one.
std::optional<double> ReadTypedNumber(std::string_view text, const QLocale& locale);

// The shortest general form with at most 15 significant digits: 0.01 -> "0.01", 1.5 -> "1.5",
// 5 -> "5", 0.1 + 0.2 -> "0.3" ("0,3" in a German locale).
QString ShortNumberText(double value, const QLocale& locale);

} // namespace velmora::imaging
