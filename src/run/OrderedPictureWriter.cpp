// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/OrderedPictureWriter.h"

#include "imaging/MemoryHeadroom.h"

#include <exception>
#include <system_error>
#include <utility>

namespace velmora::run {

OrderedPictureWriter::~OrderedPictureWriter()
{
    // The picture being encoded waits for the commit before it, which it holds itself: waiting
    // for it first never waits for a commit that can no longer end.
    if (encoding_.valid()) {
        encoding_.wait();
    }
    encoding_ = {};
    if (commit_.valid()) {
        commit_.wait();
    }
}

template <typename Result, typename Work>
std::future<Result> OrderedPictureWriter::RunBeside(Work work)
{
    // Shared, so that the work is still here when no thread can be had.
    auto shared = std::make_shared<Work>(std::move(work));
    try {
        return std::async(std::launch::async, [shared] { return (*shared)(); });
    } catch (const std::system_error&) {
        // No thread to be had: the work is done here.
        std::promise<Result> done;
        done.set_value((*shared)());
        return done.get_future();
    }
}

std::vector<StillPictureOutcome> OrderedPictureWriter::Submit(std::string fileName, Encoding encode)
{
    std::vector<StillPictureOutcome> outcomes;
    CollectEncoding(outcomes);
    auto work = [encode = std::move(encode), fileName = std::move(fileName), commitBefore = commit_] {
        Written written;
        written.Outcome.FileName = fileName;
        try {
            const std::vector<std::uint8_t> bytes = encode();
            // Files are made one after the other: this one once the one before has its name, as a
            // run without threads would show them.
            if (commitBefore.valid()) {
                commitBefore.wait();
            }
            written.File = std::make_unique<imaging::AtomicFile>(fileName);
            written.File->Write(bytes.data(), bytes.size());
        } catch (const imaging::NotEnoughMemory& shortage) {
            written.File.reset();
            written.Outcome.Failure = shortage.what();
            written.Outcome.ShortOfMemoryFor = shortage.For();
        } catch (const std::exception& error) {
            // One picture that cannot be prepared or written is left out; the others go on.
            written.File.reset();
            written.Outcome.Failure = error.what();
        }
        return written;
    };
    encoding_ = RunBeside<Written>(std::move(work));
    return outcomes;
}

std::vector<StillPictureOutcome> OrderedPictureWriter::Drain()
{
    std::vector<StillPictureOutcome> outcomes;
    CollectEncoding(outcomes);
    CollectCommit(outcomes);
    return outcomes;
}

void OrderedPictureWriter::CollectEncoding(std::vector<StillPictureOutcome>& outcomes)
{
    if (!encoding_.valid()) {
        return;
    }
    Written written = encoding_.get();
    // The picture before it comes first, even when this one's failure was seen sooner.
    CollectCommit(outcomes);
    if (!written.File) {
        outcomes.push_back(std::move(written.Outcome));
        return;
    }
    // The sync waits for the disk, not the processor, so it runs beside the next picture's work.
    auto commit = [file = std::move(written.File), outcome = std::move(written.Outcome)]() mutable {
        try {
            file->Commit();
            outcome.Written = true;
        } catch (const std::exception& error) {
            outcome.Failure = error.what();
        }
        return outcome;
    };
    commit_ = RunBeside<StillPictureOutcome>(std::move(commit)).share();
}

void OrderedPictureWriter::CollectCommit(std::vector<StillPictureOutcome>& outcomes)
{
    if (commit_.valid()) {
        // A shared outcome stays readable after it was read: it is returned once.
        outcomes.push_back(commit_.get());
        commit_ = {};
    }
}

} // namespace velmora::run
