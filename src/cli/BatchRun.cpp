// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchRun.h"

#include "cli/BatchProgress.h"
#include "cli/CliHost.h"
#include "cli/CliRun.h"
#include "cli/Interrupt.h"
#include "cli/Messages.h"
#include "imaging/LocalFileName.h"
#include "imaging/WorkingPicture.h"
#include "media/FfmpegDecoder.h"
#include "media/MediaKind.h"
#include "run/BatchNaming.h"
#include "run/OutputNaming.h"
#include "run/RunRecord.h"
#include "run/StillPictureWorkers.h"
#include "run/VideoCollection.h"
#include "session/Session.h"
#include "video/VideoState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

// The compact form holds no line breaks, so each object is one line of output. The flush lets a
// program reading a pipe see each video's object as soon as it is told.
void PrintJson(std::FILE* out, const QJsonObject& object)
{
    std::fprintf(out, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(out);
}

QJsonValue JsonPath(const std::string& path) { return QJsonValue(imaging::LocalFileNameText(path)); }

// The messages of one video, written while it runs and told once it is done.
class MessageBuffer {
public:
    // The members are initialised in the order they are declared. file_ has to stay the last of
    // them: the stream is given the addresses of data_ and size_, whose own initialisers would
    // otherwise run after it was opened.
    MessageBuffer() : file_(open_memstream(&data_, &size_)) {}
    ~MessageBuffer()
    {
        // Closing comes before freeing, because fclose still writes to the buffer and may move it,
        // updating data_. The memory belongs to this object, not to the stream.
        if (file_ != nullptr) {
            std::fclose(file_);
        }
        std::free(data_);
    }
    // Not copyable: the stream keeps the addresses of this object's data_ and size_, and a second
    // owner would close and free them again.
    MessageBuffer(const MessageBuffer&) = delete;
    MessageBuffer& operator=(const MessageBuffer&) = delete;

    // Standard error stands in when no buffer could be had: the messages are then told at once.
    std::FILE* File() const { return file_ != nullptr ? file_ : stderr; }
    std::string Text()
    {
        if (file_ == nullptr) {
            return {};
        }
        // data_ and size_ are only brought up to date by a flush or a close. The stream stays
        // open, so more can be written and Text called again.
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

// The lines of a text, each without the program's name that MessageLines put before it.
std::vector<std::string> PlainLines(const std::string& text)
{
    // MessageLines is asked for an empty message to learn the prefix itself, so the prefix is not
    // spelt out a second time here.
    const std::string prefix = MessageLines("");
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // rfind from position 0 can match at the start of the line only, so the same text further
        // on in a message is kept.
        if (line.rfind(prefix, 0) == 0) {
            line.erase(0, prefix.size());
        }
        lines.push_back(line);
    }
    return lines;
}

// What became of one video.
struct VideoResult {
    // The default stands for success; a video that is left alone because it was finished before
    // keeps it.
    int Status = kExitDone;
    bool Ran = false;
    bool FinishedBefore = false; // --resume found it finished with the same settings
    bool SettingsChanged = false; // --resume found a record of other settings: run afresh
    run::RunReport Report;
    std::string Messages;
};

// A video's progress, as its run tells it.
struct VideoProgress {
    // Written by the thread that runs the video and read by the printing loop of RunManyVideos,
    // which takes no lock that the writer holds. Hence the atomics.
    std::atomic<std::int32_t> Done{0};
    std::atomic<std::int32_t> Total{-1}; // -1 until the run has said
};

// What all workers share. It is filled in before the first worker starts and not changed
// afterwards, so they read it without a lock. Options is a reference, so the options must outlive
// the plan.
struct BatchPlan {
    const CliOptions& Options;
    std::vector<run::CollectedVideo> Videos;
    std::size_t Jobs = 1;
    std::size_t ProcessorsPerVideo = 0; // 0: one video at a time, which takes them all as always
    int DecoderThreadsPerVideo = 0;
};

// Reads the --from list; throws std::runtime_error saying why it cannot be read.
std::vector<std::string> ListedPaths(const std::string& from)
{
    // With the name that stands for standard input, the list is read from std::cin and no file is
    // opened.
    if (from == kStandardInputName) {
        return run::ReadPathList(std::cin);
    }
    std::ifstream list(from);
    if (!list) {
        std::error_code error;
        throw std::runtime_error("--from: cannot read \"" + from + "\": " +
                                 (fs::exists(from, error) ? "it cannot be opened" : "it does not exist"));
    }
    return run::ReadPathList(list);
}

// Runs one video with the plan's settings; its messages go into `messages`.
VideoResult RunOneOfMany(const BatchPlan& plan, const run::CollectedVideo& video, VideoProgress& progress)
{
    const CliOptions& options = plan.Options;
    VideoResult result;
    MessageBuffer messages;
    CliHost host(options.Overwrite, messages.File(), false);
    // Total is stored before Done, so that a new count of pictures done is not published ahead of
    // the total it belongs to.
    host.SetProgressObserver([&progress](std::int32_t done, std::int32_t total) {
        progress.Total = total;
        progress.Done = done;
    });
    session::Session session(host, std::make_unique<media::FfmpegDecoder>(plan.DecoderThreadsPerVideo));
    // A video that cannot be loaded ends here with its messages and Ran still false; no folder or
    // record has been made for it by this function.
    if (!LoadForRun(session, video.Path, "\"" + video.Path + "\"", messages.File())) {
        result.Status = kExitVideo;
        result.Messages = messages.Text();
        return result;
    }

    std::shared_ptr<run::RunRecordWriter> record;
    VideoRunPlan runPlan;
    runPlan.PictureSubfolder = run::PictureSubfolderFor(video, options.Subfolders);
    runPlan.ListKeptPictures = options.Resume;
    // Called from within RunLoadedVideo, once the settings of this video are known. It captures
    // this function's locals by reference, which is sound because that call returns before they
    // go. It prepares the folder and the record; true lets the run go on, false leaves the video
    // as it is.
    runPlan.BeforeRun = [&](const run::RunSettings& settings, session::Session& running, CliHost& runHost) {
        if (plan.ProcessorsPerVideo > 0) {
            // The pictures encoded side by side: as many as the video's share of the processors,
            // and no more than its share of the memory holds.
            const VideoState& state = running.State();
            const auto [width, height] = imaging::RequestedSize(settings.Size, state.VideoWidth, state.VideoHeight);
            // Every job is taken to need the same part of the memory: 8 GiB available and 4 jobs
            // give 2 GiB for this video. When the available memory is unknown, no memory limit is
            // passed on.
            const std::optional<std::size_t> available = run::AvailableMemoryBytes();
            running.SetStillEncodingsAtOnce(run::StillPictureEncodingsAtOnce(
                plan.ProcessorsPerVideo, available ? std::optional<std::size_t>(*available / plan.Jobs) : std::nullopt,
                run::StillPictureBytes(state.VideoWidth, state.VideoHeight, width, height)));
        }
        const std::string folder = run::PictureFolderOf(settings);
        const std::string recordPath = run::RunRecordPath(folder, run::PictureBaseName(settings.VideoPath));
        // The settings as one text, the start and end of the range included. It is stored in the
        // record, and --resume compares it as a whole: a single difference makes the run start
        // afresh.
        const std::string settingsText = run::RunSettingsText(settings, options.StartUs, options.EndUs);
        // Without --resume this stays Afresh, and no earlier record is read.
        auto start = run::RunRecordWriter::Start::Afresh;
        if (options.Resume) {
            const std::optional<run::RunRecordState> earlier = run::ReadRunRecord(recordPath);
            if (earlier && earlier->Settings == settingsText) {
                if (earlier->Finished) {
                    result.FinishedBefore = true;
                    return false;
                }
                // Only what the earlier run wrote whole is kept; anything else under its names is
                // written again.
                runHost.SetKeptFiles(earlier->Pictures);
                start = run::RunRecordWriter::Start::Continue;
            } else {
                // Pictures of other settings, or of a run that kept no record, are not mixed in: those
                // the earlier run recorded go, and any other under the names of this run is replaced.
                result.SettingsChanged = earlier.has_value();
                // An empty set still has to be handed over: it says that no existing picture
                // counts as whole, which is not the same as setting nothing.
                runHost.SetKeptFiles(std::set<std::string>{});
                if (earlier) {
                    for (const std::string& picture : earlier->Pictures) {
                        // A record names files of its own folder only.
                        if (picture.empty() || picture.find('/') != std::string::npos || picture == "..") {
                            continue;
                        }
                        // An error is dropped on purpose of the error_code form: a picture the
                        // user has already removed must not stop the run.
                        std::error_code removeError;
                        fs::remove(fs::path(folder) / picture, removeError);
                    }
                }
            }
        }
        // The folder has to exist before the record, whose path lies in it, is opened. The error
        // is not reported here but kept for the handler below, which uses it to tell a missing
        // folder from a record that failed by itself.
        std::error_code error;
        fs::create_directories(folder, error);
        try {
            // Shared, because the hook set below keeps a copy of the pointer beside the one in the
            // enclosing function, which needs the record again after the run.
            record = std::make_shared<run::RunRecordWriter>(recordPath, settingsText, start);
        } catch (const std::exception& failure) {
            // The run goes on without a record: the pictures matter more than going on later. A
            // folder that cannot be made is the run's own error.
            if (!error) {
                PrintLine(messages.File(), failure.what());
            }
            return true;
        }
        // Each committed picture is entered in the record by its bare file name, without the
        // folder. This is the form in which a later --resume gets the names back, and the removal
        // above passes over any name with a slash.
        running.SetStillCommittedHook(
            [record](const std::string& fileName) { record->PictureWhole(run::FileNamePart(fileName)); });
        return true;
    };
    const LoadedVideoRun run = RunLoadedVideo(options, runPlan, session, host, messages.File());
    // Takes the hook, and with it the session's share of the record, away before the record is
    // closed off below.
    session.SetStillCommittedHook({});
    result.Status = run.Status;
    result.Ran = run.Ran;
    result.Report = run.Report;
    // There is no record when the video was finished before or when the record could not be made.
    if (record) {
        // Only a run that ended well is marked finished. Any other keeps its record unfinished, so
        // that --resume goes on with it instead of passing it by.
        if (run.Ran && run.Status == kExitDone) {
            record->Finished();
        }
        // A record that failed while being written fails the video even if its pictures were made,
        // since --resume could not rely on it. The maximum keeps a status that is already higher.
        if (const std::string failure = record->Failure(); !failure.empty()) {
            PrintLine(messages.File(), failure);
            result.Status = std::max<int>(result.Status, kExitRunFailed);
        }
    }
    // Taken last, so that a failure of the record told just above is among the messages.
    result.Messages = messages.Text();
    return result;
}

// The line told when a video is done.
std::string FinishedLine(std::size_t done, std::size_t total, const run::CollectedVideo& video, const VideoResult& result)
{
    // A whole line may read "[2/30] a.mp4: 4 pictures written, 1 kept as they were". The number in
    // front counts the videos told so far and is not the video's place in the list.
    std::string text = "[" + std::to_string(done) + "/" + std::to_string(total) + "] " + video.Path + ": ";
    if (result.FinishedBefore) {
        return text + "finished before with the same settings; left as it is";
    }
    if (result.Ran) {
        text += std::to_string(result.Report.Written) + (result.Report.Written == 1 ? " picture" : " pictures") +
                " written";
        if (result.Report.Skipped > 0) {
            text += ", " + std::to_string(result.Report.Skipped) + " kept as they were";
        }
        if (result.SettingsChanged) {
            text += " (run afresh: the settings changed)";
        }
    } else {
        text += "nothing written";
    }
    if (result.Status != kExitDone) {
        text += "; failed with status " + std::to_string(result.Status);
    }
    return text;
}

// Starts from the summary of the run, if there was one, and adds what is known for every video.
// insert replaces a value of the same name, so the values set here win over those of the summary.
QJsonObject VideoJson(const run::CollectedVideo& video, const VideoResult& result, bool subfolders)
{
    QJsonObject object = result.Ran ? RunSummaryJson(result.Report) : QJsonObject{};
    object.insert("video", JsonPath(video.Path));
    object.insert("status", result.Status);
    object.insert("folder", JsonPath(std::string(run::kOutputSubfolder) + run::PictureSubfolderFor(video, subfolders)));
    object.insert("finished_before", result.FinishedBefore);
    QJsonArray messages;
    for (const std::string& line : PlainLines(result.Messages)) {
        messages.append(QString::fromStdString(line));
    }
    object.insert("messages", messages);
    return object;
}

// The reason a failed video is summed up with: its first message, or its status.
std::string FailureReason(const VideoResult& result)
{
    const std::vector<std::string> lines = PlainLines(result.Messages);
    std::string reason;
    // Joins the messages with "; " and stops once the reason is longer than 160 bytes. The line
    // that crosses the limit is kept whole: lines of 100 and 90 bytes give 192, and a third is
    // left out.
    for (const std::string& line : lines) {
        reason += (reason.empty() ? "" : "; ") + line;
        if (reason.size() > 160) {
            break;
        }
    }
    // A failure without messages still gets a reason, built from its status.
    return reason.empty() ? "status " + std::to_string(result.Status) : reason;
}

} // namespace

bool IsManyVideos(const CliOptions& options)
{
    // Only there to choose the form of is_directory that does not throw: a path that cannot be
    // examined counts as no folder.
    std::error_code error;
    // A probe or a capture of a folder stays what it always was: a video that cannot be loaded.
    return AsksForManyVideos(options) || (options.Paths.size() == 1 && !options.Probe && !options.CaptureUs &&
                                          fs::is_directory(options.Paths.front(), error));
}

// Jobs when the user gives no number: one for each processor up to kMostDefaultJobs, then no more
// than fit into half the available memory at kVideoRunBytes each. With memory for six such runs, 6
// / 2 = 3 jobs at most. The result is at least 1, even for 0 processors or too little memory.
std::size_t DefaultJobs(std::size_t processors, std::optional<std::size_t> availableBytes)
{
    std::size_t jobs = std::clamp<std::size_t>(processors, 1, kMostDefaultJobs);
    if (availableBytes) {
        jobs = std::min(jobs, std::max<std::size_t>(*availableBytes / 2 / kVideoRunBytes, 1));
    }
    return jobs;
}

// Checks everything that can refuse the whole run first, so that a refusal comes before any video
// is begun. Then worker threads run the videos while the calling thread alone prints, and at the
// end the results are summed up. Returns the highest status among the videos, or the interrupt's
// status if one was requested.
int RunManyVideos(const CliOptions& given, std::FILE* out, std::FILE* messages, bool messagesAreTerminal)
{
    // A copy, since the overwrite policy may be changed below. The plan refers to this copy, so
    // the workers see the changed policy.
    CliOptions options = given;
    if (!options.OverwriteGiven) {
        // The pictures of many videos are never asked about one by one: existing ones are kept.
        options.Overwrite = OverwritePolicy::Skip;
    } else if (options.Overwrite == OverwritePolicy::Ask) {
        PrintLine(messages, "--overwrite ask goes with one video only: the videos of a run of many are made at once; "
                            "use replace, skip or cancel");
        return kExitUsage;
    }
    if (!OutputFolderUsable(options.OutputFolder, messages)) {
        return kExitOutputFolder;
    }
    // The paths of the command line come first, then those of the list; both may be given
    // together.
    std::vector<std::string> paths = options.Paths;
    if (!options.FromFile.empty()) {
        try {
            const std::vector<std::string> listed = ListedPaths(options.FromFile);
            paths.insert(paths.end(), listed.begin(), listed.end());
        } catch (const std::exception& failure) {
            PrintLine(messages, failure.what());
            return kExitUsage;
        }
    }
    const run::VideoCollection collection = run::CollectVideos(paths, options.Recursive, media::ProbeMediaKind);
    // Asked before the collection is used, so that an interrupted search is not mistaken for one
    // that found no videos.
    if (InterruptRequested()) {
        PrintLine(messages, "interrupted while looking for the videos; nothing was written");
        return InterruptedExitStatus();
    }
    // Files passed over are told but do not change the exit status, as long as at least one video
    // remains.
    for (const run::PassedOver& passed : collection.Passed) {
        PrintLine(messages, "\"" + passed.Path + "\" is not a video (" + passed.Reason + "); passed over");
        if (options.Json) {
            PrintJson(out, QJsonObject{{"file", JsonPath(passed.Path)}, {"not_a_video", QString::fromStdString(passed.Reason)}});
        }
    }
    if (collection.Videos.empty()) {
        PrintLine(messages, paths.empty() ? "the list names no video" : "no video found in the paths given");
        return kExitVideo;
    }
    // The rule is applied to the whole list, so that every share of it agrees.
    const imaging::OutputFormatInfo* format = imaging::FindOutputFormat(options.Picture.FormatIndex);
    // An unknown format index counts as a format that does not write one file.
    const bool oneFile = format != nullptr && imaging::WritesOneFile(format->Format);
    if (const auto clash = run::FindNameClash(collection.Videos, options.Subfolders, options.NameTemplate, oneFile)) {
        if (options.Subfolders) {
            PrintLine(messages, "\"" + clash->First + "\" and \"" + clash->Second + "\" would both write into " +
                                    run::kOutputSubfolder + clash->Folder +
                                    "; nothing was done. Rename one of them or run them apart");
        } else {
            PrintLine(messages, "\"" + clash->First + "\" and \"" + clash->Second +
                                    "\" would write pictures of the same names into OutputPics; nothing was done. "
                                    "Give --subfolders to put each video's pictures into a folder of its own");
        }
        return kExitUsage;
    }

    // The remaining fields keep their defaults until the number of jobs is settled below.
    BatchPlan plan{options, collection.Videos};
    if (options.ShardCount > 0) {
        plan.Videos = run::ShareOf(collection.Videos, static_cast<std::size_t>(options.ShardIndex),
                                   static_cast<std::size_t>(options.ShardCount));
    }
    // Only --shard can empty the list at this point, as with more shares than videos. That counts
    // as success, so a script that starts every share sees no failure, and the JSON total is still
    // written, with zeros.
    if (plan.Videos.empty()) {
        PrintLine(messages, "--shard " + std::to_string(options.ShardIndex) + "/" + std::to_string(options.ShardCount) +
                                " holds none of the " + std::to_string(collection.Videos.size()) +
                                " videos; nothing to do");
        if (options.Json) {
            PrintJson(out, QJsonObject{{"total", QJsonObject{{"videos", 0}, {"succeeded", 0}, {"failed", 0},
                                                             {"not_run", 0},
                                                             {"not_videos", static_cast<qint64>(collection.Passed.size())},
                                                             {"pictures_written", 0}, {"status", kExitDone}}}});
        }
        return kExitDone;
    }
    const std::size_t processors = run::UsableProcessors();
    plan.Jobs = options.Jobs > 0 ? static_cast<std::size_t>(options.Jobs)
                                 : DefaultJobs(processors, run::AvailableMemoryBytes());
    // Jobs beyond the number of videos would find nothing to do and would make each share of the
    // processors smaller. With 16 processors, 8 jobs and 3 videos, 3 jobs run with 16 / 3 = 5
    // processors each.
    plan.Jobs = std::max<std::size_t>(std::min(plan.Jobs, plan.Videos.size()), 1);
    // Each video at once gets its share of the processors, for its decoder and its pictures alike.
    const std::size_t share = std::max<std::size_t>(processors / plan.Jobs, 1);
    plan.ProcessorsPerVideo = plan.Jobs > 1 ? share : 0;
    plan.DecoderThreadsPerVideo = plan.Jobs > 1 ? static_cast<int>(share) : 0;

    const std::size_t count = plan.Videos.size();
    // The vectors get their full size before any thread starts and do not grow, so references to
    // their elements stay valid. VideoProgress could not be moved to a larger vector anyway, as
    // atomics cannot be moved.
    std::vector<VideoResult> results(count);
    std::vector<VideoProgress> progress(count);
    std::vector<char> finished(count, 0);
    std::vector<char> begun(count, 0);
    // Guards results, finished, begun, endedOrder and workersLeft while the workers run. next and
    // the progress counters are atomic and need no lock.
    std::mutex lock;
    std::condition_variable videoEnded;
    std::vector<std::size_t> endedOrder;
    std::atomic<std::size_t> next{0};

    // Set in full before the first thread starts, so that a worker that leaves at once cannot make
    // it look as if all had left.
    std::size_t workersLeft = plan.Jobs;
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < plan.Jobs; ++w) {
        workers.emplace_back([&] {
            // Must run on the way out of every worker: the printing loop ends only when
            // workersLeft is 0.
            const auto leave = [&] {
                const std::lock_guard<std::mutex> guard(lock);
                --workersLeft;
                videoEnded.notify_all();
            };
            for (;;) {
                // fetch_add hands each index to one worker only. After an interrupt a worker gets
                // count instead, which ends it like an exhausted list; a video already under way
                // is not taken from it here.
                const std::size_t i = InterruptRequested() ? count : next.fetch_add(1);
                if (i >= count) {
                    leave();
                    return;
                }
                {
                    const std::lock_guard<std::mutex> guard(lock);
                    begun[i] = 1;
                }
                VideoResult result;
                // An exception that left the thread's function would end the whole program. It
                // becomes the result of this one video, and the worker goes on to the next.
                try {
                    result = RunOneOfMany(plan, plan.Videos[i], progress[i]);
                } catch (const std::exception& failure) {
                    result.Status = kExitRunFailed;
                    result.Messages = MessageLines(failure.what()) + "\n";
                }
                // Everything about the finished video is published under one lock, so the printing
                // loop never sees an index in endedOrder whose result is not there yet.
                const std::lock_guard<std::mutex> guard(lock);
                results[i] = std::move(result);
                finished[i] = 1;
                endedOrder.push_back(i);
                videoEnded.notify_all();
            }
        });
    }

    BatchProgressLine line(messages, messagesAreTerminal && !options.Quiet);
    std::size_t told = 0;
    std::int64_t picturesWritten = 0;
    for (;;) {
        std::unique_lock<std::mutex> guard(lock);
        // Wakes when a video ends or the last worker leaves, and otherwise after 100 ms, so that
        // the progress line moves during long videos too.
        videoEnded.wait_for(guard, std::chrono::milliseconds(100),
                            [&] { return endedOrder.size() > told || workersLeft == 0; });
        bool anyLine = false;
        // Tells the videos in the order they ended. The lock is held meanwhile, so at the end of
        // this loop told equals the number of finished videos, which the reckoning below relies
        // on.
        while (told < endedOrder.size()) {
            const std::size_t i = endedOrder[told++];
            const VideoResult& result = results[i];
            picturesWritten += result.Report.Written;
            // The progress line is removed once, before the first line of this round; it is drawn
            // again after the lock is given up.
            if (!anyLine) {
                line.Clear();
                anyLine = true;
            }
            if (!options.Quiet) {
                PrintLine(messages, FinishedLine(told, count, plan.Videos[i], result));
            }
            // A video's messages come out in one piece, never mixed with those of another video,
            // and also with --quiet.
            if (!result.Messages.empty()) {
                std::fputs(result.Messages.c_str(), messages);
                std::fflush(messages);
            }
            if (options.Json) {
                PrintJson(out, VideoJson(plan.Videos[i], result, options.Subfolders));
            }
        }
        BatchStanding standing;
        standing.Videos = count;
        standing.VideosDone = told;
        standing.AllBegun = std::all_of(begun.begin(), begun.end(), [](char b) { return b != 0; });
        double sharesDone = static_cast<double>(told);
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t total = finished[i] ? std::max(progress[i].Total.load(), 0) : progress[i].Total.load();
            const std::int32_t done = progress[i].Done.load();
            standing.PicturesDone += done;
            standing.PicturesKnown += std::max(total, 0);
            // Finished videos are already counted whole in told, so only those under way add a
            // part. With 3 of 30 videos done and one at 30 of 120 pictures, the share is 3.25 /
            // 30, about 0.108.
            if (!finished[i] && total > 0) {
                sharesDone += static_cast<double>(std::min(done, total)) / total;
            }
        }
        standing.ShareDone = count > 0 ? sharesDone / static_cast<double>(count) : 1.0;
        // Once interrupted, no video begins any more: the loop ends when those under way have.
        const bool allEnded = told == endedOrder.size() && workersLeft == 0;
        // Given up before drawing, so that a slow terminal does not hold up workers that want to
        // hand in a result.
        guard.unlock();
        if (allEnded) {
            break;
        }
        line.Update(standing);
    }
    // After the joins no other thread is left, so the results below are read without the lock.
    for (std::thread& worker : workers) {
        worker.join();
    }
    line.Clear();

    // The sum of it all.
    int worst = kExitDone;
    std::size_t failed = 0;
    std::size_t succeeded = 0;
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < count; ++i) {
        // Not finished means never begun, after an interrupt; such videos are neither successes
        // nor failures and make up notRun.
        if (!finished[i]) {
            continue;
        }
        if (results[i].Status == kExitDone) {
            ++succeeded;
            continue;
        }
        ++failed;
        worst = std::max(worst, results[i].Status);
        failures.push_back(plan.Videos[i].Path + ": " + FailureReason(results[i]));
    }
    const std::size_t notRun = count - succeeded - failed;
    // The interrupt's status takes the place of any video's own, even when every video that ran
    // went well.
    if (InterruptRequested()) {
        worst = InterruptedExitStatus();
    }
    if (!failures.empty()) {
        PrintLine(messages, std::to_string(failed) + " of " + std::to_string(count) +
                                (count == 1 ? " video" : " videos") + " failed:");
        for (const std::string& failure : failures) {
            PrintLine(messages, "  " + failure);
        }
    }
    if (notRun > 0) {
        PrintLine(messages, "interrupted; " + std::to_string(notRun) + " of " + std::to_string(count) +
                                " videos were not run or not finished");
    }
    // --quiet leaves out the closing line only when all went well.
    if (!options.Quiet || worst != kExitDone) {
        PrintLine(messages, std::to_string(succeeded) + " of " + std::to_string(count) + " videos done, " +
                                std::to_string(picturesWritten) + " pictures written");
    }
    // The last JSON line, after one for each file passed over and each finished video. Its only
    // key, "total", tells it apart from those.
    if (options.Json) {
        PrintJson(out, QJsonObject{{"total", QJsonObject{{"videos", static_cast<qint64>(count)},
                                                         {"succeeded", static_cast<qint64>(succeeded)},
                                                         {"failed", static_cast<qint64>(failed)},
                                                         {"not_run", static_cast<qint64>(notRun)},
                                                         {"not_videos", static_cast<qint64>(collection.Passed.size())},
                                                         {"pictures_written", static_cast<qint64>(picturesWritten)},
                                                         {"status", worst}}}});
    }
    return worst;
}

} // namespace velmora::cli
