// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/EncoderOptions.h"
#include "media/FfmpegDecoder.h"
#include "media/FfmpegEncoder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

struct AVFormatContext;

namespace velmora::media {

// One task of the encoder: its opened input and, once set, its output.
struct EncoderTask {
    std::unique_ptr<AVFormatContext, FormatContextCloser> Input;
    int VideoStream = -1;
    GifTaskRequest Request; // the start from the input, the rest once the output is set
    bool HasOutput = false;
    EncoderOutputOptions Output;
    bool Ran = false;
};

// What a running task reports and reads while it works, all on the worker thread.
struct TranscodeCalls {
    const std::atomic<bool>& StopRequested;
    std::function<void(VideoHookInfo&)> VideoInputHook; // empty: frames pass untouched
    std::function<void(const std::string&)> Log;
    std::function<void(const EncoderProgressInfo&)> Progress;
};

enum class TranscodeEnd { Finished, Stopped };

// Decodes the task's time span and writes it as an animated GIF; throws std::runtime_error with
// FFmpeg's own text when something fails. Stopped and failed tasks leave no output file.
TranscodeEnd TranscodeToGif(EncoderTask& task, int taskIndex, const TranscodeCalls& calls);

} // namespace velmora::media
