// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliRun.h"

#include "cli/CliHost.h"
#include "cli/Interrupt.h"
#include "cli/Messages.h"
#include "cli/StandardInputVideo.h"
#include "frames/CaptureFlow.h"
#include "frames/TimeWindow.h"
#include "imaging/LocalFileName.h"
#include "run/OutputNaming.h"
#include "run/RunEngine.h"
#include "session/Session.h"
#include "session/UserChoices.h"
#include "video/VideoLoader.h"
#include "video/VideoState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

void Reason(std::FILE* messages, const std::string& text) { PrintLine(messages, text); }

// A line of the output proper. It is not flushed here: the program flushes standard output once,
// at its end, where a failure to write it is told.
void PrintOutputLine(std::FILE* out, const std::string& text) { std::fprintf(out, "%s\n", text.c_str()); }

void PrintJson(std::FILE* out, const QJsonObject& object)
{
    PrintOutputLine(out, QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
}

// A file name in JSON: its bytes kept whole, those that are no UTF-8 as \udcXX escapes.
QJsonValue JsonFileName(const std::string& name)
{
    return name.empty() ? QJsonValue() : QJsonValue(imaging::LocalFileNameText(name));
}

// The output folder must exist; only OutputPics inside it is made by the run.
bool CheckOutputFolder(const std::string& folder, std::FILE* messages)
{
    if (folder.empty()) {
        PrintLine(messages, run::kSelectOutputFolderText);
        Reason(messages, "the output folder given with --output is empty");
        return false;
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        PrintLine(messages, run::kPathDisabledText);
        Reason(messages, "\"" + folder + "\" " + (fs::exists(folder, error) ? "is not a folder" : "does not exist"));
        return false;
    }
    return true;
}

// "1000" for a whole number, else as few decimals as it needs ("0.005").
std::string NitsText(double nits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", nits);
    std::string written(text);
    written.erase(written.find_last_not_of('0') + 1);
    if (written.back() == '.') {
        written.pop_back();
    }
    return written;
}

void PrintProbe(const VideoState& state, const media::VideoColour& colour, bool json, std::FILE* out)
{
    const std::pair<const char*, std::string> colourNames[] = {
        {"transfer", colour.Transfer},
        {"primaries", colour.Primaries},
        {"matrix", colour.Matrix},
        {"range", colour.Range},
    };
    // The light metadata, where the stream records them.
    std::vector<std::pair<const char*, double>> light;
    if (colour.MasteringMaxNits) {
        light.emplace_back("mastering_max_nits", *colour.MasteringMaxNits);
        light.emplace_back("mastering_min_nits", colour.MasteringMinNits.value_or(0.0));
    }
    if (colour.MaxContentLightNits) {
        light.emplace_back("max_content_light_nits", *colour.MaxContentLightNits);
        light.emplace_back("max_frame_average_light_nits", colour.MaxFrameAverageLightNits.value_or(0));
    }
    const std::pair<const char*, std::int64_t> fields[] = {
        {"duration_us", state.DurationUs},
        {"frames_per_second", state.FramesPerSecond},
        {"frame_count", state.FrameCount},
        {"frame_duration_us", state.FrameDurationUs},
        {"width", state.VideoWidth},
        {"height", state.VideoHeight},
    };
    if (json) {
        QJsonObject object;
        for (const auto& [name, value] : fields) {
            object.insert(QLatin1StringView(name), static_cast<qint64>(value));
        }
        for (const auto& [name, value] : colourNames) {
            object.insert(QLatin1StringView(name), QString::fromStdString(value));
        }
        object.insert(QLatin1StringView("bits_per_sample"), colour.BitsPerSample);
        object.insert(QLatin1StringView("high_dynamic_range"), colour.HighDynamicRange());
        for (const auto& [name, value] : light) {
            object.insert(QLatin1StringView(name), value);
        }
        PrintJson(out, object);
        return;
    }
    PrintOutputLine(out, OriginalInfoText(state));
    for (const auto& [name, value] : fields) {
        PrintOutputLine(out, std::string(name) + ": " + std::to_string(value));
    }
    for (const auto& [name, value] : colourNames) {
        PrintOutputLine(out, std::string(name) + ": " + value);
    }
    PrintOutputLine(out, "bits_per_sample: " + std::to_string(colour.BitsPerSample));
    PrintOutputLine(out, std::string("high_dynamic_range: ") + (colour.HighDynamicRange() ? "yes" : "no"));
    for (const auto& [name, value] : light) {
        PrintOutputLine(out, std::string(name) + ": " + NitsText(value));
    }
}

// "12.345 s": a time as it may be given back to --start and --end.
std::string SecondsText(std::int64_t timeUs)
{
    const std::int64_t millis = (timeUs + 500) / 1000;
    const std::string fraction = std::to_string(1000 + millis % 1000).substr(1);
    return std::to_string(millis / 1000) + "." + fraction + " s";
}

// "the animated GIF", "the animated WebP", "the animated PNG" for a format that writes one file;
// empty for the numbered still pictures.
std::string AnimationName(int formatIndex)
{
    switch (static_cast<imaging::OutputFormat>(formatIndex)) {
    case imaging::OutputFormat::AnimatedGif:
        return "the animated GIF";
    case imaging::OutputFormat::AnimatedWebp:
        return "the animated WebP";
    case imaging::OutputFormat::Apng:
        return "the animated PNG";
    default:
        return {};
    }
}

// The choices of a run or a capture, as the options give them.
session::UserChoices ChoicesFor(const CliOptions& options)
{
    session::UserChoices choices;
    choices.OutputFolder = options.OutputFolder;
    choices.Rate = run::PictureRate(options.PicturesPerSecond);
    choices.Picture = options.Picture;
    choices.Picture.AniDelaySeconds = options.GifDelaySeconds;
    choices.Size = options.Size;
    choices.Effect = options.Effect;
    choices.StartUs = options.StartUs;
    choices.EndUs = options.EndUs;
    choices.Frames = options.Frames;
    choices.NameTemplate = options.NameTemplate;
    choices.Index = options.Index;
    choices.RecordFrames = options.Json;
    return choices;
}

// The window the time dialog would accept, with the reason a refused one is told.
bool ApplyTimeWindow(const CliOptions& options, const session::UserChoices& choices, session::Session& session,
                     std::FILE* messages)
{
    const VideoState& state = session.State();
    std::string reason;
    switch (session.ApplyTimeWindow(choices)) {
    case frames::TimeWindowFault::None:
        break;
    case frames::TimeWindowFault::NotATime:
        reason = "the time window cannot begin before the video";
        break;
    case frames::TimeWindowFault::StartPastEnd:
        reason = "--start " + options.StartText + " is past the end of the video";
        break;
    case frames::TimeWindowFault::EndPastEnd:
        reason = "--end " + options.EndText + " is past the end of the video";
        break;
    case frames::TimeWindowFault::EndNotAfterStart:
        reason = "the end of the time window must come after its start";
        break;
    }
    if (!reason.empty()) {
        PrintLine(messages, frames::TimeErrorLines());
        Reason(messages, reason + " (the video lasts " + SecondsText(state.DurationUs) + ")");
        return false;
    }
    return true;
}

// The option that chose the frames, for messages.
std::string FrameChoiceOption(const run::FrameChoice& choice)
{
    switch (choice.Mode) {
    case run::FrameChoiceMode::EveryNthFrame:
        return "--every-frame";
    case run::FrameChoiceMode::FrameList:
        return "--frames";
    case run::FrameChoiceMode::TimeList:
        return "--times";
    case run::FrameChoiceMode::KeyFrames:
        return "--key-frames";
    case run::FrameChoiceMode::Scenes:
        return "--scenes";
    case run::FrameChoiceMode::PicturesPerSecond:
        break;
    }
    return "--rate";
}

// A run that left existing files as they were says how many, so that a run that wrote nothing is
// not taken for one that did its work. The file a cancel stopped at is told on its own.
void TellSkipped(const run::RunReport& report, bool stoppedAtFile, const std::string& animation, std::FILE* messages)
{
    const std::int32_t skipped = report.Skipped - (stoppedAtFile ? 1 : 0);
    if (skipped <= 0) {
        return;
    }
    if (!animation.empty()) {
        Reason(messages, animation + " " + report.LastFile + " exists and was kept; nothing was written");
        return;
    }
    std::string text = skipped == 1 ? std::string("1 picture skipped: it exists")
                                    : std::to_string(skipped) + " pictures skipped: they exist";
    if (report.Written == 0 && !stoppedAtFile) {
        text += "; nothing was written";
    }
    Reason(messages, text);
}

// The command line's part of the capture: the --save name and type, the --overwrite answer (or
// the user's on the terminal), and the reasons on standard error. Nothing waits for events.
class CliCaptureHost final : public frames::ICaptureHost {
public:
    CliCaptureHost(const CliOptions& options, CliHost& host, std::FILE* messages)
        : options_(options), host_(host), messages_(messages)
    {
    }

    void Tell(const std::string& text) override { PrintLine(messages_, text); }
    void ProcessEvents() override {}
    std::optional<frames::CaptureTarget> ChooseTarget(const imaging::Picture&) override
    {
        return frames::CaptureTarget{fs::path(options_.SaveFile), options_.SaveType};
    }
    bool ReplaceExisting(const fs::path& file) override
    {
        const run::OverwriteAnswer answer = host_.AskOverwrite(run::MakeOverwriteQuestion(file.string()));
        if (answer == run::OverwriteAnswer::Replace || answer == run::OverwriteAnswer::ReplaceAll) {
            return true;
        }
        Reason(messages_, "\"" + file.string() + "\" exists and was kept; nothing was written");
        return false;
    }

private:
    const CliOptions& options_;
    CliHost& host_;
    std::FILE* messages_;
};

// Saves the first frame at or after the --capture time as the --save file, through the same flow
// as the window's capture button.
int CaptureFrame(const CliOptions& options, session::Session& session, CliHost& host, std::FILE* out,
                 std::FILE* messages)
{
    const std::int64_t atUs = *options.CaptureUs;
    if (atUs > session.State().DurationUs) {
        Reason(messages, "--capture " + options.CaptureText + " is past the end of the video (the video lasts " +
                             SecondsText(session.State().DurationUs) + ")");
        return kExitUsage;
    }
    CliCaptureHost captureHost(options, host, messages);
    frames::CaptureOutcome outcome = frames::CaptureOutcome::NotSaved;
    try {
        outcome = session.Capture(atUs, ChoicesFor(options), captureHost);
    } catch (const std::exception& failure) {
        Reason(messages, failure.what());
        return kExitRunFailed;
    }
    if (outcome == frames::CaptureOutcome::NoPicture) {
        return kExitRunFailed;
    }
    if (options.Json) {
        PrintJson(out, QJsonObject{{"written", outcome == frames::CaptureOutcome::Written},
                                   {"file", JsonFileName(options.SaveFile)}});
    }
    // Cancel stops the capture at the existing file; skip only keeps it.
    return host.CancelledAt().empty() ? kExitDone : kExitStopped;
}

} // namespace

bool OutputFolderUsable(const std::string& folder, std::FILE* messages) { return CheckOutputFolder(folder, messages); }

bool LoadForRun(session::Session& session, const std::string& path, const std::string& name, std::FILE* messages,
                LoadReading reading)
{
    const LoadResult loaded = session.Load(path, reading);
    if (!loaded.Ok()) {
        PrintLine(messages, loaded.Message);
        const std::string& why = loaded.Reason;
        Reason(messages, name + (why.empty() ? " holds no video that can be read" : ": " + why));
        return false;
    }
    return true;
}

LoadedVideoRun RunLoadedVideo(const CliOptions& options, const VideoRunPlan& plan, session::Session& session,
                              CliHost& host, std::FILE* messages)
{
    LoadedVideoRun result;
    const session::UserChoices choices = ChoicesFor(options);
    if (!ApplyTimeWindow(options, choices, session, messages)) {
        result.Status = kExitUsage;
        return result;
    }
    if (InterruptRequested()) {
        result.Status = InterruptedExitStatus();
        return result;
    }

    // What the encoder cannot write is refused before anything is made, as a wrong option is.
    if (const std::string refusal = session.RunRefusal(choices); !refusal.empty()) {
        Reason(messages, "the \"win256\" animated GIF cannot be written: " + refusal);
        result.Status = kExitUsage;
        return result;
    }
    // A list past the video's last frame is a wrong option too.
    if (const std::string refusal = session.FrameChoiceRefusal(choices); !refusal.empty()) {
        Reason(messages, FrameChoiceOption(choices.Frames) + ": " + refusal);
        result.Status = kExitUsage;
        return result;
    }
    run::RunSettings settings = session.RunSettingsFor(choices);
    settings.PictureSubfolder = plan.PictureSubfolder;
    settings.ListKeptPictures = plan.ListKeptPictures;
    if (plan.BeforeRun && !plan.BeforeRun(settings, session, host)) {
        return result;
    }
    host.AttachSession(session);
    const run::RunReport report = session.Run(settings, host);
    host.ClearProgress();
    result.Ran = true;
    result.Report = report;

    int status = kExitDone;
    const std::string animation = AnimationName(options.Picture.FormatIndex);
    switch (report.Outcome) {
    case run::RunOutcome::Finished:
        break;
    case run::RunOutcome::Cancelled:
        if (InterruptRequested() && host.CancelledAt().empty()) {
            // The frames of an animation are written only when it is finished.
            Reason(messages, !animation.empty() ? "interrupted; " + animation + " was not written"
                                                : "interrupted; " + std::to_string(report.Written) + " pictures were written");
            status = InterruptedExitStatus();
        } else if (!host.CancelledAt().empty()) {
            Reason(messages, "stopped at the existing file " + host.CancelledAt());
            status = kExitStopped;
        }
        break;
    case run::RunOutcome::OutputFolderError:
        // The run could not make OutputPics; say why.
        Reason(messages, "cannot make OutputPics in \"" + options.OutputFolder + "\"" +
                             (report.FailureText.empty() ? std::string{} : ": " + report.FailureText));
        result.Status = kExitOutputFolder;
        return result;
    case run::RunOutcome::Failed:
        status = kExitRunFailed;
        break;
    case run::RunOutcome::NotStarted:
        Reason(messages, "the run did not start");
        result.Status = kExitRunFailed;
        return result;
    }
    // The run has said what went wrong (through the host's "Tips"); a missing picture fails it.
    if (report.HasProblems() && status == kExitDone) {
        status = kExitRunFailed;
    }
    if (report.PictureCount <= 0) {
        Reason(messages, choices.Frames.ByRate()
                             ? std::string("the time window holds no picture at this rate; nothing was written")
                             : "the time window holds none of the chosen frames; nothing was written");
    }
    TellSkipped(report, !host.CancelledAt().empty(), animation, messages);
    // Left out as asked: told, never a failure.
    if (const std::string leftOut = run::LeftOutText(report); !leftOut.empty()) {
        PrintLine(messages, leftOut);
    }
    result.Status = status;
    return result;
}

void PrintRunSummary(const run::RunReport& report, std::FILE* out) { PrintJson(out, RunSummaryJson(report)); }

QJsonObject RunSummaryJson(const run::RunReport& report)
{
    QJsonArray frames;
    for (const run::PictureRecord& record : report.Pictures) {
        QJsonObject frame{{"picture", record.Number},
                          {"file", JsonFileName(record.FileName)},
                          {"frame", static_cast<qint64>(record.Frame)},
                          {"time", static_cast<double>(record.TimeUs) / 1'000'000.0},
                          {"key", record.Key}};
        if (record.Score) {
            // With the index file's three decimals, so that the two say the same.
            frame.insert("score", QString::number(*record.Score, 'f', 3).toDouble());
        }
        frames.append(frame);
    }
    return QJsonObject{{"pictures_written", report.Written},
                       {"skipped", report.Skipped},
                       {"left_out_as_similar", report.LeftOutAsSimilar},
                       {"last_file", JsonFileName(report.LastWrittenFile)},
                       {"frames", frames}};
}

int RunCommandLine(const CliOptions& options, std::FILE* out, std::FILE* messages, bool messagesAreTerminal)
{
    const bool capture = options.CaptureUs.has_value();
    if (!options.Probe && !capture && !CheckOutputFolder(options.OutputFolder, messages)) {
        return kExitOutputFolder;
    }

    // "-" is standard input, read whole into a file first.
    const bool fromStandardInput = options.VideoPath == kStandardInputName;
    StandardInputVideo standardInput;
    if (fromStandardInput) {
        switch (standardInput.Copy()) {
        case StandardInputVideo::Outcome::Copied:
            break;
        case StandardInputVideo::Outcome::Interrupted:
            Reason(messages, "interrupted while reading the video from standard input; nothing was written");
            return InterruptedExitStatus();
        case StandardInputVideo::Outcome::Failed:
            Reason(messages, standardInput.FailureText());
            return kExitVideo;
        }
    }
    const std::string videoPath = fromStandardInput ? standardInput.Path().string() : options.VideoPath;
    const std::string videoName = fromStandardInput ? std::string("standard input") : "\"" + options.VideoPath + "\"";

    // The capture shows no progress: it writes one picture.
    CliHost host(options.Overwrite, messages, !capture && messagesAreTerminal && !options.Quiet);
    session::Session session(host);
    // A run of the key frames alone begins with the picture the load decoded and the key frames
    // the load's reading set going.
    const bool keyFramesRun = options.Frames.Mode == run::FrameChoiceMode::KeyFrames && !options.Probe && !capture;
    if (!LoadForRun(session, videoPath, videoName, messages,
                    keyFramesRun ? LoadReading::KeyFramesAhead : LoadReading::EveryFrame)) {
        return kExitVideo;
    }
    if (options.Probe) {
        PrintProbe(session.State(), session.Colour(), options.Json, out);
        return kExitDone;
    }
    if (capture) {
        return CaptureFrame(options, session, host, out, messages);
    }
    const LoadedVideoRun run = RunLoadedVideo(options, VideoRunPlan{}, session, host, messages);
    if (run.Ran && options.Json) {
        PrintRunSummary(run.Report, out);
    }
    return run.Status;
}

} // namespace velmora::cli
