// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/EncoderOptionText.h"

#include "run/OutputNaming.h"

#include <array>
#include <cctype>
#include <charconv>

namespace velmora::run {
namespace {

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
    std::array<char, 64> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::general, 15);
    return error == std::errc{} ? std::string(text.data(), end) : std::string("0");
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
