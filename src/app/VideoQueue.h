// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// What became of a video of the window's queue.
enum class QueuedState {
    Queued,           // waiting for Start
    Running,          // its pictures are being written
    Done,             // its run finished
    DoneWithProblems, // its run finished, but some pictures could not be made (Problem says which)
    Cancelled,        // stopped by Cancel: only its whole pictures stand
    Failed,           // it could not be loaded or run (Problem says why); the others still ran
    NotRun,           // a run of the queue stopped before it
};

// A time window set by the user on one video, in microseconds.
struct QueuedWindow {
    std::int64_t StartUs = 0;
    std::int64_t EndUs = 0;
};

struct QueuedVideo {
    std::string Path; // the file as the load takes it
    // Its length, read when it was queued; none when it could not be read then.
    std::optional<std::int64_t> DurationUs;
    QueuedState State = QueuedState::Queued;
    std::int32_t Written = 0; // pictures its last run wrote
    std::string Problem;      // what went wrong, in the user's language; empty when nothing did
    // The window the user set on it while it was the loaded video; none: its whole length.
    std::optional<QueuedWindow> Window;
};

// The videos the window runs one after the other. The loaded video is always one of them: the
// queue of one video is the window as it always was.
class VideoQueue {
public:
    // The queue of these videos, the first one loaded.
    void Replace(std::vector<QueuedVideo> videos);
    const std::vector<QueuedVideo>& Videos() const { return videos_; }
    std::size_t Size() const { return videos_.size(); }
    QueuedVideo& At(std::size_t index) { return videos_.at(index); }
    const QueuedVideo& At(std::size_t index) const { return videos_.at(index); }

    // The entry of the video the window shows.
    std::size_t Loaded() const { return loaded_; }
    void SetLoaded(std::size_t index) { loaded_ = index; }

    // Takes the entry out; the loaded one's place passes to its neighbour (the window loads it).
    void Remove(std::size_t index);
    // Leaves the loaded video alone in the queue.
    void KeepOnlyLoaded();

    // Keeps the loaded video's window: a window that spans the whole video is none.
    void NoteLoadedWindow(std::int64_t startUs, std::int64_t endUs, std::int64_t durationUs);

    // The entries a Start runs, in queue order: those not yet done, or every one when all are.
    std::vector<std::size_t> ToRun() const;

private:
    std::vector<QueuedVideo> videos_;
    std::size_t loaded_ = 0;
};

} // namespace velmora
