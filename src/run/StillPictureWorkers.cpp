// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/StillPictureWorkers.h"

#include "imaging/EncoderThreads.h"
#include "imaging/MemoryHeadroom.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>
#include <utility>

namespace velmora::run {

// Works out how many still pictures may be encoded side by side and lends each encoding a picture
// writer of its own. Processors and free memory bound the number, with the size of one picture
// turning bytes into a count. Borrow takes an idle writer or makes one, the Loan holds it, and the
// Loan's destructor hands it back through GiveBack, which also notes the save parameters it was
// left with. A loan keeps a reference to its owner, so the owner must outlive it.
std::size_t UsableProcessors() { return imaging::UsableProcessors(); }

std::optional<std::size_t> AvailableMemoryBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    unsigned long long value = 0;
    std::string unit;
    // getline takes the rest of the line, so lines with and without a unit both parse. A line
    // whose second word is no number ends the loop, and the answer is then nullopt.
    while (meminfo >> key >> value) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") {
            constexpr unsigned long long kKibibyte = 1024;
            // Compared before multiplying, so that the product cannot wrap where size_t is narrow.
            if (value > std::numeric_limits<std::size_t>::max() / kKibibyte) {
                return std::numeric_limits<std::size_t>::max();
            }
            return static_cast<std::size_t>(value * kKibibyte);
        }
    }
    return std::nullopt;
}

std::size_t StillPictureBytes(int videoWidth, int videoHeight, int outputWidth, int outputHeight)
{
    const auto pixels = [](int width, int height) {
        // Sides below 1 count as 1, and each is widened before the product, which could overflow
        // an int.
        return static_cast<std::size_t>(std::max(width, 1)) * static_cast<std::size_t>(std::max(height, 1));
    };
    // For a 1920x1080 video written at the same size: 2073600 * 7 + 2073600 * 9 = 33177600 bytes.
    return pixels(videoWidth, videoHeight) * (4 + 3) + pixels(outputWidth, outputHeight) * (3 + 3 + 3);
}

std::size_t StillPictureEncodingsAtOnce(std::size_t processors, std::optional<std::size_t> availableBytes,
                                        std::size_t pictureBytes)
{
    std::size_t encodings = std::max<std::size_t>(processors, 1);
    if (availableBytes) {
        // The subtraction is unsigned and would wrap to a huge number without the comparison
        // before it.
        const std::size_t usable =
            *availableBytes > imaging::kMemoryHeadroomBytes ? (*availableBytes - imaging::kMemoryHeadroomBytes) / 2 : 0;
        // With 8 processors and room for 5 pictures, 4 are encoded at once; room for 1 or none
        // still gives 1.
        const std::size_t held = usable / std::max<std::size_t>(pictureBytes, 1);
        // One picture more than the encodings is held: the one whose file is being committed.
        encodings = std::min(encodings, held > 1 ? held - 1 : std::size_t{1});
    }
    return std::max<std::size_t>(encodings, 1);
}

WorkerPictureWriters::Loan::Loan(WorkerPictureWriters& owner, std::unique_ptr<imaging::PictureWriter> writer,
                                 std::int64_t number)
    : owner_(owner), writer_(std::move(writer)), number_(number)
{
}

WorkerPictureWriters::Loan::~Loan() { owner_.GiveBack(std::move(writer_), number_); }

WorkerPictureWriters::Loan WorkerPictureWriters::Borrow(std::int64_t number)
{
    std::unique_ptr<imaging::PictureWriter> writer;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        if (!idle_.empty()) {
            writer = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // Made outside the lock, so that other encodings need not wait for it; carried_ is const and
    // needs no lock.
    if (!writer) {
        writer = std::make_unique<imaging::PictureWriter>();
        writer->Parameters() = carried_;
    }
    return Loan(*this, std::move(writer), number);
}

void WorkerPictureWriters::GiveBack(std::unique_ptr<imaging::PictureWriter> writer, std::int64_t number)
{
    const std::lock_guard<std::mutex> guard(lock_);
    // Encodings may end out of order: when picture 7 is back before picture 5, picture 5 leaves
    // left_ alone. Starting from -1 lets picture 0 count.
    if (number > leftBy_) {
        left_ = writer->Parameters();
        leftBy_ = number;
    }
    // This runs inside the Loan's destructor, where an escaping exception would end the process.
    try {
        idle_.push_back(std::move(writer));
    } catch (const std::bad_alloc&) {
        // The writer goes with its working picture; the next encoding makes a new one.
    }
}

std::optional<imaging::SaveParameters> WorkerPictureWriters::ParametersLeft() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    return left_;
}

} // namespace velmora::run
