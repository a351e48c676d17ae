// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/AnimatedGif.h"

#include "imaging/FileOutput.h"
#include "imaging/GifAssembly.h"
#include "imaging/GifStream.h"
#include "imaging/WorkingPicture.h"

#include <atomic>
#include <functional>
#include <future>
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

} // namespace

class AnimatedGif::Impl {
public:
    Impl(GifQuality quality, bool dither, int width, int height, GifOptimisation optimisation)
        : quality_(quality), width_(width), height_(height),
          assembler_(width, height, MakeGifFrameReducer(quality, dither), optimisation)
    {
        assembler_.StopWhenSet(&stopStep_);
    }

    GifFrameResult Add(const Picture& picture, const PictureOptions& options)
    {
        RequireOpen();
        if (quality_ == GifQuality::BestQuality) {
            // The frames wait, as in one tall strip of H x frames rows, until the finish.
            if (static_cast<long long>(height_) * (static_cast<long long>(strip_.size()) + 1) > kGifStripRowLimit) {
                return GifFrameResult::StripFull;
            }
            strip_.push_back(PlaceOnScreen(picture, width_, height_));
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

    std::vector<std::uint8_t> Assemble(const PictureOptions& options, const GifFinishHost& host)
    {
        RequireOpen();
        finished_ = true;
        if (quality_ == GifQuality::BestQuality) {
            const int frameCount = static_cast<int>(strip_.size());
            if (host.FrameProgress) {
                host.FrameProgress(0, frameCount);
            }
            Pump(host, 0ms);
            RunStep(host, [this] { assembler_.Prepare(strip_); });
            for (int f = 0; f < frameCount; ++f) {
                if (host.FrameProgress) {
                    host.FrameProgress(f, frameCount);
                }
                Pump(host, 10ms);
                Picture frame = std::move(strip_[static_cast<std::size_t>(f)]);
                strip_[static_cast<std::size_t>(f)] = Picture();
                RunStep(host, [&] { assembler_.Add(frame, GifDelayHundredths(options.AniDelaySeconds)); });
                Pump(host, 50ms);
            }
            strip_.clear();
        }
        if (assembler_.Plans().empty()) {
            return {};
        }
        if (host.WriteProgress) {
            host.WriteProgress(GifWriteStage::Starting, 0);
        }
        return assembler_.Write([&](int percent) {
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
    GifAssembler assembler_;
    // Set once the host asked to stop during a step of the reduction; read by the reducer.
    std::atomic<bool> stopStep_{false};
    std::vector<Picture> strip_;
    int added_ = 0;
    bool finished_ = false;
};

AnimatedGif::AnimatedGif(GifQuality quality, bool dither, int width, int height, GifOptimisation optimisation)
{
    if (width < 1 || height < 1 || width > kGifMaxSide || height > kGifMaxSide) {
        throw std::invalid_argument("animated GIF size outside 1..65535");
    }
    impl_ = std::make_unique<Impl>(quality, dither, width, height, optimisation);
}

AnimatedGif::~AnimatedGif() = default;

GifFrameResult AnimatedGif::AddFrame(const Picture& picture, const PictureOptions& options)
{
    return impl_->Add(picture, options);
}

bool AnimatedGif::Finish(const std::filesystem::path& path, const PictureOptions& options, const GifFinishHost& host)
{
    const std::vector<std::uint8_t> bytes = impl_->Assemble(options, host);
    if (bytes.empty()) {
        return false;
    }
    WriteFileAtomically(path, bytes);
    if (host.WriteProgress) {
        host.WriteProgress(GifWriteStage::Ending, 100);
    }
    return true;
}

std::vector<std::uint8_t> AnimatedGif::FinishToBytes(const PictureOptions& options, const GifFinishHost& host)
{
    std::vector<std::uint8_t> bytes = impl_->Assemble(options, host);
    if (!bytes.empty() && host.WriteProgress) {
        host.WriteProgress(GifWriteStage::Ending, 100);
    }
    return bytes;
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
