// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptionTable.h"

#include "frames/Capture.h"
#include "frames/PictureEffect.h"
#include "imaging/ModernEncoders.h"
#include "imaging/OutputFormats.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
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
// The JPEG bounds feed both the range shown in the description of --jpeg-quality and the check in
// its store, so changing them here keeps the two in step.
constexpr int kLowestJpegQuality = 1;
constexpr int kHighestJpegQuality = 100;
// Shared by --webp-quality, --avif-quality and --jxl-quality; a new bound here moves the check and
// the description of all three at once.
constexpr int kLowestModernQuality = 1;
constexpr int kHighestModernQuality = 100;
// The lower end, 0, is written out where --avif-speed is stored and described, as is the 1 of
// --jxl-effort; these two constants hold just the upper ends.
constexpr int kFastestAvifSpeed = 10;
constexpr int kHighestJxlEffort = 9;
// The JPEG XL distance: 0 (lossless), else from the finest the encoder takes to the coarsest.
constexpr double kFinestJxlDistance = 0.1;
// The description and the complaint of --jxl-distance spell out 0.1 and 25 as text, so a change to
// either bound has to be made there too. The same goes for 655.35 in the complaint of --gif-delay.
constexpr double kCoarsestJxlDistance = 25.0;

// Where a description names its option's choices.
constexpr std::string_view kChoicesMark = "{choices}";

// Used on both sides of the --effect comparison, so that neither the caption nor the user's
// spelling decides the match. It works byte by byte, so a character of several bytes is not folded
// as a whole.
std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// An empty text gives false. WholeNumber relies on that to refuse a missing number, while
// DecimalNumber, where one side of the point may be empty, tests for emptiness itself.
bool AllDigits(std::string_view text)
{
    // std::all_of is true for an empty range, hence the separate test for emptiness in front of
    // it.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A decimal number written with digits and at most one "." (no sign, no exponent), read the
// same way whatever the user's locale is.
std::optional<double> DecimalNumber(std::string_view text)
{
    // Without a point, find gives npos and the substr below takes the whole text, so "12" becomes
    // whole "12" with an empty fraction.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // A second point is refused here: "1.2.3" splits into "1" and "2.3", and the fraction still
    // holds a point.
    if (point != std::string_view::npos && fraction.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    // Either side may be empty but not both: ".5" and "5." are numbers, "" and "." are not. The
    // digit tests also keep out signs, exponents, spaces and words such as "inf" or "nan", which
    // std::from_chars could otherwise read.
    const bool wholeOk = whole.empty() || AllDigits(whole);
    const bool fractionOk = fraction.empty() || AllDigits(fraction);
    if (!wholeOk || !fractionOk || (whole.empty() && fraction.empty())) {
        return std::nullopt;
    }
    double value = 0.0;
    // std::from_chars ignores the locale, unlike std::strtod, so the point stays the decimal sign
    // even where the user's language writes a comma.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Digits alone can still fail: a number too large for a double comes back as an error. The end
    // pointer is compared so that a partly read text never passes as a number.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Reads digits only, so "-1", "+5" and "1.0" give no value, while leading zeros are fine: "007" is
// 7. Callers can therefore rely on a result of 0 or more and need to check just their own bounds.
std::optional<int> WholeNumber(std::string_view text)
{
    if (!AllDigits(text)) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A row of digits too long for an int ends here: 2147483648 is reported as out of range where
    // int has 32 bits, and the caller treats it like any other bad number instead of getting a
    // wrapped value.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A default number as a user would type it: "1", "0.1".
std::string NumberText(double value)
{
    // std::to_chars writes the shortest text that reads back as the same double, at most 24
    // characters, so 32 are enough. It picks the exponent form when that is shorter (100000
    // becomes "1e+05"), which DecimalNumber would refuse; this suits small defaults such as 0.5.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string{};
}

// Puts the separator between names, not after the last: "a" and "b" with " | " give "a | b", and
// an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& names, std::string_view separator)
{
    std::string text;
    for (const std::string& name : names) {
        // A text that is still empty marks the first name, so this counts on the names not being
        // empty.
        text += (text.empty() ? "" : std::string(separator)) + name;
    }
    return text;
}

// The description with the choices, joined by `separator`, where it names them.
std::string WithChoices(std::string text, const std::vector<std::string>& choices, std::string_view separator)
{
    // The first mark alone is replaced, and a description without one is returned as it came, so
    // options whose text does not list their choices can go through here too.
    if (const std::size_t mark = text.find(kChoicesMark); mark != std::string::npos) {
        text.replace(mark, kChoicesMark.size(), Joined(choices, separator));
    }
    return text;
}

// Both bounds are included. The option's name is used for the complaint alone, so it has to be
// passed as the user typed it, dashes included.
int IntegerInRange(const std::string& option, const std::string& value, int lowest, int highest)
{
    const auto number = WholeNumber(value);
    // The test for a missing number comes first; the comparisons after it read the optional and
    // would be undefined on an empty one.
    if (!number || *number < lowest || *number > highest) {
        throw UsageError(option + ": \"" + value + "\" is not a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest));
    }
    return *number;
}

// Gives the colour as one number with red in the highest of the three bytes: "FF8000" becomes
// 0xFF8000, that is red 255, green 128, blue 0.
std::uint32_t TransparentColour(const std::string& value)
{
    // Exactly six digits, in either case. Short forms such as "FFF" and prefixes such as "#" or
    // "0x" are refused, because the length or a character does not fit.
    const bool hex = value.size() == 6 &&
                     std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!hex) {
        throw UsageError("--ico-transparent: \"" + value + "\" is not a colour RRGGBB in hexadecimal (e.g. FFFFFF)");
    }
    std::uint32_t rgb = 0;
    // The result needs no check: six hexadecimal digits were just confirmed, and their largest
    // value, 0xFFFFFF, fits in 32 bits.
    std::from_chars(value.data(), value.data() + value.size(), rgb, 16);
    return rgb;
}

// Handed to the table as the store of --size. The options are written after every check has
// passed, so a refused size leaves them as they were.
void SetSize(CliOptions& options, const std::string& value)
{
    // Splits at the first x in either case. "640x360" gives "640" and "360"; "640x360x2" gives
    // "640" and "360x2", and WholeNumber refuses the second half.
    const std::size_t x = value.find_first_of("xX");
    const std::string width = value.substr(0, x);
    const std::string height = x == std::string::npos ? std::string{} : value.substr(x + 1);
    const auto w = WholeNumber(width);
    const auto h = WholeNumber(height);
    // Order matters: the optionals are tested before they are read. Zero is refused by the lower
    // bound, and 16384 itself is still allowed.
    if (x == std::string::npos || !w || !h || *w < 1 || *h < 1 || *w > kLargestSide || *h > kLargestSide) {
        throw UsageError("--size: \"" + value + "\" is not WIDTHxHEIGHT with each side from 1 to " +
                         std::to_string(kLargestSide) + " pixels");
    }
    // Width and Height are set together with this flag, which otherwise says that the video's own
    // size is kept.
    options.Size.OriginalSize = false;
    options.Size.Width = *w;
    options.Size.Height = *h;
}

// Shared by --start, --end and --capture. It fills two fields, the parsed time and the text as
// typed, so that both always come from the same use of the option.
void SetTime(const std::string& option, const std::string& value, std::optional<std::int64_t>& time, std::string& text)
{
    time = ParseTimeArgument(value);
    text = value;
    // Throws its own type, TimeUsageError, where the other stores here throw UsageError. By this
    // point `time` is already empty and `text` holds the refused words, so the options are not to
    // be used after the throw.
    if (!time) {
        throw TimeUsageError(option + ": \"" + value + "\" is not a time (hh:mm:ss, hh:mm:ss.fff or seconds)");
    }
}

// Builds an option without a value. An empty shortName means there is no short form; FindOption
// depends on that. Value, Kind, Default and Choices keep what a fresh OptionEntry has.
OptionEntry Flag(std::string longName, std::string shortName, OptionGroup group, std::string text,
                 std::function<void(CliOptions&)> set, bool runOnly = false)
{
    OptionEntry entry;
    entry.Long = std::move(longName);
    entry.Short = std::move(shortName);
    entry.Text = std::move(text);
    entry.Group = group;
    entry.RunOnly = runOnly;
    // Wraps the setter so that flags and valued options share one signature for Store; the string
    // a caller passes is ignored for a flag.
    entry.Store = [set = std::move(set)](CliOptions& options, const std::string&) { set(options); };
    return entry;
}

// The named parts of an option that takes a value, filled in the table by position in braces. The
// order of the members is therefore part of their use: a new one belongs at the end, or the
// initialisers below shift. Members left off keep their defaults, so an entry that stops before
// the last one has RunOnly false.
struct Valued {
    std::string Long;
    std::string Short;
    std::string Value;
    ValueKind Kind = ValueKind::Text;
    OptionGroup Group = OptionGroup::Main;
    std::string Text;
    std::string Default;
    bool RunOnly = false;
};

// Takes `described` by value and moves its strings out, so a caller that still needs one of them,
// as ChoiceOption needs Long, must copy it first. The store checks the value itself and throws on
// a bad one; nothing here does.
OptionEntry ValueOption(Valued described, std::function<void(CliOptions&, const std::string&)> store)
{
    OptionEntry entry;
    entry.Long = std::move(described.Long);
    entry.Short = std::move(described.Short);
    entry.Value = std::move(described.Value);
    entry.Kind = described.Kind;
    entry.Group = described.Group;
    entry.Text = std::move(described.Text);
    entry.Default = std::move(described.Default);
    entry.RunOnly = described.RunOnly;
    entry.Store = std::move(store);
    return entry;
}

// A flag of a run that may take a threshold, a difference in percent above 0 up to 100; without one,
// `initial`.
OptionEntry OptionalValueFlag(std::string longName, std::string placeholder, std::string text, double initial,
                              std::function<void(CliOptions&, double)> set)
{
    OptionEntry entry;
    entry.Long = std::move(longName);
    entry.OptionalValue = std::move(placeholder);
    entry.Text = std::move(text);
    // The default shown comes from the same number the store falls back on, so the help cannot
    // drift from the behaviour.
    entry.Default = NumberText(initial);
    entry.Group = OptionGroup::Main;
    entry.RunOnly = true;
    // The name is copied from entry.Long because longName has already been moved from. The lambda
    // owns all it captures, as it runs long after this function has returned.
    entry.Store = [name = entry.Long, initial, set = std::move(set)](CliOptions& options, const std::string& value) {
        // An empty value stands for the flag given alone. It gets `initial` without the range
        // check below, so the constant passed in has to be a valid threshold itself.
        if (value.empty()) {
            set(options, initial);
            return;
        }
        const auto threshold = DecimalNumber(value);
        // 0 is refused and 100 accepted. DecimalNumber lets no sign through, so the lower test is
        // there for zero rather than for negative numbers.
        if (!threshold || *threshold <= 0.0 || *threshold > 100.0) {
            throw UsageError(name + ": \"" + value +
                             "\" is not a difference in percent above 0 and up to 100 (decimal with \".\")");
        }
        set(options, *threshold);
    };
    return entry;
}

// An option that takes one of a fixed set of names, each standing for one value. The default
// shown is the name of the value the options start with, unless `described` gives its own.
template <typename Value, typename Get, typename Set>
OptionEntry ChoiceOption(Valued described, std::vector<std::pair<std::string, Value>> choices, Get get, Set set)
{
    // The names keep the order of `choices`, which is the order the description and entry.Choices
    // show.
    std::vector<std::string> names;
    for (const auto& [name, unused] : choices) {
        names.push_back(name);
    }
    // Looks up the default by comparing each choice with a freshly made CliOptions, so changing a
    // field's initial value updates the shown default as well. If no choice stands for that value,
    // Default stays empty.
    if (described.Default.empty()) {
        const CliOptions initial;
        for (const auto& [name, value] : choices) {
            // The loop does not stop at a match, so if two names stood for one value, the later
            // name would be shown. `get` is used for this lookup alone and is not kept in the
            // store.
            if (value == get(initial)) {
                described.Default = name;
            }
        }
    }
    // Set here whatever the caller gave, so an option built by this function always counts as a
    // choice.
    described.Kind = ValueKind::Choice;
    described.Text = WithChoices(std::move(described.Text), names, " | ");
    // Copied before `described` is moved into ValueOption; the store needs the name for its
    // complaint.
    const std::string option = described.Long;
    // `choices` is captured by copy, since the caller's list is gone by the time an option is
    // parsed.
    OptionEntry entry = ValueOption(std::move(described), [option, choices, set](CliOptions& o, const std::string& v) {
        for (const auto& [name, value] : choices) {
            // An exact match, upper and lower case being different, unlike --effect. The names of
            // numbers are compared as text too: "032" does not match "32".
            if (name == v) {
                set(o, value);
                return;
            }
        }
        // The complaint lists the names in sorted order, as it always has.
        std::vector<std::string> sorted;
        for (const auto& [name, unused] : choices) {
            sorted.push_back(name);
        }
        // Sorted as text, not by value: for --bmp-colors the complaint reads 16 | 24 | 256 | bw |
        // bw-dither, while the help keeps the order of the table. A copy is sorted, so the order
        // of the choices is untouched.
        std::sort(sorted.begin(), sorted.end());
        throw UsageError(option + ": \"" + v + "\" is not one of " + Joined(sorted, " | "));
    });
    // Filled in after ValueOption, which does not know about choices.
    entry.Choices = std::move(names);
    return entry;
}

// --effect takes the effect captions, in the picker's order, in upper or lower case.
OptionEntry EffectOption()
{
    // A caption's place in this list is also the number of its PictureEffect. The loop below
    // counts from 0 to PictureEffectCount, so the enumerators have to run without gaps for that to
    // hold.
    std::vector<std::string> captions;
    for (int index = 0; index < PictureEffectCount; ++index) {
        captions.emplace_back(EffectCaption(static_cast<PictureEffect>(index)));
    }
    // The choices are joined with commas here, not with the bars ChoiceOption uses, and the
    // default is the caption of the effect a new CliOptions holds. RunOnly is left off and so
    // stays false.
    Valued described{"--effect", "", "NAME", ValueKind::Choice, OptionGroup::Main,
                     WithChoices("{choices}; upper or lower case", captions, ", "),
                     std::string(EffectCaption(CliOptions{}.Effect))};
    // Built straight on ValueOption instead of ChoiceOption because the names have to match in
    // either case.
    OptionEntry entry = ValueOption(std::move(described), [captions](CliOptions& o, const std::string& v) {
        const std::string wanted = Lowered(v);
        for (std::size_t index = 0; index < captions.size(); ++index) {
            if (Lowered(captions[index]) == wanted) {
                // Turns the position back into the effect, the reverse of the cast that filled
                // `captions`; leaving out or reordering captions would select the wrong effect.
                o.Effect = static_cast<PictureEffect>(index);
                return;
            }
        }
        throw UsageError("--effect: \"" + v + "\" is not one of " + Joined(captions, ", "));
    });
    // The choices keep the captions as written, not lowered, so they look as they do in the
    // description.
    entry.Choices = captions;
    return entry;
}

// --format takes the names of the format list, in its order.
OptionEntry FormatOption()
{
    // Built from imaging::kOutputFormats, so a format added there is accepted, listed and offered
    // as a choice without a change here.
    std::vector<std::pair<std::string, OutputFormat>> formats;
    for (const imaging::OutputFormatInfo& format : imaging::kOutputFormats) {
        formats.emplace_back(format.CliName, format.Format);
    }
    // The options keep the format as an int in FormatIndex, and the two lambdas cast between that
    // and OutputFormat. The empty Default makes ChoiceOption look up the name of the initial
    // format.
    return ChoiceOption<OutputFormat>(
        {"--format", "-f", "NAME", ValueKind::Choice, OptionGroup::Main, "{choices}", "", true}, formats,
        [](const CliOptions& o) { return static_cast<OutputFormat>(o.Picture.FormatIndex); },
        [](CliOptions& o, OutputFormat format) { o.Picture.FormatIndex = static_cast<int>(format); });
}

// Builds one entry for each option, grouped by what it acts on. A store runs when its option is
// used, so where several write the same field, the last one run decides: --every-frame, --frames,
// --key-frames and --scenes all set Frames.Mode.
std::vector<OptionEntry> MakeTable()
{
    // Read for the default texts below, so that numbers such as the rate and the qualities are
    // shown as the program really starts with them.
    const CliOptions initial;
    std::vector<OptionEntry> table;

    // ---- what to take and where to write it ----
    table.push_back(Flag("--probe", "", OptionGroup::Main,
                         "print the video's values (duration, rate, frame count, size) and exit; with --json one JSON "
                         "object with duration_us, frames_per_second, frame_count, frame_duration_us, width, height",
                         [](CliOptions& o) { o.Probe = true; }, true));
    table.push_back(ValueOption(
        {"--output", "-o", "DIR", ValueKind::Folder, OptionGroup::Main,
         "output folder; pictures go into DIR/OutputPics/, which is made when missing (DIR itself must exist)",
         "the current folder", true},
        [](CliOptions& o, const std::string& v) { o.OutputFolder = v; }));
    table.push_back(FormatOption());
    table.push_back(ValueOption(
        {"--rate", "-r", "N", ValueKind::Text, OptionGroup::Main,
         "pictures per second, a decimal number with \".\" such as 2 or 0.5", NumberText(initial.PicturesPerSecond),
         true},
        [](CliOptions& o, const std::string& v) {
            const auto rate = DecimalNumber(v);
            // "0" is a proper number to DecimalNumber, so zero has to be refused here; a rate of 0
            // would give no step between pictures.
            if (!rate || *rate <= 0.0) {
                throw UsageError("--rate: \"" + v + "\" is not a number of pictures per second above 0 (decimal with \".\")");
            }
            o.PicturesPerSecond = *rate;
        }));
    table.push_back(ValueOption(
        {"--every-frame", "", "N", ValueKind::Text, OptionGroup::Main,
         "instead of a rate: every Nth frame of the time window, the first frame at or after its start and every "
         "Nth after it. Frames are numbered from 0, the video's first picture, in the order they are shown",
         "", true},
        [](CliOptions& o, const std::string& v) {
            const auto every = WholeNumber(v);
            if (!every || *every < 1) {
                throw UsageError("--every-frame: \"" + v + "\" is not a whole number of frames from 1 up");
            }
            // Mode and step are set together and after the check, so a refused value does not
            // change the choice of frames.
            o.Frames.Mode = run::FrameChoiceMode::EveryNthFrame;
            o.Frames.EveryN = *every;
        }));
    table.push_back(ValueOption(
        {"--frames", "", "LIST", ValueKind::Text, OptionGroup::Main,
         "instead of a rate: the frames LIST names, numbers and ranges in rising order such as 0,10,20-30 (a range "
         "holds both its ends), whatever the time window",
         "", true},
        [](CliOptions& o, const std::string& v) {
            try {
                // Parsed before Mode is set below. If the list is malformed, the exception leaves
                // both the old list and the old mode in place.
                o.Frames.Frames = run::ParseFrameList(v);
            } catch (const std::invalid_argument& error) {
                // Turns the parser's exception into a UsageError naming the option, so that
                // callers meet one kind of error for bad values, whichever code found them.
                throw UsageError(std::string("--frames: ") + error.what());
            }
            o.Frames.Mode = run::FrameChoiceMode::FrameList;
        }));
    table.push_back(ValueOption(
        {"--times", "", "LIST", ValueKind::Text, OptionGroup::Main,
         "instead of a rate: for each time of LIST, in rising order such as 1.5,00:01:02.250, the first frame at or "
         "after it, times counted from the video's first picture, whatever the time window",
         "", true},
        [](CliOptions& o, const std::string& v) { SetTimeList(o.Frames, v); }));
    // Needs no value: the time window, set by --start and --end, does the limiting, so this store
    // has just the mode to change.
    table.push_back(Flag("--key-frames", "", OptionGroup::Main,
                         "instead of a rate: the video's key frames inside the time window, read without decoding the "
                         "frames between them",
                         [](CliOptions& o) { o.Frames.Mode = run::FrameChoiceMode::KeyFrames; }, true));
    table.push_back(OptionalValueFlag(
        "--scenes", "THRESHOLD",
        "instead of a rate: the first frame of each new shot inside the time window, and the window's first "
        "frame. A shot starts at a hard cut (a frame that differs from the one before by THRESHOLD and by three "
        "times the recent motion, and still differs three frames later, so that a flash of one or two frames "
        "starts none) or at the end of a fade (four or more frames in a row that each spread the picture's light and "
        "colours anew, far more than motion does). THRESHOLD is a difference in percent, from above 0 to 100, of the "
        "frames' pictures reduced to 64 x 36: two shots of different things differ by 10 or more, the frames of "
        "one moving shot by less than 5",
        run::kDefaultSceneThreshold, [](CliOptions& o, double threshold) {
            o.Frames.Mode = run::FrameChoiceMode::Scenes;
            o.Frames.SceneThreshold = threshold;
        }));
    // Sets a flag beside Frames.Mode rather than a mode of its own, because it refines a rate or
    // --every-frame and does not replace them.
    table.push_back(Flag("--sharpest", "", OptionGroup::Main,
                         "with a rate or --every-frame: of the frames of each interval (a step of time, or N frames) "
                         "the sharpest, by the variance of the Laplacian of its light, instead of the first. Every "
                         "frame of the time window is decoded. The index file gives each picture its sharpness",
                         [](CliOptions& o) { o.Frames.Sharpest = true; }, true));
    // Leaves Frames.Mode alone, so it combines with whichever choice of frames is in force. Given
    // without a number, it stores run::kDefaultSimilarThreshold.
    table.push_back(OptionalValueFlag(
        "--skip-similar", "THRESHOLD",
        "with any choice of frames: a picture that differs from the last one written by less than THRESHOLD (a "
        "difference in percent as for --scenes) is left out, and counted as such: a still video, or a slide "
        "shown for a while, gives one picture",
        run::kDefaultSimilarThreshold, [](CliOptions& o, double threshold) { o.Frames.SkipSimilarBelow = threshold; }));
    table.push_back(ValueOption(
        {"--name", "", "TEMPLATE", ValueKind::Text, OptionGroup::Main,
         "names of the numbered picture files, the extension added: {base} the video's name without extension, {n} "
         "the picture's number padded as by default, {frame} the frame's number ({frame:06} padded to 6 digits), "
         "{time} the frame's time as hh-mm-ss.mmm. It needs {n} or {frame}, so that no two pictures share a name; "
         "by rate, where two pictures may show one frame, {n}",
         run::PictureNameTemplate::kDefault, true},
        [](CliOptions& o, const std::string& v) {
            try {
                // The object is made for its constructor's check and dropped at once: a bad
                // template throws here, while the command line is read, rather than when the first
                // picture is named. The options keep the text.
                run::PictureNameTemplate{v};
            } catch (const std::invalid_argument& error) {
                throw UsageError("--name: \"" + v + "\": " + error.what());
            }
            o.NameTemplate = v;
        }));
    // The default is given as "none", so ChoiceOption does not look it up; if the initial value of
    // Index changes, this text has to follow.
    table.push_back(ChoiceOption<run::FrameIndexFormat>(
        {"--index", "", "F", ValueKind::Choice, OptionGroup::Main,
         "also write an index of the pictures, {choices}, as OutputPics/NAME.frames.csv or .json (NAME the video's "
         "name without extension, replaced when it exists): for each picture its number, file, frame number, time "
         "in seconds and whether it is a key frame",
         "none", true},
        {{"none", run::FrameIndexFormat::None}, {"csv", run::FrameIndexFormat::Csv}, {"json", run::FrameIndexFormat::Json}},
        [](const CliOptions& o) { return o.Index; }, [](CliOptions& o, run::FrameIndexFormat f) { o.Index = f; }));
    table.push_back(ValueOption(
        {"--start", "", "T", ValueKind::Text, OptionGroup::Main,
         "start of the time window; T is \"hh:mm:ss\", \"hh:mm:ss.fff\" or seconds such as 90 or 12.5",
         "the start of the video", true},
        [](CliOptions& o, const std::string& v) { SetTime("--start", v, o.StartUs, o.StartText); }));
    // No comparison with --start is made here, since the two may come in either order; each store
    // sees its own value alone.
    table.push_back(ValueOption({"--end", "", "T", ValueKind::Text, OptionGroup::Main,
                                 "end of the time window, written as for --start", "the end of the video", true},
                                [](CliOptions& o, const std::string& v) { SetTime("--end", v, o.EndUs, o.EndText); }));
    // SetSize already has the signature of a store, so it is passed directly. The default is a
    // text, because a new CliOptions means the video's size and not a fixed pair of numbers.
    table.push_back(ValueOption({"--size", "", "WxH", ValueKind::Text, OptionGroup::Main,
                                 "picture size in pixels, e.g. 640x360", "the video's size"},
                                SetSize));
    // Stored even without --size, and in any order with it, because the filter and the sides are
    // separate fields of Size.
    table.push_back(ChoiceOption<Interpolation>(
        {"--interpolation", "", "M", ValueKind::Choice, OptionGroup::Main, "{choices}, the filter used by --size", ""},
        {{"smooth", Interpolation::Smooth}, {"sharpen", Interpolation::Sharpen}, {"sawtooth", Interpolation::Sawtooth}},
        [](const CliOptions& o) { return o.Size.Filter; },
        [](CliOptions& o, Interpolation filter) { o.Size.Filter = filter; }));
    table.push_back(EffectOption());
    table.push_back(ChoiceOption<imaging::ToneMapping>(
        {"--tonemap", "", "M", ValueKind::Choice, OptionGroup::Main,
         "{choices}: auto maps the light of an HDR video (PQ or HLG) into an ordinary screen's range; off "
         "takes its samples as they are",
         ""},
        {{"auto", imaging::ToneMapping::Auto}, {"off", imaging::ToneMapping::Off}},
        [](const CliOptions& o) { return o.Picture.ToneMap.Mode; },
        [](CliOptions& o, imaging::ToneMapping mode) { o.Picture.ToneMap.Mode = mode; }));
    table.push_back(ChoiceOption<imaging::ToneCurve>(
        {"--tonemap-curve", "", "C", ValueKind::Choice, OptionGroup::Main,
         "{choices}: how --tonemap auto lowers light above white; mobius keeps every level up to near white, "
         "bt2390 (ITU-R BT.2390) starts lower and keeps more of the highlights",
         ""},
        {{"mobius", imaging::ToneCurve::Mobius}, {"bt2390", imaging::ToneCurve::Bt2390}},
        [](const CliOptions& o) { return o.Picture.ToneMap.Curve; },
        [](CliOptions& o, imaging::ToneCurve curve) { o.Picture.ToneMap.Curve = curve; }));

    // ---- each format's own options ----
    table.push_back(ValueOption(
        {"--jpeg-quality", "", "N", ValueKind::Text, OptionGroup::Format,
         std::to_string(kLowestJpegQuality) + ".." + std::to_string(kHighestJpegQuality),
         std::to_string(initial.Picture.JpegQuality), true},
        [](CliOptions& o, const std::string& v) {
            // The same constants as in the description above, so the range promised and the range
            // enforced are one.
            o.Picture.JpegQuality = IntegerInRange("--jpeg-quality", v, kLowestJpegQuality, kHighestJpegQuality);
        }));
    table.push_back(ChoiceOption<BmpColors>(
        {"--bmp-colors", "", "C", ValueKind::Choice, OptionGroup::Format, "{choices}", "", true},
        {{"bw", BmpColors::BlackWhite},
         {"bw-dither", BmpColors::BlackWhiteDithered},
         {"16", BmpColors::Colors16},
         {"256", BmpColors::Colors256},
         {"24", BmpColors::TrueColor24}},
        [](const CliOptions& o) { return o.Picture.Bmp; }, [](CliOptions& o, BmpColors colors) { o.Picture.Bmp = colors; }));
    table.push_back(ChoiceOption<TgaColors>(
        {"--tga-colors", "", "C", ValueKind::Choice, OptionGroup::Format, "{choices}", "", true},
        {{"mono", TgaColors::Monochrome}, {"256", TgaColors::Colors256}, {"24", TgaColors::TrueColor24}},
        [](const CliOptions& o) { return o.Picture.Tga; }, [](CliOptions& o, TgaColors colors) { o.Picture.Tga = colors; }));
    // Can switch compression on but not off; without the flag, the field keeps the value
    // CliOptions starts with.
    table.push_back(Flag("--tga-compress", "", OptionGroup::Format, "run-length compressed Targa files",
                         [](CliOptions& o) { o.Picture.TgaCompressed = true; }, true));
    table.push_back(ChoiceOption<TiffColors>(
        {"--tif-colors", "", "C", ValueKind::Choice, OptionGroup::Format, "{choices}", "", true},
        {{"mono", TiffColors::Monochrome}, {"256", TiffColors::Colors256}, {"24", TiffColors::TrueColor24}},
        [](const CliOptions& o) { return o.Picture.Tiff; },
        [](CliOptions& o, TiffColors colors) { o.Picture.Tiff = colors; }));
    table.push_back(ChoiceOption<TiffCompression>(
        {"--tif-compression", "", "C", ValueKind::Choice, OptionGroup::Format, "{choices}", "", true},
        {{"none", TiffCompression::None},
         {"lzw", TiffCompression::Lzw},
         {"jpeg", TiffCompression::Jpeg},
         {"zip", TiffCompression::Zip}},
        [](const CliOptions& o) { return o.Picture.TiffCompress; },
        [](CliOptions& o, TiffCompression compression) { o.Picture.TiffCompress = compression; }));
    // A choice and not a range, although the values are numbers: 48 is refused because it is not
    // in the list. Each name is paired with its int, so nothing is parsed.
    table.push_back(ChoiceOption<int>(
        {"--ico-size", "", "N", ValueKind::Choice, OptionGroup::Format, "{choices}", "", true},
        {{"16", 16}, {"32", 32}, {"64", 64}}, [](const CliOptions& o) { return o.Picture.IcoSize; },
        [](CliOptions& o, int side) { o.Picture.IcoSize = side; }));
    // RunOnly is left off, unlike most of this group, because the depth also applies to a picture
    // written by --save.
    table.push_back(ChoiceOption<int>(
        {"--depth", "", "BITS", ValueKind::Choice, OptionGroup::Format,
         "{choices}: bits a sample of PNG and full colour TIFF pictures (-f png, -f tif, or a --save file of "
         "those types) from a video of 10 or 12 bits, at its own size and without --effect; 16 keeps the "
         "video's own samples and colours, not tone mapped, tagged with their colour description (cICP in "
         "PNG, an ICC profile in TIFF). A TIFF of PQ or HLG video keeps 8 bits and is tone mapped: no TIFF "
         "colour profile describes such light",
         ""},
        {{"8", 8}, {"16", 16}}, [](const CliOptions& o) { return o.Picture.Depth; },
        [](CliOptions& o, int bits) { o.Picture.Depth = bits; }));
    table.push_back(ChoiceOption<IcoColors>(
        {"--ico-colors", "", "C", ValueKind::Choice, OptionGroup::Format, "{choices}", "", true},
        {{"16", IcoColors::Colors16}, {"256", IcoColors::Colors256}, {"16m", IcoColors::TrueColor32}},
        [](const CliOptions& o) { return o.Picture.Ico; }, [](CliOptions& o, IcoColors colors) { o.Picture.Ico = colors; }));
    // One option fills two fields: whether a colour is transparent at all, and which one. A
    // separate flag is needed because 000000 is a colour like any other and could not stand for
    // "none".
    table.push_back(ValueOption({"--ico-transparent", "", "RRGGBB", ValueKind::Text, OptionGroup::Format,
                                 "this colour becomes transparent in icons, e.g. FFFFFF", "", true},
                                [](CliOptions& o, const std::string& v) {
                                    o.Picture.IcoTransparent = true;
                                    o.Picture.IcoTransparentRgb = TransparentColour(v);
                                }));
    table.push_back(ChoiceOption<GifQuality>(
        {"--gif-quality", "", "Q", ValueKind::Choice, OptionGroup::Format,
         "{choices}; win256 writes the GIF through FFmpeg's own GIF encoder in one pass, with FFmpeg's colours, at "
         "100 pictures per second at most",
         "", true},
        {{"best", GifQuality::BestQuality},
         {"win256", GifQuality::Windows256},
         {"web216", GifQuality::Web216},
         {"gray", GifQuality::GrayScale},
         {"win20", GifQuality::Windows20},
         {"gray4", GifQuality::WindowsGray4},
         {"mono", GifQuality::Monochrome}},
        [](const CliOptions& o) { return o.Picture.Gif; }, [](CliOptions& o, GifQuality quality) { o.Picture.Gif = quality; }));
    table.push_back(ValueOption({"--gif-delay", "", "SECONDS", ValueKind::Text, OptionGroup::Format,
                                 "time each picture of an animated GIF, animated WebP or APNG is shown, kept in hundredths; "
                                 "at least 0.02, as viewers play shorter delays as 0.1",
                                 NumberText(initial.GifDelaySeconds), true},
                                [](CliOptions& o, const std::string& v) {
                                    const auto seconds = DecimalNumber(v);
                                    // Only the upper bound needs a test, as DecimalNumber never
                                    // gives a negative number. 655.35 is 65535 hundredths, the
                                    // most a 16-bit count holds, so 655.35 passes and 655.36 is
                                    // refused.
                                    if (!seconds || *seconds > kLongestGifDelay) {
                                        throw UsageError("--gif-delay: \"" + v +
                                                         "\" is not a delay in seconds from 0 to 655.35 (decimal with \".\")");
                                    }
                                    o.GifDelaySeconds = *seconds;
                                }));
    // The flag is worded as a negative and so stores false: dithering stays as it started unless
    // the user gives this option.
    table.push_back(Flag("--no-dither", "", OptionGroup::Format, "GIF colours without dithering",
                         [](CliOptions& o) { o.Picture.GifDither = false; }, true));
    table.push_back(ValueOption(
        {"--webp-quality", "", "N", ValueKind::Text, OptionGroup::Format,
         "quality of lossy WebP and animated WebP pictures, " + std::to_string(kLowestModernQuality) + ".." +
             std::to_string(kHighestModernQuality),
         std::to_string(initial.Picture.WebpQuality), true},
        [](CliOptions& o, const std::string& v) {
            // Checked once and kept in a variable, because still and animated WebP pictures have
            // separate quality fields and must get the same number.
            const int quality = IntegerInRange("--webp-quality", v, kLowestModernQuality, kHighestModernQuality);
            o.Picture.WebpQuality = quality;
            o.Picture.AnimatedWebpQuality = quality;
        }));
    table.push_back(Flag("--lossless", "", OptionGroup::Format,
                         "WebP, animated WebP and JPEG XL pictures without loss: every pixel exact (an APNG is always "
                         "lossless)",
                         [](CliOptions& o) {
                             // Lossless is a separate field for each format. The flag sets all
                             // three without asking which format is in use, so it works whether it
                             // comes before or after --format.
                             o.Picture.WebpLossless = true;
                             o.Picture.AnimatedWebpLossless = true;
                             o.Picture.JxlLossless = true;
                         },
                         true));
    table.push_back(ValueOption(
        {"--avif-quality", "", "N", ValueKind::Text, OptionGroup::Format,
         "quality of AVIF pictures, " + std::to_string(kLowestModernQuality) + ".." +
             std::to_string(kHighestModernQuality) + " (100 the finest)",
         std::to_string(initial.Picture.AvifQuality), true},
        [](CliOptions& o, const std::string& v) {
            o.Picture.AvifQuality = IntegerInRange("--avif-quality", v, kLowestModernQuality, kHighestModernQuality);
        }));
    // The scale runs the other way from --jxl-effort below: here the highest number is the
    // fastest, there it is the slowest.
    table.push_back(ValueOption(
        {"--avif-speed", "", "N", ValueKind::Text, OptionGroup::Format,
         "speed of the AVIF encoder, 0 (slowest, smallest files) .. " + std::to_string(kFastestAvifSpeed) + " (fastest)",
         std::to_string(initial.Picture.AvifSpeed), true},
        [](CliOptions& o, const std::string& v) {
            o.Picture.AvifSpeed = IntegerInRange("--avif-speed", v, 0, kFastestAvifSpeed);
        }));
    table.push_back(ValueOption(
        {"--jxl-distance", "", "D", ValueKind::Text, OptionGroup::Format,
         "distance of lossy JPEG XL pictures, a decimal number with \".\": 0 is lossless, else 0.1 (finest) .. 25; "
         "1 is visually lossless",
         NumberText(initial.Picture.JxlDistance), true},
        [](CliOptions& o, const std::string& v) {
            const auto distance = DecimalNumber(v);
            // Accepts 0 and the range from 0.1 to 25, but nothing in between: 0.05 is refused,
            // while 0, 0.1 and 25 pass.
            if (!distance || (*distance != 0.0 && (*distance < kFinestJxlDistance || *distance > kCoarsestJxlDistance))) {
                throw UsageError("--jxl-distance: \"" + v +
                                 "\" is not 0 (lossless) or a distance from 0.1 to 25 (decimal with \".\")");
            }
            // An exact comparison is right here, as "0", "0.0" and ".0" all read as exactly 0.
            // Zero is stored as the lossless flag, and JxlDistance keeps its former value, so that
            // field never receives a 0 from this option.
            if (*distance == 0.0) {
                o.Picture.JxlLossless = true;
            } else {
                o.Picture.JxlDistance = *distance;
            }
        }));
    table.push_back(ValueOption(
        {"--jxl-quality", "", "N", ValueKind::Text, OptionGroup::Format,
         "quality of lossy JPEG XL pictures, " + std::to_string(kLowestModernQuality) + ".." +
             std::to_string(kHighestModernQuality) + ", in place of --jxl-distance: 90 is distance 1, 100 is 0.1",
         "", true},
        [](CliOptions& o, const std::string& v) {
            // Quality is not kept as such: it is turned into a distance and stored in the field
            // --jxl-distance uses. If both options are given, the one stored last decides the
            // distance.
            o.Picture.JxlDistance = imaging::JxlDistanceForQuality(
                IntegerInRange("--jxl-quality", v, kLowestModernQuality, kHighestModernQuality));
        }));
    table.push_back(ValueOption(
        {"--jxl-effort", "", "N", ValueKind::Text, OptionGroup::Format,
         "effort of the JPEG XL encoder, 1 (fastest) .. " + std::to_string(kHighestJxlEffort) + " (smallest files)",
         std::to_string(initial.Picture.JxlEffort), true},
        [](CliOptions& o, const std::string& v) {
            // The lowest effort is 1, not 0 as for --avif-speed, so "0" is refused here.
            o.Picture.JxlEffort = IntegerInRange("--jxl-effort", v, 1, kHighestJxlEffort);
        }));

    // ---- one frame as one picture ----
    table.push_back(ValueOption(
        {"--capture", "", "T", ValueKind::Text, OptionGroup::Capture,
         "the first frame at or after T (as for --start), resized by --size and --interpolation and given the --effect", ""},
        [](CliOptions& o, const std::string& v) { SetTime("--capture", v, o.CaptureUs, o.CaptureText); }));
    // The list of extensions in the description is asked from frames, so it follows the types the
    // capture code knows. The store takes the name as it is and does not look at its extension.
    table.push_back(ValueOption(
        {"--save", "", "FILE", ValueKind::File, OptionGroup::Capture,
         "the picture file to write; its extension names the type: " + frames::KnownCaptureExtensionsText() +
             "; written with the default settings of each type (JPEG quality 80, 24-bit colour, lossless JPEG "
             "2000, WebP quality 90, AVIF quality 80, JPEG XL distance 1), as the window's first capture",
         ""},
        [](CliOptions& o, const std::string& v) { o.SaveFile = v; }));
    // Works on the file of --save; the store does not check that one was given, as --save may
    // still follow on the command line.
    table.push_back(Flag("--os2-bitmap", "", OptionGroup::Capture,
                         "write a .bmp or .dib FILE as an OS/2 bitmap, not a Windows bitmap",
                         [](CliOptions& o) { o.Os2Bitmap = true; }));

    // ---- how the run behaves ----
    table.push_back(ChoiceOption<OverwritePolicy>(
        {"--overwrite", "", "A", ValueKind::Choice, OptionGroup::Running,
         "what to do when a picture file already exists: {choices}. \"ask\" asks on the terminal for every existing "
         "file: r = replace, a = replace all, s = skip, c = cancel the run.",
         // The parser's default follows standard input, so no value of the options stands for it.
         "ask when standard input is a terminal, otherwise skip"},
        {{"ask", OverwritePolicy::Ask},
         {"replace", OverwritePolicy::Replace},
         {"skip", OverwritePolicy::Skip},
         {"cancel", OverwritePolicy::Cancel}},
        [](const CliOptions& o) { return o.Overwrite; },
        [](CliOptions& o, OverwritePolicy policy) { o.Overwrite = policy; }));
    table.push_back(Flag("--json", "", OptionGroup::Running,
                         "print a JSON summary on standard output at the end: pictures_written, skipped, last_file "
                         "(the last file this run wrote, null when it wrote none), frames (for each picture written: "
                         "picture, file, frame, time in seconds, key). A byte of a file name that is not "
                         "UTF-8 is written as the escape \\udcXX, XX being the byte in hexadecimal (as Python's "
                         "\"surrogateescape\" reads it)",
                         [](CliOptions& o) { o.Json = true; }));
    table.push_back(Flag("--quiet", "", OptionGroup::Running,
                         "no progress bar (it is shown on standard error only when that is a terminal)",
                         [](CliOptions& o) { o.Quiet = true; }));
    table.push_back(Flag("--verbose", "", OptionGroup::Running,
                         "show the FFmpeg libraries' own warnings and errors (such as those on a damaged video) on "
                         "standard error; without it they are not shown",
                         [](CliOptions& o) { o.Verbose = true; }));
    // This store and that of --version just note the wish. Printing and exiting are left to the
    // code that reads the options, so the rest of the command line can still be parsed.
    table.push_back(Flag("--help", "-h", OptionGroup::Running, "show this text and exit",
                         [](CliOptions& o) { o.Help = true; }));
    table.push_back(Flag("--version", "", OptionGroup::Running, "print the version and exit",
                         [](CliOptions& o) { o.Version = true; }));
    // Callers reach the table through OptionTable, which makes it once.
    return table;
}

} // namespace

// Gives the one shared table. Being const and never rebuilt, it lets callers keep references and
// pointers to its entries for as long as the program runs.
const std::vector<OptionEntry>& OptionTable()
{
    // Made on the first call, and the language guarantees that threads calling at the same time
    // wait for a single construction. Making it here instead of at namespace scope also avoids
    // depending on the order in which globals of other sources are set up.
    static const std::vector<OptionEntry> table = MakeTable();
    return table;
}

// Finds an option by its long or short name, dashes included and case respected: "--size" and "-o"
// are found, "size" and "-O" are not. The name must come without any value attached. The search is
// linear, which is enough for a table of this length.
const OptionEntry* FindOption(std::string_view name)
{
    for (const OptionEntry& entry : OptionTable()) {
        // The test for an empty Short matters: many entries have none, and without it an empty
        // name would match the first of them.
        if (entry.Long == name || (!entry.Short.empty() && entry.Short == name)) {
            // The pointer leads into the static table, so the caller does not own it and must not
            // delete it.
            return &entry;
        }
    }
    // An unknown name is not an error here; the caller has to test for null before using the
    // result.
    return nullptr;
}

} // namespace velmora::cli
