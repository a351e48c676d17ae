// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frames/PictureEffect.h"
#include "imaging/OutputFormats.h"
#include "imaging/PictureOptions.h"
#include "run/FrameChoice.h"
#include "run/FrameIndex.h"
#include "run/PictureNames.h"
#include "session/UserChoices.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::cli {

inline constexpr const char* kVersionText = VELMORA_VERSION;
// The video name that stands for standard input.
inline constexpr const char* kStandardInputName = "-";

// A command line that cannot be run as given; the text says which value is wrong and why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The same error for a --start/--end text that is no time at all: it is reported with the time
// error text of the window's time dialog before the reason.
class TimeUsageError : public UsageError {
public:
    using UsageError::UsageError;
};

// The answer given to "already exist" for every existing file.
enum class OverwritePolicy { Ask, Replace, Skip, Cancel };

struct CliOptions {
    bool Help = false;
    bool Version = false;
    bool Probe = false;
    bool Json = false;
    bool Quiet = false;
    bool Verbose = false; // the FFmpeg libraries' warnings and errors on standard error

    std::string VideoPath;                // the one video, when one is given
    // Many videos at once: every VIDEO|FOLDER argument in order, and how they are gathered and run.
    std::vector<std::string> Paths;
    std::string FromFile;                 // --from: a list of paths; "-" standard input
    bool Recursive = false;
    bool Subfolders = false;
    bool Resume = false;
    int Jobs = 0;                         // videos at once; 0: the default rule
    int ShardIndex = 0;                   // --shard K/N; 0 of 0: every video
    int ShardCount = 0;
    std::string OutputFolder;             // as given; the current folder when not given
    double PicturesPerSecond = session::kDefaultPicturesPerSecond; // checked: finite and above 0
    std::optional<std::int64_t> StartUs;  // the whole video when not given
    std::optional<std::int64_t> EndUs;
    std::string StartText;                // as typed, for messages
    std::string EndText;
    double GifDelaySeconds = session::kDefaultGifDelaySeconds;
    imaging::PictureOptions Picture;      // everything but the GIF delay text, which follows the locale
    imaging::SizeOptions Size;
    PictureEffect Effect = PictureEffect::None;
    OverwritePolicy Overwrite = OverwritePolicy::Skip;
    bool OverwriteGiven = false; // --overwrite was given; else the default above was chosen
    // Frames by number, list or key frame instead of the rate; the names and the index file.
    run::FrameChoice Frames;
    std::string NameTemplate = run::PictureNameTemplate::kDefault;
    run::FrameIndexFormat Index = run::FrameIndexFormat::None;

    // One frame saved as one picture instead of a run: the first frame at or after CaptureUs,
    // written to SaveFile in SaveType (by the file's extension; --os2-bitmap for a ".bmp" file).
    std::optional<std::int64_t> CaptureUs;
    std::string CaptureText; // as typed, for messages
    std::string SaveFile;
    bool Os2Bitmap = false;
    imaging::SaveFileType SaveType = imaging::SaveFileType::Jpeg;
};

// Whether the options ask for a run of many videos: several paths, a list, or an option that only
// a run of many takes. A single FOLDER is one too, which only the file system can tell (see
// BatchRun). Otherwise velmora-cli runs one video as it always has.
bool AsksForManyVideos(const CliOptions& options);

// Reads the arguments after the program name. Every value is checked here, before any work;
// a wrong one throws UsageError. "ask" needs a terminal on standard input, which is also the
// default policy when standard input is one.
CliOptions ParseCommandLine(const std::vector<std::string>& arguments, bool stdinIsTerminal,
                            const std::string& currentFolder);

// A time argument: "hh:mm:ss", "hh:mm:ss.fff" (up to six decimals) or seconds ("12", "12.5");
// exact to the microsecond. nullopt when the text is none of these; a time beyond what int64
// microseconds hold saturates (it is then past the end of any video).
std::optional<std::int64_t> ParseTimeArgument(const std::string& text);

// A list of times for --times, "1.5,00:01:02.250", each written as ParseTimeArgument reads it and
// each after the one before; a wrong item throws UsageError naming it.
void SetTimeList(run::FrameChoice& choice, const std::string& text);

// The long names of every option the parser takes ("--output", ...), for checking the help.
std::vector<std::string> OptionNames();

} // namespace velmora::cli
