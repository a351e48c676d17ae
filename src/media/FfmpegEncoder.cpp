// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FfmpegEncoder.h"
#include "media/AvErrorText.h"

#include "imaging/MemoryHeadroom.h"
#include "media/GifTranscode.h"
#include "media/InputFile.h"
#include "media/PictureOrientation.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velmora::media {
namespace fs = std::filesystem;

namespace {

} // namespace

// Keeps a list of GIF conversion tasks and runs them one after another on a single worker thread.
// An input is opened and given an output on the owner's thread, a start collects the tasks that
// are ready, and the worker converts them while the task list is closed to changes. The atomic
// working flag keeps the list out of both threads' hands at once, and a second atomic flag carries
// the stop request. Events and the last error text cross between the threads under one mutex.
// Handlers for queued events run only when the owner asks for delivery.
FfmpegEncoder::FfmpegEncoder() = default;

FfmpegEncoder::~FfmpegEncoder() { Stop(true); }

std::string FfmpegEncoder::LastErrMsg() const
{
    const std::lock_guard lock(mutex_);
    return lastError_;
}

void FfmpegEncoder::SetError(const std::string& text)
{
    const std::lock_guard lock(mutex_);
    lastError_ = text;
}

// Does nothing when no thread was started or it was joined already, so callers need not check. It
// must not be reached from the worker itself, for instance through the video hook, because a
// thread cannot join itself.
void FfmpegEncoder::JoinWorker()
{
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool FfmpegEncoder::ClearTasks()
{
    if (Working()) {
        SetError("cannot clear the tasks while a task runs");
        return false;
    }
    // The worker clears its working flag just before it posts its last event, so the thread may
    // still be finishing here.
    JoinWorker();
    tasks_.clear();
    return true;
}

int FfmpegEncoder::AddTask(const std::string& inputFile, const EncoderInputOptions& options)
{
    if (Working()) {
        SetError("cannot add a task while a task runs");
        return -1;
    }
    if (options.StartUs < 0) {
        SetError("a task cannot start before its input");
        return -1;
    }
    // The task stays local until every check has passed; an early return frees it together with
    // the input it opened, and the list is unchanged.
    auto task = std::make_unique<EncoderTask>();
    task->Request.StartUs = options.StartUs;
    OpenedInput opened = OpenInputFile(inputFile);
    if (!opened.Context) {
        SetError(opened.Error);
        return -1;
    }
    task->Input = std::move(opened.Context);
    if (const int found = avformat_find_stream_info(task->Input.get(), nullptr); found < 0) {
        SetError("cannot read the streams of " + inputFile + ": " + AvErrorText(found));
        return -1;
    }
    task->VideoStream = av_find_best_stream(task->Input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (task->VideoStream < 0) {
        SetError(inputFile + " has no video stream");
        return -1;
    }
    tasks_.push_back(std::move(task));
    return static_cast<int>(tasks_.size()) - 1;
}

// The task is written to only after the last check, so a refused call leaves the output it had
// before in force.
int FfmpegEncoder::SetOutput(int taskIndex, const EncoderOutputOptions& options)
{
    if (Working()) {
        SetError("cannot change a task while a task runs");
        return -1;
    }
    if (taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size()) || !tasks_[taskIndex]) {
        SetError("no task " + std::to_string(taskIndex));
        return -1;
    }
    EncoderTask& task = *tasks_[taskIndex];
    GifTaskRequest request{task.Request.StartUs, options.DurationUs, options.FrameRate, options.Size, options.ToneMap};
    // What the GIF cannot show or the encoder cannot take is refused now, not once the task runs.
    const AVStream& stream = *task.Input->streams[task.VideoStream];
    // The limits are checked against the upright size: a 1920x1080 stream with a quarter turn
    // counts as 1080x1920.
    const PictureOrientation orientation = StreamDisplayOrientation(stream);
    const FrameSize pictureSize{orientation.UprightWidth(stream.codecpar->width, stream.codecpar->height),
                                orientation.UprightHeight(stream.codecpar->width, stream.codecpar->height)};
    if (const std::string refusal = GifOutputRefusal(request, pictureSize); !refusal.empty()) {
        SetError(refusal);
        return -1;
    }
    if (options.VideoHookBitsPixel != 32) {
        SetError("the video hook gives 32-bit pictures only");
        return -1;
    }
    // The format is guessed from the file name alone and is null for an unknown extension.
    const AVOutputFormat* format = av_guess_format(nullptr, options.FileName.c_str(), nullptr);
    if (format == nullptr || format->video_codec != AV_CODEC_ID_GIF) {
        SetError("cannot write " + options.FileName + ": only animated GIF files (.gif) are written");
        return -1;
    }
    const fs::path folder = fs::path(options.FileName).parent_path();
    std::error_code error;
    // A bare name such as "out.gif" has an empty parent path, which stands for the current folder.
    // With the error code passed in, a failed lookup gives false instead of throwing.
    if (!fs::is_directory(folder.empty() ? fs::path(".") : folder, error)) {
        SetError("cannot write " + options.FileName + ": the folder does not exist");
        return -1;
    }
    task.Request = request;
    task.Output = options;
    task.HasOutput = true;
    return 0;
}

bool FfmpegEncoder::RemoveTask(int taskIndex)
{
    if (Working() || taskIndex < 0 || taskIndex >= static_cast<int>(tasks_.size())) {
        return false;
    }
    // Later tasks move down by one: after task 0 of three is removed, the former task 1 answers to
    // index 0, so indexes handed out earlier must be adjusted.
    tasks_.erase(tasks_.begin() + taskIndex);
    return true;
}

bool FfmpegEncoder::Start(int threadCount)
{
    if (Working()) {
        SetError("a task runs already");
        return false;
    }
    if (threadCount != 1) {
        SetError("tasks run on one worker thread");
        return false;
    }
    // Assigning to a std::thread that is still joinable ends the program, so the previous run's
    // thread is joined first.
    JoinWorker();
    std::vector<int> pending;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        // Of three tasks where the first has run and the second has no output, only index 2 is
        // collected.
        if (tasks_[i]->HasOutput && !tasks_[i]->Ran) {
            pending.push_back(static_cast<int>(i));
        }
    }
    if (pending.empty()) {
        SetError("no task to run");
        return false;
    }
    stopRequested_.store(false);
    // Set before the thread exists: a short run could otherwise clear the flag first and have it
    // set again afterwards, leaving the component busy for good.
    working_.store(true);
    try {
        worker_ = std::thread([this, pending = std::move(pending)] { RunTasks(pending); });
    } catch (const std::system_error&) {
        // A thread is refused when there is no memory left for its stack.
        working_.store(false);
        SetError(imaging::NotEnoughMemory("the encoder's thread").what());
        return false;
    }
    return true;
}

// Without waiting, this only raises the flag, and the component stays busy until the worker winds
// down. The next start lowers the flag again.
void FfmpegEncoder::Stop(bool wait)
{
    stopRequested_.store(true);
    if (wait) {
        JoinWorker();
    }
}

void FfmpegEncoder::RunTasks(std::vector<int> taskIndexes)
{
    const TranscodeCalls calls{
        stopRequested_,
        onVideoInputHook_,
        [this](const std::string& line) { Post(line); },
        [this](const EncoderProgressInfo& progress) { Post(progress); },
    };
    for (const int index : taskIndexes) {
        EncoderTask& task = *tasks_[index];
        // Marked before the stop check, so a task skipped by a stop is not picked up by a later
        // start, though it still gets its own terminate event.
        task.Ran = true;
        EncoderTerminateInfo ended;
        ended.TaskIndex = index;
        if (stopRequested_.load()) {
            Post(ended);
            continue;
        }
        try {
            // A copy for each task, so that dropping the hook for one task leaves it in place for
            // the next.
            TranscodeCalls taskCalls = calls;
            if (!task.Output.VideoInputHook) {
                taskCalls.VideoInputHook = nullptr;
            }
            // A task that was stopped ends with both Finished and Exception false, which tells it
            // apart from a failed one.
            ended.Finished = TranscodeToGif(task, index, taskCalls) == TranscodeEnd::Finished;
        } catch (const std::bad_alloc&) {
            ended.Exception = true;
            ended.ExceptionMsg = imaging::NotEnoughMemory("the animated GIF").what();
            SetError(ended.ExceptionMsg);
        } catch (const std::exception& error) {
            ended.Exception = true;
            ended.ExceptionMsg = error.what();
            SetError(ended.ExceptionMsg);
        }
        Post(ended);
    }
    EncoderTerminateInfo all;
    all.TaskIndex = -1;
    // Taken from the stop flag alone; how each task ended is told by its own event.
    all.Finished = !stopRequested_.load();
    // Cleared before the last event, so a handler that sees it finds the component idle.
    working_.store(false);
    Post(all);
}

// Only the newest queued event can be replaced, so order is kept: progress, log, progress stays
// three events. Each task's terminate event also keeps its progress apart from the next task's.
void FfmpegEncoder::Post(Event event)
{
    {
        const std::lock_guard lock(mutex_);
        // A progress event that nobody has seen yet is replaced by a newer one.
        if (std::holds_alternative<EncoderProgressInfo>(event) && !events_.empty() &&
            std::holds_alternative<EncoderProgressInfo>(events_.back())) {
            events_.back() = std::move(event);
        } else {
            events_.push_back(std::move(event));
        }
    }
    eventQueued_.notify_all();
}

void FfmpegEncoder::WaitForEvents(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so events already queued make this return at once,
    // and a spurious wake-up does not end the wait. The events stay queued.
    eventQueued_.wait_for(lock, timeout, [this] { return !events_.empty(); });
}

void FfmpegEncoder::DeliverEvents()
{
    std::deque<Event> ready;
    {
        const std::lock_guard lock(mutex_);
        // Taking the whole queue in one swap lets handlers run without the mutex, so they may call
        // back into methods that lock it. Events posted meanwhile wait for the next delivery.
        ready.swap(events_);
    }
    for (const Event& event : ready) {
        if (const auto* progress = std::get_if<EncoderProgressInfo>(&event)) {
            if (onProgress_) {
                onProgress_(*progress);
            }
        } else if (const auto* ended = std::get_if<EncoderTerminateInfo>(&event)) {
            if (onTerminate_) {
                onTerminate_(*ended);
            }
        } else if (onLog_) {
            onLog_(std::get<std::string>(event));
        }
    }
}

} // namespace velmora::media
