// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/FileOutput.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmora::run {

// What became of one still picture: committed whole under its name, or why it is not there.
struct StillPictureOutcome {
    std::string FileName;
    bool Written = false;
    std::string Failure; // empty when written
    // What memory ran short for when that is why the picture is not there ("pictures of 640 x
    // 360"); every picture after it would need the same memory.
    std::string ShortOfMemoryFor;
};

// Writes a run's still pictures as numbered files while the caller decodes the next ones. Up to
// EncodingsAtOnce pictures are encoded side by side, each on a thread of its own; their files are
// made strictly in the order the pictures came, each only once the file before it is synced and
// named, so that the output folder sees one file open at a time and the files appear in number
// order; the sync then waits for the disk beside the other pictures' work. A picture stands under
// its name whole or not at all. Outcomes come back in the order the pictures were submitted, so
// the first failure among them is the first picture that failed, whichever thread saw its failure
// first.
class OrderedPictureWriter {
public:
    // Makes the bytes of a picture's file; throws (std::exception) when the picture cannot be
    // prepared or encoded. It runs on a thread of its own, beside up to EncodingsAtOnce - 1 others:
    // what it works on must be its own.
    using Encoding = std::function<std::vector<std::uint8_t>()>;

    explicit OrderedPictureWriter(std::size_t encodingsAtOnce = 1);
    // Waits for the work under way; a picture whose file was not begun by then is left out (no
    // file), one whose file was begun is committed whole.
    ~OrderedPictureWriter();
    OrderedPictureWriter(const OrderedPictureWriter&) = delete;
    OrderedPictureWriter& operator=(const OrderedPictureWriter&) = delete;

    // How many pictures may be encoded at once (at least one). Changed between runs, when nothing
    // is under way (after Drain).
    void SetEncodingsAtOnce(std::size_t encodingsAtOnce);
    std::size_t EncodingsAtOnce() const { return encodingsAtOnce_; }

    // Called on the writing thread with a picture's name once its file stands there whole, before
    // the next file is made.
    std::function<void(const std::string& fileName)> Committed;

    // Waits until an encoding may start (fewer than EncodingsAtOnce under way, and no more pictures
    // held than one committing beside them), then starts this one. Returns the outcomes that
    // became known, oldest first.
    std::vector<StillPictureOutcome> Submit(std::string fileName, Encoding encode);
    // Waits for every picture submitted and returns the outcomes not yet returned, oldest first.
    std::vector<StillPictureOutcome> Drain();

private:
    // What the pictures' threads share with the caller.
    struct Shared {
        std::mutex Lock;
        std::condition_variable EncodingEnded;
        std::size_t EncodingsUnderWay = 0;
        bool Abandoned = false; // the writer goes: no further file is begun
    };

    // Encodes, then writes and commits the file once the picture before has ended. Lets go of
    // the encoding once it has run and of the picture before once it has ended.
    static StillPictureOutcome EncodeAndCommit(Shared& shared, const std::string& fileName, Encoding& encode,
                                               std::shared_future<StillPictureOutcome>& before,
                                               const std::function<void(const std::string&)>& committed);
    // Moves the outcomes at the front that are known into `outcomes`; with `wait`, the oldest
    // one in any case.
    void CollectFront(std::vector<StillPictureOutcome>& outcomes, bool wait);

    // Runs the work on a thread of its own, or here when no thread can be had.
    template <typename Result, typename Work>
    static std::future<Result> RunBeside(Work work);

    std::size_t encodingsAtOnce_ = 1;
    std::unique_ptr<Shared> shared_ = std::make_unique<Shared>();
    // The pictures not yet returned, oldest first; each one's outcome is known once its file is
    // committed (or it failed).
    std::deque<std::shared_future<StillPictureOutcome>> pictures_;
};

} // namespace velmora::run
