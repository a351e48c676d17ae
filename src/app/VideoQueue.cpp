// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VideoQueue.h"

#include <algorithm>

namespace velmora {

// Keeps the list of videos together with loaded_, the index of the loaded one, which has to be
// adjusted whenever entries leave the list. An empty queue has no loaded entry, so the methods
// that touch it compare the index with the size first. ToRun only reads the states and returns
// indexes, which hold until the list changes.
void VideoQueue::Replace(std::vector<QueuedVideo> videos)
{
    videos_ = std::move(videos);
    loaded_ = 0;
}

void VideoQueue::Remove(std::size_t index)
{
    if (index >= videos_.size()) {
        return;
    }
    videos_.erase(videos_.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing entry 0 while loaded_ is 2 moves it to 1. Removing the loaded entry leaves the
    // index on its successor, unless it was the last: of three videos with loaded_ 2, two remain
    // and loaded_ becomes 1.
    if (index < loaded_ || (index == loaded_ && loaded_ == videos_.size() && loaded_ > 0)) {
        --loaded_;
    }
}

void VideoQueue::KeepOnlyLoaded()
{
    if (loaded_ >= videos_.size()) {
        return;
    }
    QueuedVideo kept = std::move(videos_[loaded_]);
    videos_.clear();
    videos_.push_back(std::move(kept));
    loaded_ = 0;
}

void VideoQueue::NoteLoadedWindow(std::int64_t startUs, std::int64_t endUs, std::int64_t durationUs)
{
    if (loaded_ >= videos_.size()) {
        return;
    }
    const bool whole = startUs <= 0 && endUs >= durationUs;
    videos_[loaded_].Window = whole ? std::nullopt : std::optional<QueuedWindow>(QueuedWindow{startUs, endUs});
}

std::vector<std::size_t> VideoQueue::ToRun() const
{
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < videos_.size(); ++i) {
        const QueuedState state = videos_[i].State;
        if (state != QueuedState::Done && state != QueuedState::DoneWithProblems) {
            open.push_back(i);
        }
    }
    if (open.empty()) {
        for (std::size_t i = 0; i < videos_.size(); ++i) {
            open.push_back(i);
        }
    }
    return open;
}

} // namespace velmora
