// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ContentMarksScan.h"

#include "media/FfmpegDecoder.h"
#include "video/VideoLoader.h"

#include <QMetaObject>

#include <exception>

namespace velmora::dialogs {

namespace {

// The preview decodes with a few threads only: the picture shown beside it keeps decoding too.
constexpr int kScanDecoderThreads = 2;

run::ContentScanOutcome ScanVideo(const std::string& videoPath, const run::ContentScanRequest& request,
                                  std::stop_token stop, const run::ContentScanProgress& progress)
{
    run::ContentScanOutcome outcome;
    try {
        media::FfmpegDecoder decoder(kScanDecoderThreads);
        VideoState state;
        const LoadResult loaded = LoadVideo(decoder, videoPath, state);
        if (!loaded.Ok()) {
            outcome.Failure = loaded.Reason.empty() ? loaded.Message : loaded.Reason;
            return outcome;
        }
        const std::optional<std::vector<media::FrameStamp>> stamps = decoder.FrameStamps();
        if (!stamps) {
            outcome.Failure = "the frames of this video cannot be counted: its file gives its pictures no times";
            return outcome;
        }
        return run::ScanContent(decoder, *stamps, request, stop, progress);
    } catch (const std::exception& error) {
        outcome.Failure = error.what();
    }
    return outcome;
}

} // namespace

ContentMarksScan::ContentMarksScan(QObject* parent) : QObject(parent) {}

ContentMarksScan::~ContentMarksScan()
{
    // Each jthread asks its scan to stop and joins it; what they still post is dropped with this
    // object.
    Stop();
    jobs_.clear();
}

void ContentMarksScan::Start(const std::string& videoPath, const run::ContentScanRequest& request)
{
    Stop();
    JoinFinished();
    const std::uint64_t scan = ++latest_;
    underWay_ = true;
    Job& job = jobs_.emplace_back();
    // The thread may use `this`: the destructor joins it before the object goes. What it posts is
    // queued to this object's thread and dropped there with the object.
    job.Thread = std::jthread([this, scan, videoPath, request, ended = job.Ended](std::stop_token stop) {
        int lastPercent = -1;
        const run::ContentScanProgress progress = [&](std::int64_t done, std::int64_t total) {
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
            if (percent != lastPercent && !stop.stop_requested()) {
                lastPercent = percent;
                QMetaObject::invokeMethod(this, [this, scan, percent] { Report(scan, percent); }, Qt::QueuedConnection);
            }
        };
        run::ContentScanOutcome outcome = ScanVideo(videoPath, request, stop, progress);
        QMetaObject::invokeMethod(this, [this, scan, outcome = std::move(outcome)] { Complete(scan, outcome); },
                                  Qt::QueuedConnection);
        ended->store(true);
    });
}

void ContentMarksScan::Stop()
{
    ++latest_;
    underWay_ = false;
    for (Job& job : jobs_) {
        job.Thread.request_stop();
    }
}

void ContentMarksScan::Report(std::uint64_t scan, int percent)
{
    if (scan == latest_) {
        emit Progressed(percent);
    }
}

void ContentMarksScan::Complete(std::uint64_t scan, const run::ContentScanOutcome& outcome)
{
    if (scan != latest_) {
        return;
    }
    underWay_ = false;
    emit Finished(outcome);
}

void ContentMarksScan::JoinFinished()
{
    // Scans that have ended are joined as new ones start, so that a dialog tuned for long keeps
    // no more threads than are still winding down; those end within a frame of being stopped.
    jobs_.remove_if([](const Job& job) { return job.Ended->load(); });
}

} // namespace velmora::dialogs
