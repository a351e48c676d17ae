// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/OrderedPictureWriter.h"

#include "imaging/MemoryHeadroom.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

namespace velmora::run {

OrderedPictureWriter::OrderedPictureWriter(std::size_t encodingsAtOnce)
    : encodingsAtOnce_(std::max<std::size_t>(encodingsAtOnce, 1))
{
}

OrderedPictureWriter::~OrderedPictureWriter()
{
    {
        const std::lock_guard<std::mutex> guard(shared_->Lock);
        shared_->Abandoned = true;
    }
    // Each picture waits only for the ones before it: waiting from the oldest on never waits for
    // one that can no longer end.
    for (const auto& picture : pictures_) {
        picture.wait();
    }
}

void OrderedPictureWriter::SetEncodingsAtOnce(std::size_t encodingsAtOnce)
{
    encodingsAtOnce_ = std::max<std::size_t>(encodingsAtOnce, 1);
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

StillPictureOutcome OrderedPictureWriter::EncodeAndCommit(Shared& shared, const std::string& fileName,
                                                          Encoding& encode,
                                                          std::shared_future<StillPictureOutcome>& before,
                                                          const std::function<void(const std::string&)>& committed)
{
    StillPictureOutcome outcome;
    outcome.FileName = fileName;
    std::vector<std::uint8_t> bytes;
    bool encoded = false;
    try {
        bytes = encode();
        encoded = true;
    } catch (const imaging::NotEnoughMemory& shortage) {
        outcome.Failure = shortage.what();
        outcome.ShortOfMemoryFor = shortage.For();
    } catch (const std::exception& error) {
        // One picture that cannot be prepared or encoded is left out; the others go on.
        outcome.Failure = error.what();
    }
    // What the encoding holds (the decoded picture) goes now, not when the outcome is read.
    encode = nullptr;
    {
        const std::lock_guard<std::mutex> guard(shared.Lock);
        --shared.EncodingsUnderWay;
    }
    shared.EncodingEnded.notify_all();
    // Files are made one after the other, in number order: this one once the one before has its
    // name (or failed), as a run without threads would show them.
    if (before.valid()) {
        before.wait();
    }
    // Let go of the picture before: each picture holding the one before it would keep every
    // picture of the run.
    before = {};
    if (!encoded) {
        return outcome;
    }
    {
        const std::lock_guard<std::mutex> guard(shared.Lock);
        if (shared.Abandoned) {
            return outcome; // neither written nor failed: the writer went before its file was begun
        }
    }
    try {
        imaging::AtomicFile file(fileName);
        file.Write(bytes.data(), bytes.size());
        // Given back before the sync, which waits for the disk, not for memory.
        std::vector<std::uint8_t>().swap(bytes);
        file.Commit();
        outcome.Written = true;
    } catch (const std::exception& error) {
        outcome.Failure = error.what();
        return outcome;
    }
    if (committed) {
        committed(fileName);
    }
    return outcome;
}

std::vector<StillPictureOutcome> OrderedPictureWriter::Submit(std::string fileName, Encoding encode)
{
    std::vector<StillPictureOutcome> outcomes;
    CollectFront(outcomes, false);
    // Every picture held (encoding, encoded and waiting for its turn, or committing) keeps its
    // pictures and bytes in memory: no more are held than can be encoded at once, and one more
    // whose file is being committed.
    while (pictures_.size() > encodingsAtOnce_) {
        CollectFront(outcomes, true);
    }
    {
        std::unique_lock<std::mutex> guard(shared_->Lock);
        shared_->EncodingEnded.wait(guard, [this] { return shared_->EncodingsUnderWay < encodingsAtOnce_; });
        ++shared_->EncodingsUnderWay;
    }
    CollectFront(outcomes, false);
    std::shared_future<StillPictureOutcome> before = pictures_.empty() ? std::shared_future<StillPictureOutcome>{}
                                                                       : pictures_.back();
    auto work = [shared = shared_.get(), fileName = std::move(fileName), encode = std::move(encode),
                 before = std::move(before), committed = Committed]() mutable {
        return EncodeAndCommit(*shared, fileName, encode, before, committed);
    };
    pictures_.push_back(RunBeside<StillPictureOutcome>(std::move(work)).share());
    return outcomes;
}

std::vector<StillPictureOutcome> OrderedPictureWriter::Drain()
{
    std::vector<StillPictureOutcome> outcomes;
    while (!pictures_.empty()) {
        CollectFront(outcomes, true);
    }
    return outcomes;
}

void OrderedPictureWriter::CollectFront(std::vector<StillPictureOutcome>& outcomes, bool wait)
{
    if (wait && !pictures_.empty()) {
        outcomes.push_back(pictures_.front().get());
        pictures_.pop_front();
    }
    while (!pictures_.empty() &&
           pictures_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        outcomes.push_back(pictures_.front().get());
        pictures_.pop_front();
    }
}

} // namespace velmora::run
