// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

#include "frames/Capture.h"
#include "frames/PictureEffect.h"
#include "frames/TimeWindow.h"
#include "imaging/OutputFormats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace velmora::cli {
namespace {

using imaging::BmpColors;
using imaging::GifQuality;
using imaging::IcoColors;
using imaging::Interpolation;
using imaging::OutputFormat;
using imaging::TgaColors;
using imaging::TiffColors;
using imaging::TiffCompression;

// The largest side accepted for --size: bigger pictures would not fit in memory anyway.
constexpr int kLargestSide = 16384;
// A GIF delay is a 16-bit count of hundredths of a second.
constexpr double kLongestGifDelay = 655.35;

std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A decimal number written with digits and at most one "." (no sign, no exponent), read the
// same way whatever the user's locale is.
std::optional<double> DecimalNumber(std::string_view text)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (point != std::string_view::npos && fraction.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    const bool wholeOk = whole.empty() || AllDigits(whole);
    const bool fractionOk = fraction.empty() || AllDigits(fraction);
    if (!wholeOk || !fractionOk || (whole.empty() && fraction.empty())) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> WholeNumber(std::string_view text)
{
    if (!AllDigits(text)) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Digits as microseconds, saturating: a time too large for int64 lies past any video anyway.
std::int64_t SaturatingMulAdd(std::int64_t base, std::int64_t factor, std::int64_t add)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t product = 0;
    if (__builtin_mul_overflow(base, factor, &product)) {
        return kMax;
    }
    std::int64_t sum = 0;
    if (__builtin_add_overflow(product, add, &sum)) {
        return kMax;
    }
    return sum;
}

std::optional<std::int64_t> DigitsValue(std::string_view digits)
{
    if (!AllDigits(digits)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = SaturatingMulAdd(value, 10, c - '0');
    }
    return value;
}

// "ss" or "ss.ffffff" as microseconds.
std::optional<std::int64_t> SecondsValue(std::string_view text)
{
    const std::size_t point = text.find('.');
    const auto whole = DigitsValue(text.substr(0, point));
    if (!whole) {
        return std::nullopt;
    }
    std::int64_t micros = 0;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (fraction.empty() || fraction.size() > 6 || !AllDigits(fraction)) {
            return std::nullopt;
        }
        std::string padded(fraction);
        padded.resize(6, '0');
        micros = *DigitsValue(padded);
    }
    return SaturatingMulAdd(*whole, 1'000'000, micros);
}

template <typename Value>
Value Choice(const std::string& option, const std::string& value, const std::map<std::string, Value>& choices)
{
    const auto found = choices.find(value);
    if (found != choices.end()) {
        return found->second;
    }
    std::string names;
    for (const auto& [name, unused] : choices) {
        names += names.empty() ? name : " | " + name;
    }
    throw UsageError(option + ": \"" + value + "\" is not one of " + names);
}

int IntegerInRange(const std::string& option, const std::string& value, int lowest, int highest)
{
    const auto number = WholeNumber(value);
    if (!number || *number < lowest || *number > highest) {
        throw UsageError(option + ": \"" + value + "\" is not a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest));
    }
    return *number;
}

PictureEffect EffectNamed(const std::string& value)
{
    const std::string wanted = Lowered(value);
    std::string names;
    for (int index = 0; index < PictureEffectCount; ++index) {
        const auto effect = static_cast<PictureEffect>(index);
        const std::string_view caption = EffectCaption(effect);
        if (Lowered(caption) == wanted) {
            return effect;
        }
        names += (names.empty() ? "" : ", ") + std::string(caption);
    }
    throw UsageError("--effect: \"" + value + "\" is not one of " + names);
}

void SetSize(CliOptions& options, const std::string& value)
{
    const std::size_t x = value.find_first_of("xX");
    const std::string width = value.substr(0, x);
    const std::string height = x == std::string::npos ? std::string{} : value.substr(x + 1);
    const auto w = WholeNumber(width);
    const auto h = WholeNumber(height);
    if (x == std::string::npos || !w || !h || *w < 1 || *h < 1 || *w > kLargestSide || *h > kLargestSide) {
        throw UsageError("--size: \"" + value + "\" is not WIDTHxHEIGHT with each side from 1 to " +
                         std::to_string(kLargestSide) + " pixels");
    }
    options.Size.OriginalSize = false;
    options.Size.WidthText = std::to_string(*w);
    options.Size.HeightText = std::to_string(*h);
}

std::uint32_t TransparentColour(const std::string& value)
{
    const bool hex = value.size() == 6 &&
                     std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!hex) {
        throw UsageError("--ico-transparent: \"" + value + "\" is not a colour RRGGBB in hexadecimal (e.g. FFFFFF)");
    }
    std::uint32_t rgb = 0;
    std::from_chars(value.data(), value.data() + value.size(), rgb, 16);
    return rgb;
}

using ValueSetter = std::function<void(CliOptions&, const std::string&)>;
using FlagSetter = std::function<void(CliOptions&)>;

const std::map<std::string, ValueSetter>& ValueOptions()
{
    static const std::map<std::string, ValueSetter> options{
        {"--output", [](CliOptions& o, const std::string& v) { o.OutputFolder = v; }},
        {"--format",
         [](CliOptions& o, const std::string& v) {
             std::map<std::string, OutputFormat> names;
             for (const imaging::OutputFormatInfo& format : imaging::kOutputFormats) {
                 names.emplace(format.CliName, format.Format);
             }
             o.Picture.FormatIndex = static_cast<int>(Choice<OutputFormat>("--format", v, names));
         }},
        {"--rate",
         [](CliOptions& o, const std::string& v) {
             const auto rate = DecimalNumber(v);
             if (!rate || *rate <= 0.0) {
                 throw UsageError("--rate: \"" + v + "\" is not a number of pictures per second above 0 (decimal with \".\")");
             }
             o.PicturesPerSecond = *rate;
         }},
        {"--start",
         [](CliOptions& o, const std::string& v) {
             o.StartUs = ParseTimeArgument(v);
             o.StartText = v;
             if (!o.StartUs) {
                 throw TimeUsageError("--start: \"" + v + "\" is not a time (hh:mm:ss, hh:mm:ss.fff or seconds)");
             }
         }},
        {"--end",
         [](CliOptions& o, const std::string& v) {
             o.EndUs = ParseTimeArgument(v);
             o.EndText = v;
             if (!o.EndUs) {
                 throw TimeUsageError("--end: \"" + v + "\" is not a time (hh:mm:ss, hh:mm:ss.fff or seconds)");
             }
         }},
        {"--capture",
         [](CliOptions& o, const std::string& v) {
             o.CaptureUs = ParseTimeArgument(v);
             o.CaptureText = v;
             if (!o.CaptureUs) {
                 throw TimeUsageError("--capture: \"" + v + "\" is not a time (hh:mm:ss, hh:mm:ss.fff or seconds)");
             }
         }},
        {"--save", [](CliOptions& o, const std::string& v) { o.SaveFile = v; }},
        {"--size", SetSize},
        {"--interpolation",
         [](CliOptions& o, const std::string& v) {
             o.Size.Filter = Choice<Interpolation>(
                 "--interpolation", v,
                 {{"smooth", Interpolation::Smooth}, {"sharpen", Interpolation::Sharpen}, {"sawtooth", Interpolation::Sawtooth}});
         }},
        {"--effect", [](CliOptions& o, const std::string& v) { o.Effect = EffectNamed(v); }},
        {"--jpeg-quality",
         [](CliOptions& o, const std::string& v) { o.Picture.JpegQuality = IntegerInRange("--jpeg-quality", v, 1, 100); }},
        {"--bmp-colors",
         [](CliOptions& o, const std::string& v) {
             o.Picture.Bmp = Choice<BmpColors>("--bmp-colors", v,
                                               {{"bw", BmpColors::BlackWhite},
                                                {"bw-dither", BmpColors::BlackWhiteDithered},
                                                {"16", BmpColors::Colors16},
                                                {"256", BmpColors::Colors256},
                                                {"24", BmpColors::TrueColor24}});
         }},
        {"--tga-colors",
         [](CliOptions& o, const std::string& v) {
             o.Picture.Tga = Choice<TgaColors>(
                 "--tga-colors", v,
                 {{"mono", TgaColors::Monochrome}, {"256", TgaColors::Colors256}, {"24", TgaColors::TrueColor24}});
         }},
        {"--tif-colors",
         [](CliOptions& o, const std::string& v) {
             o.Picture.Tiff = Choice<TiffColors>(
                 "--tif-colors", v,
                 {{"mono", TiffColors::Monochrome}, {"256", TiffColors::Colors256}, {"24", TiffColors::TrueColor24}});
         }},
        {"--tif-compression",
         [](CliOptions& o, const std::string& v) {
             o.Picture.TiffCompress = Choice<TiffCompression>("--tif-compression", v,
                                                              {{"none", TiffCompression::None},
                                                               {"lzw", TiffCompression::Lzw},
                                                               {"jpeg", TiffCompression::Jpeg},
                                                               {"zip", TiffCompression::Zip}});
         }},
        {"--ico-size",
         [](CliOptions& o, const std::string& v) {
             o.Picture.IcoSize = Choice<int>("--ico-size", v, {{"16", 16}, {"32", 32}, {"64", 64}});
         }},
        {"--ico-colors",
         [](CliOptions& o, const std::string& v) {
             o.Picture.Ico = Choice<IcoColors>(
                 "--ico-colors", v,
                 {{"16", IcoColors::Colors16}, {"256", IcoColors::Colors256}, {"16m", IcoColors::TrueColor32}});
         }},
        {"--ico-transparent",
         [](CliOptions& o, const std::string& v) {
             o.Picture.IcoTransparent = true;
             o.Picture.IcoTransparentRgb = TransparentColour(v);
         }},
        {"--gif-quality",
         [](CliOptions& o, const std::string& v) {
             o.Picture.Gif = Choice<GifQuality>("--gif-quality", v,
                                                {{"best", GifQuality::BestQuality},
                                                 {"win256", GifQuality::Windows256},
                                                 {"web216", GifQuality::Web216},
                                                 {"gray", GifQuality::GrayScale},
                                                 {"win20", GifQuality::Windows20},
                                                 {"gray4", GifQuality::WindowsGray4},
                                                 {"mono", GifQuality::Monochrome}});
         }},
        {"--gif-delay",
         [](CliOptions& o, const std::string& v) {
             const auto seconds = DecimalNumber(v);
             if (!seconds || *seconds > kLongestGifDelay) {
                 throw UsageError("--gif-delay: \"" + v + "\" is not a delay in seconds from 0 to 655.35 (decimal with \".\")");
             }
             o.GifDelaySeconds = *seconds;
         }},
        {"--overwrite",
         [](CliOptions& o, const std::string& v) {
             o.Overwrite = Choice<OverwritePolicy>("--overwrite", v,
                                                   {{"ask", OverwritePolicy::Ask},
                                                    {"replace", OverwritePolicy::Replace},
                                                    {"skip", OverwritePolicy::Skip},
                                                    {"cancel", OverwritePolicy::Cancel}});
         }},
    };
    return options;
}

const std::map<std::string, FlagSetter>& FlagOptions()
{
    static const std::map<std::string, FlagSetter> options{
        {"--probe", [](CliOptions& o) { o.Probe = true; }},
        {"--json", [](CliOptions& o) { o.Json = true; }},
        {"--quiet", [](CliOptions& o) { o.Quiet = true; }},
        {"--verbose", [](CliOptions& o) { o.Verbose = true; }},
        {"--help", [](CliOptions& o) { o.Help = true; }},
        {"--version", [](CliOptions& o) { o.Version = true; }},
        {"--tga-compress", [](CliOptions& o) { o.Picture.TgaCompressed = true; }},
        {"--no-dither", [](CliOptions& o) { o.Picture.GifDither = false; }},
        {"--os2-bitmap", [](CliOptions& o) { o.Os2Bitmap = true; }},
    };
    return options;
}

std::string LongName(const std::string& name)
{
    static const std::map<std::string, std::string> shortNames{
        {"-o", "--output"}, {"-f", "--format"}, {"-r", "--rate"}, {"-h", "--help"}};
    const auto found = shortNames.find(name);
    return found == shortNames.end() ? name : found->second;
}

// The options of a run that a capture has no use for: it writes one frame to its own file with
// the save parameters a fresh writer holds.
const std::set<std::string>& RunOnlyOptions()
{
    static const std::set<std::string> names{
        "--output",     "--format",       "--rate",        "--start",      "--end",
        "--probe",      "--jpeg-quality", "--bmp-colors",  "--tga-colors", "--tga-compress",
        "--tif-colors", "--tif-compression", "--ico-size", "--ico-colors", "--ico-transparent",
        "--gif-quality", "--gif-delay",   "--no-dither"};
    return names;
}

void CheckCapture(CliOptions& options, const std::set<std::string>& given)
{
    if (!options.CaptureUs && options.SaveFile.empty() && !options.Os2Bitmap) {
        return;
    }
    if (!options.CaptureUs) {
        throw UsageError(std::string(options.SaveFile.empty() ? "--os2-bitmap" : "--save") + " needs --capture T");
    }
    if (options.SaveFile.empty()) {
        throw UsageError("--capture needs --save FILE, the picture file to write");
    }
    for (const std::string& name : given) {
        if (RunOnlyOptions().count(name) != 0) {
            throw UsageError(name + " does not go with --capture: the capture writes one picture to the --save file, "
                                    "in the type its extension names");
        }
    }
    const imaging::SaveFileType preferred = options.Os2Bitmap ? imaging::SaveFileType::Os2Bmp : imaging::SaveFileType::Jpeg;
    const auto type = frames::SaveFileTypeForName(options.SaveFile, preferred);
    if (!type) {
        throw UsageError("--save: \"" + options.SaveFile + "\" does not end in the extension of a picture type; known: " +
                         frames::KnownCaptureExtensionsText());
    }
    if (options.Os2Bitmap && *type != imaging::SaveFileType::Os2Bmp) {
        throw UsageError("--os2-bitmap: \"" + options.SaveFile + "\" is not a bitmap file (.bmp or .dib)");
    }
    options.SaveType = *type;
}

} // namespace

std::optional<std::int64_t> ParseTimeArgument(const std::string& text)
{
    if (text.find(':') == std::string::npos) {
        return SecondsValue(text);
    }
    // A clock text is read as the time dialog reads its fields, so no field is limited to 59.
    // A negative time is none either: no window of the video starts or ends before it.
    const std::int64_t clock = frames::ParseClockText(text);
    if (clock < 0) {
        return std::nullopt;
    }
    return clock;
}

CliOptions ParseCommandLine(const std::vector<std::string>& arguments, bool stdinIsTerminal,
                            const std::string& currentFolder)
{
    CliOptions options;
    options.OutputFolder = currentFolder;
    std::optional<OverwritePolicy> overwrite;
    std::vector<std::string> videos;
    std::set<std::string> given;

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            videos.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> inlineValue;
        if (const std::size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        name = LongName(name);

        if (const auto flag = FlagOptions().find(name); flag != FlagOptions().end()) {
            if (inlineValue) {
                throw UsageError(name + " takes no value");
            }
            flag->second(options);
            given.insert(name);
            continue;
        }
        const auto valued = ValueOptions().find(name);
        if (valued == ValueOptions().end()) {
            throw UsageError("unknown option \"" + argument + "\"");
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            throw UsageError(name + " needs a value");
        }
        valued->second(options, value);
        given.insert(name);
        if (name == "--overwrite") {
            overwrite = options.Overwrite; // chosen: the terminal no longer decides the default
        }
    }

    if (options.Help || options.Version) {
        return options;
    }
    if (videos.empty()) {
        throw UsageError("no video given");
    }
    if (videos.size() > 1) {
        throw UsageError("one video at a time: \"" + videos[0] + "\" and \"" + videos[1] + "\" were given");
    }
    options.VideoPath = videos.front();
    CheckCapture(options, given);
    // libtiff's JPEG compression takes full-colour pictures only; the window's format dialog
    // offers the two together no more than this does.
    if (options.Picture.TiffCompress == TiffCompression::Jpeg && options.Picture.Tiff != TiffColors::TrueColor24) {
        throw UsageError("--tif-compression jpeg needs --tif-colors 24: JPEG compression needs 24-Bit True Color");
    }

    if (overwrite == OverwritePolicy::Ask && !stdinIsTerminal) {
        throw UsageError("--overwrite ask needs a terminal on standard input to read the answers; "
                         "use replace, skip or cancel in scripts");
    }
    options.Overwrite = overwrite.value_or(stdinIsTerminal ? OverwritePolicy::Ask : OverwritePolicy::Skip);
    return options;
}

std::vector<std::string> OptionNames()
{
    std::vector<std::string> names;
    for (const auto& [name, unused] : FlagOptions()) {
        names.push_back(name);
    }
    for (const auto& [name, unused] : ValueOptions()) {
        names.push_back(name);
    }
    return names;
}

} // namespace velmora::cli
