// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/NumberText.h"

#include <cmath>

namespace velmora::imaging {

// Both directions work on a copy of the caller's locale, so number options can be set without
// changing the locale passed in.
std::optional<double> ReadTypedNumber(std::string_view text, const QLocale& locale)
{
    QLocale reader = locale;
    // With grouping refused, "1,000" in an English locale gives nothing instead of 1000.
    reader.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = reader.toDouble(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString ShortNumberText(double value, const QLocale& locale)
{
    QLocale writer = locale;
    writer.setNumberOptions(writer.numberOptions() | QLocale::OmitGroupSeparator);
    return writer.toString(value, 'g', 15);
}

} // namespace velmora::imaging
