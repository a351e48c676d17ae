// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliOptions.h"

#include "cli/CliOptionTable.h"

#include "frames/Capture.h"
#include "frames/TimeWindow.h"
#include "imaging/OutputFormats.h"
#include "run/TimeText.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <set>
#include <string_view>

namespace velmora::cli {
namespace {

// Runs once the whole command line has been read, because each rule here joins several options
// that may come in any order. On success it has one lasting effect: SaveType is set from the
// file's extension.
void CheckCapture(CliOptions& options, const std::set<std::string>& given)
{
    // With none of the three capture options set this is an ordinary run and SaveType keeps its
    // default. An empty SaveFile counts as no --save.
    if (!options.CaptureUs && options.SaveFile.empty() && !options.Os2Bitmap) {
        return;
    }
    // At least one of the three is set here, so without a capture time an empty SaveFile means
    // that --os2-bitmap alone led to this point.
    if (!options.CaptureUs) {
        throw UsageError(std::string(options.SaveFile.empty() ? "--os2-bitmap" : "--save") + " needs --capture T");
    }
    if (options.SaveFile.empty()) {
        throw UsageError("--capture needs --save FILE, the picture file to write");
    }
    // The names in the set are long names taken from table entries, so FindOption finds each one
    // and its result is used without a null check. The set is sorted: of several run-only options
    // the first by name is reported, not the first typed.
    for (const std::string& name : given) {
        if (FindOption(name)->RunOnly) {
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
    // Without this check, "--os2-bitmap --save a.png" would go on with the type found for the
    // extension and drop the bitmap request without a word.
    if (options.Os2Bitmap && *type != imaging::SaveFileType::Os2Bmp) {
        throw UsageError("--os2-bitmap: \"" + options.SaveFile + "\" is not a bitmap file (.bmp or .dib)");
    }
    options.SaveType = *type;
}

// Digits with at most one "." among them: a number, never a file name one would give.
bool IsPlainNumber(const std::string& text)
{
    // The unsigned char parameter matters: isdigit is undefined for negative values, which a plain
    // char can hold for bytes outside ASCII.
    const bool digitsAndPoint = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isdigit(c) != 0 || c == '.';
    });
    // "12", "12.5", ".5" and "5." pass; "", ".", "1.2.3" and "-3" do not.
    return digitsAndPoint && std::count(text.begin(), text.end(), '.') <= 1 && text != ".";
}

// The options that each choose the frames of a run: one of them at most.
void CheckFrameChoice(const CliOptions& options, const std::set<std::string>& given)
{
    // Filled in the order of the list below, not as typed: "--scenes --rate 2" is reported as
    // "--rate and --scenes". Of three or more, only the first two are named.
    std::vector<std::string> choosers;
    for (const char* name : {"--rate", "--every-frame", "--frames", "--times", "--key-frames", "--scenes"}) {
        if (given.count(name) != 0) {
            choosers.emplace_back(name);
        }
    }
    if (choosers.size() > 1) {
        throw UsageError(choosers[0] + " and " + choosers[1] + " do not go together: each chooses the frames of the run");
    }
    const bool byIntervals = options.Frames.Mode == run::FrameChoiceMode::PicturesPerSecond ||
                             options.Frames.Mode == run::FrameChoiceMode::EveryNthFrame;
    // front() needs a chooser to be there: a mode outside the two interval modes has to come from
    // an option in the list above. A new option that sets such a mode must be added to that list
    // too.
    if (options.Frames.Sharpest && !byIntervals) {
        throw UsageError("--sharpest and " + choosers.front() +
                         " do not go together: --sharpest takes the sharpest frame of each interval of a rate or of "
                         "--every-frame");
    }
    // The sharpest frames of the intervals are all different frames, as frames chosen by number are.
    const bool framesMayRepeat = options.Frames.ByRate() && !options.Frames.ByContent();
    // The name template is judged here rather than when --name is read, since the answer depends
    // on the frame choice, which may come later on the command line. An empty refusal means the
    // template is accepted.
    if (const std::string refusal =
            run::NameTemplateRefusal(run::PictureNameTemplate(options.NameTemplate), framesMayRepeat);
        !refusal.empty()) {
        throw UsageError("--name: \"" + options.NameTemplate + "\": " + refusal);
    }
    const imaging::OutputFormatInfo* format = imaging::FindOutputFormat(options.Picture.FormatIndex);
    const bool animated = format != nullptr && imaging::WritesOneFile(format->Format);
    for (const char* name : {"--name", "--index"}) {
        if (animated && given.count(name) != 0) {
            // The last branch takes whatever one-file format is left, so a further such format
            // needs its own name here.
            const std::string_view file = format->Format == imaging::OutputFormat::AnimatedGif    ? "the animated GIF"
                                          : format->Format == imaging::OutputFormat::AnimatedWebp ? "the animated WebP"
                                                                                                  : "the animated PNG";
            throw UsageError(std::string(name) + " does not go with " + std::string(file) +
                             ": it names numbered picture files");
        }
    }
}

} // namespace

// Turns the std::invalid_argument of the run's own parser into a UsageError that names the option,
// so callers have one error type to handle.
void SetTimeList(run::FrameChoice& choice, const std::string& text)
{
    try {
        run::SetTimeList(choice, text);
    } catch (const std::invalid_argument& error) {
        throw UsageError(std::string("--times: ") + error.what());
    }
}

std::optional<std::int64_t> ParseTimeArgument(const std::string& text)
{
    return run::ParseTimeText(text);
}

// Works in two stages: the loop lets each table entry check and store its own value, then the
// rules that span several options are checked on the finished result.
CliOptions ParseCommandLine(const std::vector<std::string>& arguments, bool stdinIsTerminal,
                            const std::string& currentFolder)
{
    CliOptions options;
    options.OutputFolder = currentFolder;
    // Kept apart from options.Overwrite, whose default of Skip could not be told from a Skip the
    // user asked for.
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
        // Only long names are split, and at the first "=": "--name=a=b" gives the value "a=b", and
        // "--name=" gives an empty value instead of taking the next argument.
        if (const std::size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        } else if (argument.size() > 2 && argument[1] != '-') {
            // A short name with its value attached, as getopt reads "-r2" and "-fpng".
            const OptionEntry* attached = FindOption(argument.substr(0, 2));
            // Only an option that takes a value is split. A flag with more letters after it stays
            // whole and is looked up under that full text.
            if (attached != nullptr && attached->Kind != ValueKind::None) {
                name = argument.substr(0, 2);
                inlineValue = argument.substr(2);
            }
        }
        const OptionEntry* option = FindOption(name);
        if (option == nullptr) {
            throw UsageError("unknown option \"" + argument + "\"");
        }
        // From here on "-o" and "--output" are the same name; the checks after the loop look for
        // long names only.
        name = option->Long;

        if (option->Kind == ValueKind::None) {
            if (inlineValue && option->OptionalValue.empty()) {
                throw UsageError(name + " takes no value");
            }
            std::string value = inlineValue.value_or(std::string{});
            // The next argument is the optional value when it is a number: a video is named
            // otherwise (and "./12" names a video called 12).
            if (!inlineValue && !option->OptionalValue.empty() && i + 1 < arguments.size() &&
                IsPlainNumber(arguments[i + 1])) {
                // Moving the index on uses the number up, so the loop does not read it again as a
                // video: "--scenes 12 a.mp4" has one video.
                value = arguments[++i];
            }
            option->Store(options, value);
            given.insert(name);
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken even when it begins with "-", so "--save -x.png" names
            // the file "-x.png".
            value = arguments[++i];
        } else {
            throw UsageError(name + " needs a value");
        }
        option->Store(options, value);
        given.insert(name);
        if (name == "--overwrite") {
            overwrite = options.Overwrite; // chosen: the terminal no longer decides the default
        }
    }

    // Returns before the checks below, so --help needs no video. An unknown option or a wrong
    // value has already thrown in the loop.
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
    if (options.VideoPath == kStandardInputName && stdinIsTerminal) {
        throw UsageError("the video \"-\" is read from standard input, which is a terminal here; "
                         "pipe a video into velmora-cli or name its file");
    }
    CheckCapture(options, given);
    CheckFrameChoice(options, given);
    // libtiff's JPEG compression takes full-colour pictures only; the window's format dialog
    // offers the two together no more than this does.
    if (options.Picture.TiffCompress == imaging::TiffCompression::Jpeg &&
        options.Picture.Tiff != imaging::TiffColors::TrueColor24) {
        throw UsageError("--tif-compression jpeg needs --tif-colors 24: JPEG compression needs 24-Bit True Color");
    }

    // An empty optional does not equal Ask, so only an ask given on the command line is refused
    // here.
    if (overwrite == OverwritePolicy::Ask && !stdinIsTerminal) {
        throw UsageError("--overwrite ask needs a terminal on standard input to read the answers; "
                         "use replace, skip or cancel in scripts");
    }
    // A given policy wins. Otherwise a terminal means Ask and anything else means Skip, so a
    // script is not left waiting for an answer.
    options.Overwrite = overwrite.value_or(stdinIsTerminal ? OverwritePolicy::Ask : OverwritePolicy::Skip);
    return options;
}

// Follows the table's order and leaves the short names out.
std::vector<std::string> OptionNames()
{
    std::vector<std::string> names;
    for (const OptionEntry& entry : OptionTable()) {
        names.push_back(entry.Long);
    }
    return names;
}

} // namespace velmora::cli
