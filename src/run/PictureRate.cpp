// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PictureRate.h"

#include "imaging/Rounding.h"
#include "media/EncoderOptions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <utility>

namespace velmora::run {

std::int64_t PictureStepUs(double picturesPerSecond)
{
    constexpr double kLimit = 9.0e18;
    const double stepUs = 1.0 / picturesPerSecond * 1'000'000.0;
    if (!std::isfinite(stepUs) || stepUs >= kLimit) {
        return static_cast<std::int64_t>(kLimit);
    }
    if (stepUs <= -kLimit) {
        return -static_cast<std::int64_t>(kLimit);
    }
    return RoundHalfEven(stepUs);
}

std::string DecimalText(double value)
{
    if (!std::isfinite(value)) {
        return "0";
    }
    // The value's first 15 significant digits and its power of ten, "d.dddddddddddddde-XX", are
    // written out as a plain decimal: a reader of the text takes no exponent, and the
    // normalisation of a typed rate would turn "5e-05" into "5.05".
    std::array<char, 64> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), std::abs(value),
                                            std::chars_format::scientific, 14);
    if (error != std::errc{}) {
        return "0";
    }
    const std::string scientific(text.data(), end);
    const auto exponentAt = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, exponentAt - 2);
    const int exponent = std::stoi(scientific.substr(exponentAt + 1));
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.empty()) {
        return "0";
    }
    std::string plain;
    if (exponent < 0) {
        plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
        plain = digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        plain = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                digits.substr(static_cast<std::size_t>(exponent) + 1);
    }
    return value < 0 ? "-" + plain : plain;
}

PictureRate::PictureRate(double perSecond) : PictureRate(perSecond, DecimalText(perSecond), std::string{}) {}

PictureRate::PictureRate(double perSecond, std::string encoderText, std::string typedText)
    : perSecond_(perSecond), encoderText_(std::move(encoderText)), typedText_(std::move(typedText))
{
}

PictureRate PictureRate::Typed(std::string text, double perSecond)
{
    // Nothing typed: the number written out, as for a number given as such.
    if (text.empty()) {
        return PictureRate(perSecond);
    }
    std::string encoderText = text;
    return PictureRate(perSecond, std::move(encoderText), std::move(text));
}

media::Rational PictureRate::EncoderRate() const
{
    return media::EncoderRateFromText(encoderText_);
}

} // namespace velmora::run
