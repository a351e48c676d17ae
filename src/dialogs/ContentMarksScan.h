// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/ContentScan.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <thread>

namespace velmora::dialogs {

// Finds in the background where the pictures of a choice by content will fall, on a decoder of
// its own opened on the video, so that the dialog that asks stays responsive. A new Start or a
// Stop abandons the scan under way: it is asked to stop, and nothing it finds is reported any
// more, so only the latest scan's marks ever arrive. The scans' threads are joined when this is
// destroyed: a scan stops within a frame once asked, though opening the file and listing its
// frames, which come first, run to their end.
class ContentMarksScan : public QObject {
    Q_OBJECT
public:
    explicit ContentMarksScan(QObject* parent = nullptr);
    ~ContentMarksScan() override;

    ContentMarksScan(const ContentMarksScan&) = delete;
    ContentMarksScan& operator=(const ContentMarksScan&) = delete;

    // Scans `videoPath` for `request` (its frame stamps are read by the scan's own decoder).
    void Start(const std::string& videoPath, const run::ContentScanRequest& request);
    void Stop();
    bool UnderWay() const { return underWay_; }

signals:
    // How far the latest scan has come, in percent of the frames it decodes.
    void Progressed(int percent);
    // The latest scan is done: the marks of every picture, or why it could not go on.
    void Finished(const velmora::run::ContentScanOutcome& outcome);

private:
    void Report(std::uint64_t scan, int percent);
    void Complete(std::uint64_t scan, const run::ContentScanOutcome& outcome);
    void JoinFinished();

    struct Job {
        std::shared_ptr<std::atomic<bool>> Ended = std::make_shared<std::atomic<bool>>(false);
        std::jthread Thread; // last: joined before Ended goes
    };
    std::list<Job> jobs_;
    std::uint64_t latest_ = 0; // the scan whose reports count
    bool underWay_ = false;
};

} // namespace velmora::dialogs
