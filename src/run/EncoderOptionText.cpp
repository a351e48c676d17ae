// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/EncoderOptionText.h"

#include "run/OutputNaming.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace velmora::run {
namespace {

// Turns times, typed rates and sizes into the option text of an encoder task and names the GIF it
// writes. EncoderOutputOptionsFor passes rate, length and size in turn to AddOption, which appends
// to the caller's string and rewrites some values with NormalisedValue. Computed numbers go
// through DecimalText first; for values of zero or more its plain decimals pass that rewriting
// unchanged. Nothing is kept between calls.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string NormalisedValue(const std::string& value)
{
    std::string result;
    bool separatorPlaced = false;
    for (const char c : value) {
        if (IsDigit(c)) {
            result += c;
        } else if (!separatorPlaced) {
            result += '.';
            separatorPlaced = true;
        }
    }
    return result;
}

} // namespace

std::string DecimalText(double value)
{
    // Infinity and NaN would come out as words without an exponent part, which the digit handling
    // below relies on.
    if (!std::isfinite(value)) {
        return "0";
    }
    // The value's first 15 significant digits and its power of ten, "d.dddddddddddddde-XX", are
    // written out as a plain decimal: the option strings' readers take no exponent, and the
    // normalisation of option values would turn "5e-05" into "5.05".
    std::array<char, 64> text{};
    // Only the magnitude is converted; the sign is put back at the end. One digit before the point
    // and 14 after it make the 15.
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), std::abs(value),
                                            std::chars_format::scientific, 14);
    if (error != std::errc{}) {
        return "0";
    }
    const std::string scientific(text.data(), end);
    const auto exponentAt = scientific.find('e');
    // 12.5 arrives as "1.25000000000000e+01": dropping the point leaves the digits
    // "125000000000000" and the exponent 1.
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, exponentAt - 2);
    const int exponent = std::stoi(scientific.substr(exponentAt + 1));
    // For zero no other digit is found, npos + 1 wraps to 0 and the whole string is erased, hence
    // the check that follows.
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.empty()) {
        return "0";
    }
    std::string plain;
    if (exponent < 0) {
        // 0.04 has the digits "4" and the exponent -2, so one zero goes between the point and the
        // 4.
        plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
        // 1200 has the digits "12" and the exponent 3: four places are needed, so two zeros are
        // added.
        plain = digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        plain = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                digits.substr(static_cast<std::size_t>(exponent) + 1);
    }
    return value < 0 ? "-" + plain : plain;
}

std::string EncoderInputOptionsFor(std::int64_t startPointUs)
{
    if (startPointUs <= 0) {
        return {};
    }
    return " -ss " + DecimalText(static_cast<double>(startPointUs) / 1000000.0);
}

void AddOption(std::string& options, const std::string& option)
{
    std::string text = option;
    if (option.find("-r") != std::string::npos || option.find("-aspect") != std::string::npos ||
        option.find("-t") != std::string::npos) {
        text = Trimmed(option);
        const auto blank = text.find(' ');
        if (blank != std::string::npos) {
            // The option's name is kept apart, since normalising would strip its letters. "-s
            // 320x240" never gets here and so keeps its "x".
            text = text.substr(0, blank) + " " + NormalisedValue(Trimmed(text.substr(blank + 1)));
        }
    }
    options += " " + text;
}

std::string EncoderOutputOptionsFor(const std::string& rateText, std::int64_t startPointUs, std::int64_t endPointUs,
                                    const imaging::SizeOptions& size)
{
    std::string options;
    AddOption(options, "-r " + rateText);
    AddOption(options, "-t " + DecimalText(static_cast<double>(endPointUs - startPointUs) / 1000000.0));
    if (!size.OriginalSize) {
        AddOption(options, "-s " + size.WidthText + "x" + size.HeightText);
    }
    return options;
}

std::string EncoderOutputName(const std::string& outputFolder, const std::string& videoPath)
{
    return outputFolder + kOutputSubfolder + FileNamePart(videoPath) + ".gif";
}

} // namespace velmora::run
