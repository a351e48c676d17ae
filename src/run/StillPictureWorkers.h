// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/PictureWriter.h"
#include "imaging/SaveParameters.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora::run {

// The processors this process may run on (its affinity, as `taskset` sets it), at least one.
std::size_t UsableProcessors();

// The memory the system can still give without swapping (MemAvailable), when it says.
std::optional<std::size_t> AvailableMemoryBytes();

// How much memory one still picture of a run holds while it is prepared, encoded and waiting for
// its file: the decoded picture kept from the decoder (up to 4 bytes a pixel of the video), the
// working picture at the video's size (3 bytes a pixel), and at the output size the resized or
// effect-treated picture, the encoder's own copy and the file's bytes (3 bytes a pixel each).
std::size_t StillPictureBytes(int videoWidth, int videoHeight, int outputWidth, int outputHeight);

// How many still pictures a run encodes side by side: one for each processor the process may
// use, but no more than half of the available memory, less the decoder's headroom
// (imaging::kMemoryHeadroomBytes), holds (StillPictureBytes each, and one more picture committing
// beside them); at least one. Where the available memory is unknown, the processors decide.
std::size_t StillPictureEncodingsAtOnce(std::size_t processors, std::optional<std::size_t> availableBytes,
                                        std::size_t pictureBytes);

// Picture writers of their own for the encodings that run side by side: each encoding borrows
// one for as long as it works. They start from the save parameters the run began with and, since
// every picture of a run sets the same parameters, each leaves them as a run of one picture after
// the other would.
class WorkerPictureWriters {
public:
    explicit WorkerPictureWriters(const imaging::SaveParameters& carried) : carried_(carried) {}

    // A writer lent to one encoding; given back when it goes.
    class Loan {
    public:
        Loan(WorkerPictureWriters& owner, std::unique_ptr<imaging::PictureWriter> writer, std::int64_t number);
        ~Loan();
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

        imaging::PictureWriter& Writer() { return *writer_; }

    private:
        WorkerPictureWriters& owner_;
        std::unique_ptr<imaging::PictureWriter> writer_;
        std::int64_t number_;
    };

    // A writer for picture `number` of the run (numbers rise with the pictures).
    Loan Borrow(std::int64_t number);

    // The save parameters as the last-numbered picture encoded left them; nullopt when none was.
    std::optional<imaging::SaveParameters> ParametersLeft() const;

private:
    void GiveBack(std::unique_ptr<imaging::PictureWriter> writer, std::int64_t number);

    const imaging::SaveParameters carried_;
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<imaging::PictureWriter>> idle_;
    std::optional<imaging::SaveParameters> left_;
    std::int64_t leftBy_ = -1;
};

} // namespace velmora::run
