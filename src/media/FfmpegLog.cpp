// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>
#include <utility>

namespace velmora::media {
namespace {

std::mutex& SinkLock()
{
    static std::mutex lock;
    return lock;
}

// Guarded by SinkLock.
FfmpegLogSink& Sink()
{
    static FfmpegLogSink sink;
    return sink;
}

// The least severe level passed on. The libraries are told it too: some look at it before they
// work out what they would log.
std::atomic<int> g_worstShown{AV_LOG_QUIET};

// A line that never ends (a library printing without line ends) is passed on in pieces of this size.
constexpr std::size_t kLongestLine = 4096;

int AvLevelOf(FfmpegLogLevel level)
{
    switch (level) {
    case FfmpegLogLevel::Warnings:
        return AV_LOG_WARNING;
    case FfmpegLogLevel::Nothing:
        break;
    }
    return AV_LOG_QUIET;
}

void LogCallback(void* context, int level, const char* format, std::va_list arguments)
{
    // The low byte is the level; the bits above it only tint the line on a terminal.
    const int worstShown = g_worstShown.load(std::memory_order_relaxed);
    if (worstShown == AV_LOG_QUIET || (level & 0xFF) > worstShown) {
        return;
    }
    // A line may come in several calls; its prefix ("[h264 @ 0x...] ") is added only to its first
    // part. Each thread builds its own lines.
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char part[1024];
    av_log_format_line2(context, level, format, arguments, part, sizeof part, &printPrefix);
    pending += part;
    const bool ended = !pending.empty() && pending.back() == '\n';
    if (!ended && pending.size() < kLongestLine) {
        return;
    }
    if (ended) {
        pending.pop_back();
    }
    {
        const std::lock_guard<std::mutex> hold(SinkLock());
        if (Sink()) {
            Sink()(pending);
        }
    }
    pending.clear();
}

} // namespace

void RouteFfmpegLog(FfmpegLogLevel level, FfmpegLogSink sink)
{
    const std::lock_guard<std::mutex> hold(SinkLock());
    Sink() = std::move(sink);
    const int worstShown = Sink() ? AvLevelOf(level) : AV_LOG_QUIET;
    g_worstShown.store(worstShown, std::memory_order_relaxed);
    av_log_set_level(worstShown);
    av_log_set_callback(LogCallback);
}

} // namespace velmora::media
