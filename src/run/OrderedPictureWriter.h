// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/FileOutput.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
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

// Writes a run's still pictures as numbered files while the caller decodes the next one. Each
// picture is encoded on a thread of its own; its file is made only once the file before it is
// synced and named, so that the output folder sees one file open at a time; the sync then waits
// for the disk beside the next picture's work. A picture stands under its name whole or not at
// all. Outcomes come back in the order the pictures were submitted, so the first failure among
// them is the first picture that failed, whichever thread saw its failure first.
class OrderedPictureWriter {
public:
    // Makes the bytes of a picture's file; throws (std::exception) when the picture cannot be
    // prepared or encoded. It runs on a thread of its own, one encoding at a time.
    using Encoding = std::function<std::vector<std::uint8_t>()>;

    OrderedPictureWriter() = default;
    // Waits for the work under way; a picture not yet committed is then left out (no file).
    ~OrderedPictureWriter();
    OrderedPictureWriter(const OrderedPictureWriter&) = delete;
    OrderedPictureWriter& operator=(const OrderedPictureWriter&) = delete;

    // Waits until the picture before is encoded (the encoding may use what they share), starts
    // its commit, and starts this one. Returns the outcomes that became known, oldest first.
    std::vector<StillPictureOutcome> Submit(std::string fileName, Encoding encode);
    // Waits for every picture submitted and returns the outcomes not yet returned, oldest first.
    std::vector<StillPictureOutcome> Drain();

private:
    // A picture encoded and written, waiting for its sync and its name.
    struct Written {
        std::unique_ptr<imaging::AtomicFile> File; // null when the picture failed
        StillPictureOutcome Outcome;
    };

    // Waits for the picture being encoded; its file goes on to be committed after the one before.
    void CollectEncoding(std::vector<StillPictureOutcome>& outcomes);
    // Waits for the file being committed, if any.
    void CollectCommit(std::vector<StillPictureOutcome>& outcomes);

    // Runs the work on a thread of its own, or here when no thread can be had.
    template <typename Result, typename Work>
    static std::future<Result> RunBeside(Work work);

    // The file before, being synced and named; the next picture's file is made once it has ended.
    std::shared_future<StillPictureOutcome> commit_;
    // The picture being encoded and written; it alone runs its encoding until it is collected.
    std::future<Written> encoding_;
};

} // namespace velmora::run
