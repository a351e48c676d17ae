// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/AnimatedGif.h"

#include "imaging/EncoderThreads.h"
#include "imaging/FileOutput.h"
#include "imaging/GifAssembly.h"
#include "imaging/GifFrameStore.h"
#include "imaging/GifStream.h"
#include "imaging/WorkingPicture.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace velmora::imaging {

using namespace std::chrono_literals;

namespace {

// How often the finish lets the host's events run and asks it whether to stop while a long step
// of the colour reduction works beside: well within the half second a user waits for Ctrl-C or
// the cancel button.
constexpr std::chrono::milliseconds kStepPollTurn = 10ms;

// What the reduction of one frame holds while it works, per pixel of the screen: the frame (3
// bytes), its RGBA copy (4), libimagequant's picture in floating point (16) with its edge and
// dither maps (2), the unchanged pixels, the indices and the kept pixels (3).
constexpr std::size_t kReductionBytesPerPixel = 28;
// The reductions under way together hold at most about this much: 4 frames of 720p, 18 of 360p.
constexpr std::size_t kReductionMemoryBound = std::size_t{112} * 1024 * 1024;
// More workers than this gain little: the frames are added in order on one thread.
constexpr std::size_t kMostReductionWorkers = 16;

} // namespace

class AnimatedGif::Impl {
public:
    Impl(GifQuality quality, bool dither, int width, int height, GifOptimisation optimisation, std::size_t workers)
        : quality_(quality), width_(width), height_(height), workers_(std::max<std::size_t>(workers, 1)),
          assembler_(width, height, MakeGifFrameReducer(quality, dither), optimisation)
    {
        assembler_.StopWhenSet(&stopStep_);
        if (quality_ == GifQuality::BestQuality) {
            strip_ = std::make_unique<GifFrameStore>(width, height);
        }
    }

    GifFrameResult Add(const Picture& picture, const PictureOptions& options)
    {
        RequireOpen();
        if (quality_ == GifQuality::BestQuality) {
            // The frames wait, as in one tall strip of H x frames rows, until the finish.
            if (static_cast<long long>(height_) * (static_cast<long long>(strip_->Count()) + 1) > kGifStripRowLimit) {
                return GifFrameResult::StripFull;
            }
            strip_->Add(PlaceOnScreen(picture, width_, height_));
            ++added_;
            return GifFrameResult::Added;
        }
        const int delay = GifDelayHundredths(options.AniDelaySeconds);
        if (FitsScreen(picture, width_, height_)) {
            assembler_.Add(picture, delay);
        } else {
            assembler_.Add(PlaceOnScreen(picture, width_, height_), delay);
        }
        ++added_;
        return GifFrameResult::Added;
    }

    // Everything but the writing: "Best Quality" reduces its frames here. False when there is no
    // frame to write.
    bool Assemble(const PictureOptions& options, const GifFinishHost& host)
    {
        RequireOpen();
        finished_ = true;
        if (quality_ == GifQuality::BestQuality) {
            const int frameCount = static_cast<int>(strip_->Count());
            if (host.FrameProgress) {
                host.FrameProgress(0, frameCount);
            }
            Pump(host, 0ms);
            RunStep(host, [this] {
                for (std::size_t f = 0; f < strip_->Count(); ++f) {
                    // The colours of a long strip take seconds: a stop is heard between its frames.
                    if (stopStep_) {
                        throw GifReductionStopped();
                    }
                    assembler_.Collect(strip_->Frame(f));
                }
                assembler_.Prepare();
            });
            ReduceStrip(host, GifDelayHundredths(options.AniDelaySeconds));
            strip_.reset();
        }
        return !assembler_.Plans().empty();
    }

    void Write(const GifByteSink& sink, const GifFinishHost& host) const
    {
        if (host.WriteProgress) {
            host.WriteProgress(GifWriteStage::Starting, 0);
        }
        assembler_.Write(sink, [&](int percent) {
            if (host.WriteProgress) {
                host.WriteProgress(GifWriteStage::Running, percent);
            }
            StopIfRequested(host);
        });
    }

    int FrameCount() const { return added_; }

private:
    void RequireOpen() const
    {
        if (finished_) {
            throw std::logic_error("the animated GIF is already finished");
        }
    }

    static void Pump(const GifFinishHost& host, std::chrono::milliseconds wait)
    {
        if (host.PumpEvents) {
            host.PumpEvents(wait);
        }
        StopIfRequested(host);
    }

    static void StopIfRequested(const GifFinishHost& host)
    {
        if (host.StopRequested && host.StopRequested()) {
            throw GifFinishStopped();
        }
    }

    // The strip's frames reduced side by side, up to workers_ at once, and added in their order.
    // Only the reduction runs beside: which pixels changed is noted here frame by frame (it
    // depends on the frames before), and each reduced frame is drawn over the canvas here in
    // turn, so the GIF is the same whatever the number of workers. At most workers_ frames are
    // held whole at a time, with their reductions.
    void ReduceStrip(const GifFinishHost& host, int delayHundredths)
    {
        const std::size_t frameCount = strip_->Count();
        std::deque<std::future<ReducedGifFrame>> underWay;
        std::size_t next = 0;
        try {
            for (std::size_t f = 0; f < frameCount; ++f) {
                while (next < frameCount && underWay.size() < workers_) {
                    underWay.push_back(StartReduction(next++));
                }
                if (host.FrameProgress) {
                    host.FrameProgress(static_cast<int>(f), static_cast<int>(frameCount));
                }
                Pump(host, 10ms);
                const ReducedGifFrame reduced = AwaitReduction(host, underWay.front());
                underWay.pop_front();
                assembler_.AddReduced(reduced, delayHundredths);
                Pump(host, 50ms);
            }
        } catch (...) {
            // The reductions still under way are given up before the failure or the stop goes on.
            stopStep_ = true;
            for (std::future<ReducedGifFrame>& reduction : underWay) {
                if (reduction.valid()) {
                    reduction.wait();
                }
            }
            throw;
        }
    }

    std::future<ReducedGifFrame> StartReduction(std::size_t index)
    {
        auto frame = std::make_shared<const Picture>(strip_->Take(index));
        auto unchanged = std::make_shared<const std::vector<std::uint8_t>>(assembler_.NoteChanges(*frame));
        auto reduce = [this, frame, unchanged] { return assembler_.Reduce(*frame, *unchanged); };
        if (workers_ == 1) {
            return std::async(std::launch::deferred, reduce);
        }
        try {
            return std::async(std::launch::async, reduce);
        } catch (const std::system_error&) {
            return std::async(std::launch::deferred, reduce); // no thread to be had: here, when awaited
        }
    }

    // The reduction's frame, polling the host every kStepPollTurn while it works beside.
    ReducedGifFrame AwaitReduction(const GifFinishHost& host, std::future<ReducedGifFrame>& reduction)
    {
        if (host.PollDuringStep && reduction.wait_for(0ms) != std::future_status::deferred) {
            // Asked once even when the frame is ready, so that a stop is heard within a frame.
            do {
                if (host.PollDuringStep()) {
                    throw GifFinishStopped();
                }
            } while (reduction.wait_for(kStepPollTurn) != std::future_status::ready);
        }
        try {
            return reduction.get();
        } catch (const GifReductionStopped&) {
            throw GifFinishStopped();
        }
    }

    // A step of the "Best Quality" reduction (the palette of the whole strip takes seconds, a very
    // large frame a good part of one) runs on a thread beside, while this thread polls the host
    // every kStepPollTurn. A stop sets the flag the reducer heeds, so the step gives up within a
    // small part of its work. Without a poll, or with no thread to be had, the step runs here.
    void RunStep(const GifFinishHost& host, const std::function<void()>& step)
    {
        if (!host.PollDuringStep) {
            step();
            return;
        }
        std::future<void> done;
        try {
            done = std::async(std::launch::async, step);
        } catch (const std::system_error&) {
            step();
            return;
        }
        try {
            do {
                if (host.PollDuringStep()) {
                    stopStep_ = true;
                }
            } while (!stopStep_ && done.wait_for(kStepPollTurn) != std::future_status::ready);
        } catch (...) {
            // The host failed: the step is given up before the failure goes on.
            stopStep_ = true;
            done.wait();
            throw;
        }
        try {
            done.get();
        } catch (...) {
            // A step given up on a stop ends as the stop; any other failure is the finish's.
            if (!stopStep_) {
                throw;
            }
        }
        if (stopStep_) {
            throw GifFinishStopped(); // also when the step ended just before it could see the stop
        }
    }

    GifQuality quality_;
    int width_;
    int height_;
    std::size_t workers_;
    GifAssembler assembler_;
    // Set once the host asked to stop during a step of the reduction; read by the reducer.
    std::atomic<bool> stopStep_{false};
    std::unique_ptr<GifFrameStore> strip_; // "Best Quality" only
    int added_ = 0;
    bool finished_ = false;
};

AnimatedGif::AnimatedGif(GifQuality quality, bool dither, int width, int height, GifOptimisation optimisation,
                         std::size_t workers)
{
    if (width < 1 || height < 1 || width > kGifMaxSide || height > kGifMaxSide) {
        throw std::invalid_argument("animated GIF size outside 1..65535");
    }
    impl_ = std::make_unique<Impl>(quality, dither, width, height, optimisation,
                                   workers == 0 ? GifReductionWorkers(width, height) : workers);
}

AnimatedGif::~AnimatedGif() = default;

GifFrameResult AnimatedGif::AddFrame(const Picture& picture, const PictureOptions& options)
{
    return impl_->Add(picture, options);
}

bool AnimatedGif::Finish(const std::filesystem::path& path, const PictureOptions& options, const GifFinishHost& host)
{
    if (!impl_->Assemble(options, host)) {
        return false;
    }
    // The stream goes to the disk as it is made; the file stands under its name only once whole.
    AtomicFile file(path);
    impl_->Write([&file](std::span<const std::uint8_t> bytes) { file.Write(bytes.data(), bytes.size()); }, host);
    file.Commit();
    if (host.WriteProgress) {
        host.WriteProgress(GifWriteStage::Ending, 100);
    }
    return true;
}

std::vector<std::uint8_t> AnimatedGif::FinishToBytes(const PictureOptions& options, const GifFinishHost& host)
{
    if (!impl_->Assemble(options, host)) {
        return {};
    }
    std::vector<std::uint8_t> bytes;
    impl_->Write([&bytes](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); },
                 host);
    if (host.WriteProgress) {
        host.WriteProgress(GifWriteStage::Ending, 100);
    }
    return bytes;
}

std::size_t GifReductionWorkers(int width, int height)
{
    const std::size_t perFrame = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kReductionBytesPerPixel;
    const std::size_t byMemory = std::max<std::size_t>(kReductionMemoryBound / std::max<std::size_t>(perFrame, 1), 1);
    return std::clamp<std::size_t>(std::min(UsableProcessors(), byMemory), 1, kMostReductionWorkers);
}

int AnimatedGif::FrameCount() const { return impl_->FrameCount(); }


std::unique_ptr<AnimatedGif> CreateAnimatedGif(const PictureOptions& options, int width, int height)
{
    return std::make_unique<AnimatedGif>(options.Gif, options.GifDither, width, height);
}

GifFrameResult AddAnimatedGifFrame(AnimatedGif& gif, const Picture& picture, const PictureOptions& options)
{
    return gif.AddFrame(picture, options);
}

bool FinishAnimatedGif(AnimatedGif& gif, const std::filesystem::path& path, const PictureOptions& options,
                       const GifFinishHost& host)
{
    return gif.Finish(path, options, host);
}

} // namespace velmora::imaging
