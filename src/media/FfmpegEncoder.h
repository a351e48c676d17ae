// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "media/EncoderOptions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace velmora::media {

// Where the task's input is opened.
struct EncoderInputOptions {
    std::int64_t StartUs = 0;
};

struct EncoderOutputOptions {
    std::string FileName;
    std::optional<std::int64_t> DurationUs; // none: to the input's end
    std::optional<Rational> FrameRate;      // none: one GIF frame per frame of the input
    std::optional<FrameSize> Size;          // none: the input's pictures upright
    // Every decoded frame passes through the video input hook before the frame rate and size change.
    bool VideoInputHook = false;
    int VideoHookBitsPixel = 32; // the hook's pictures are 32-bit BGRX; no other depth is offered
    // Frames of a high dynamic range are tone mapped as the decoder's pictures are, unless Off.
    imaging::ToneMapChoice ToneMap;
};

// How far a task has come. A task whose GIF is written reports once more when it is complete:
// the whole span, with every frame and byte of the GIF.
struct EncoderProgressInfo {
    int TaskIndex = 0;
    int FrameNumber = 0;              // frames written to the output so far
    std::int64_t CurrentSize = 0;     // bytes written so far
    std::int64_t CurrentDuration = 0; // microseconds of the input converted so far
    std::int64_t TotalDuration = 0;   // microseconds to convert in all; 0 when unknown
};

struct EncoderTerminateInfo {
    int TaskIndex = 0; // negative: every task has ended
    bool Finished = false; // the output was written whole
    bool Exception = false;
    std::string ExceptionMsg;
};

// One decoded frame as the hook sees it: upright (as the video's display matrix asks), at the
// size it is shown in. The hook may change the picture in place; the frame takes it back when
// Update is still true.
struct VideoHookInfo {
    int TaskIndex = 0;
    imaging::Picture& Bitmap;
    int FrameNumber = 0;
    std::int64_t PTS = 0; // microseconds from the start of the task's input
    bool Update = true;
};

struct EncoderTask;

// Converts a video into an animated GIF with FFmpeg on one worker thread, as tasks of an input
// with its options and an output with its options. The GIF's encoder and muxer follow the output
// name's extension, and the frames reach the GIF encoder upright and in the pixel format the
// ffmpeg program would negotiate for it. At a frame rate, the GIF's frame n shows the first frame
// at or after n / rate from the start, and the span's time times the rate (rounded half to even)
// gives the number of frames. The output is written under a temporary name beside the final one and
// renamed when complete, so a stopped or failed task leaves no partial file under that name.
//
// Progress, terminate and log events are queued by the worker and handed to their handlers by
// DeliverEvents on the thread that owns the component; the video hook is called on the worker.
class FfmpegEncoder {
public:
    using ProgressHandler = std::function<void(const EncoderProgressInfo&)>;
    using TerminateHandler = std::function<void(const EncoderTerminateInfo&)>;
    using VideoHookHandler = std::function<void(VideoHookInfo&)>;
    using LogHandler = std::function<void(const std::string&)>;

    FfmpegEncoder();
    // Stops a task under way and waits for it.
    ~FfmpegEncoder();
    FfmpegEncoder(const FfmpegEncoder&) = delete;
    FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

    // Handlers are set while nothing runs.
    void SetOnProgress(ProgressHandler handler) { onProgress_ = std::move(handler); }
    void SetOnTerminate(TerminateHandler handler) { onTerminate_ = std::move(handler); }
    void SetOnVideoInputHook(VideoHookHandler handler) { onVideoInputHook_ = std::move(handler); }
    void SetOnLog(LogHandler handler) { onLog_ = std::move(handler); }

    // Drops every task; false while a task runs.
    bool ClearTasks();
    // Opens the input (a local file, see OpenInputFile); the new task's index, or -1 (see
    // LastErrMsg).
    int AddTask(const std::string& inputFile, const EncoderInputOptions& options);
    // Gives the task its output; 0, or -1 when the name or the folder is refused, or a rate or a
    // size the GIF cannot have (see GifOutputRefusal).
    int SetOutput(int taskIndex, const EncoderOutputOptions& options);
    bool RemoveTask(int taskIndex);
    // Runs the tasks not yet run on one worker thread and returns at once; false when nothing
    // can start (no task with an output, or a task runs already).
    bool Start(int threadCount);
    // Asks the task under way to stop; with `wait`, returns when the worker has ended. The
    // terminate events follow as for a task that ended by itself.
    void Stop(bool wait);
    bool Working() const { return working_.load(); }
    std::string LastErrMsg() const;

    // Hands the events queued so far to their handlers, in order, on the calling thread.
    void DeliverEvents();
    // Returns when an event is queued, or after `timeout`.
    void WaitForEvents(std::chrono::milliseconds timeout);

private:
    using Event = std::variant<EncoderProgressInfo, EncoderTerminateInfo, std::string>;

    void RunTasks(std::vector<int> taskIndexes);
    void Post(Event event);
    void SetError(const std::string& text);
    void JoinWorker();

    std::vector<std::unique_ptr<EncoderTask>> tasks_;
    ProgressHandler onProgress_;
    TerminateHandler onTerminate_;
    VideoHookHandler onVideoInputHook_;
    LogHandler onLog_;

    std::thread worker_;
    std::atomic<bool> working_{false};
    std::atomic<bool> stopRequested_{false};

    mutable std::mutex mutex_; // guards everything below
    std::condition_variable eventQueued_;
    std::deque<Event> events_;
    std::string lastError_;
};

} // namespace velmora::media
