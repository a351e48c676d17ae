// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/AnimatedGif.h"
#include "imaging/AnimatedPictures.h"
#include "imaging/PngStream.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace velmora::imaging {
namespace {

// Builds an animated PNG from frames that are compressed one by one as they are added, so that
// only their compressed streams are held until the end. FinishToBytes then strings the chunks
// together: header, colour tag, animation control, a control chunk and the data for each frame,
// and the end chunk. It changes no member, so it can be called again, and the frame count it
// writes is the one at the time of the call.
constexpr int kApngMaxSide = 1 << 24;
// The compression of the still PNG at its default.
constexpr int kApngCompression = 9;

class Apng final : public Animation {
public:
    Apng(int width, int height, const AnimationOptions& options)
        : width_(width), height_(height), delayHundredths_(GifDelayHundredths(options.DelaySeconds))
    {
        if (width < 1 || height < 1 || width > kApngMaxSide || height > kApngMaxSide)
            throw std::invalid_argument("an animated PNG is 1 to " + std::to_string(kApngMaxSide) + " pixels wide and high, not " +
                                        std::to_string(width) + "x" + std::to_string(height));
    }

    void AddFrame(const Picture& picture) override
    {
        const bool fits = picture.Width() == width_ && picture.Height() == height_;
        // Compressing here makes the cost of a long run fall on each added picture, and leaves the
        // finish with copying only.
        frames_.push_back(CompressedPngRows(fits ? picture : OnScreen(picture, width_, height_), kApngCompression));
    }

    int FrameCount() const override { return static_cast<int>(frames_.size()); }

    std::vector<std::uint8_t> FinishToBytes() override
    {
        if (frames_.empty())
            return {};
        std::vector<std::uint8_t> png(std::begin(kPngSignature), std::end(kPngSignature));
        const std::vector<std::uint8_t> header = PngRgbHeader(width_, height_);
        PutPngChunk(png, "IHDR", header.data(), header.size());
        const std::uint8_t perceptual = 0;
        PutPngChunk(png, "sRGB", &perceptual, 1);

        std::vector<std::uint8_t> control;
        // acTL has to stand before the first IDAT and state the number of fcTL chunks that follow,
        // which is one for each stored frame.
        PutBigEndian32(control, static_cast<std::uint32_t>(frames_.size()));
        PutBigEndian32(control, 0); // plays for ever
        PutPngChunk(png, "acTL", control.data(), control.size());

        // fcTL and fdAT chunks share one sequence, from 0; the first frame's data are IDAT
        // chunks, which carry none.
        std::uint32_t sequence = 0;
        for (std::size_t frame = 0; frame < frames_.size(); ++frame) {
            // The fcTL before the IDAT chunks makes the still picture the first frame of the
            // animation too. With two frames, the second cut into two pieces, the numbers run fcTL
            // 0, fcTL 1, fdAT 2, fdAT 3.
            PutFrameControl(png, sequence++);
            const std::vector<std::uint8_t>& data = frames_[frame];
            // A stream may be cut at any byte, since readers join the pieces again; the last piece
            // takes what is left.
            for (std::size_t at = 0; at < data.size(); at += kPngDataChunk) {
                const std::size_t size = std::min(kPngDataChunk, data.size() - at);
                if (frame == 0) {
                    PutPngChunk(png, "IDAT", data.data() + at, size);
                    continue;
                }
                // An fdAT chunk is the sequence number followed by what an IDAT would hold, hence
                // the four extra bytes.
                std::vector<std::uint8_t> frameData;
                frameData.reserve(size + 4);
                PutBigEndian32(frameData, sequence++);
                frameData.insert(frameData.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                                 data.begin() + static_cast<std::ptrdiff_t>(at + size));
                PutPngChunk(png, "fdAT", frameData.data(), frameData.size());
            }
        }
        PutPngChunk(png, "IEND", nullptr, 0);
        return png;
    }

private:
    // Every frame covers the whole screen and replaces what was there.
    void PutFrameControl(std::vector<std::uint8_t>& png, std::uint32_t sequence) const
    {
        std::vector<std::uint8_t> control;
        PutBigEndian32(control, sequence);
        PutBigEndian32(control, static_cast<std::uint32_t>(width_));
        PutBigEndian32(control, static_cast<std::uint32_t>(height_));
        PutBigEndian32(control, 0); // x offset
        PutBigEndian32(control, 0); // y offset
        // The delay is written as a fraction: 0.1 s becomes 10/100. GifDelayHundredths keeps the
        // numerator within 65535, so it fits the 16-bit field.
        PutBigEndian16(control, static_cast<unsigned>(delayHundredths_));
        PutBigEndian16(control, 100); // the delay in hundredths of a second
        control.push_back(0);         // dispose: none
        control.push_back(0);         // blend: source
        PutPngChunk(png, "fcTL", control.data(), control.size());
    }

    int width_;
    int height_;
    int delayHundredths_;
    std::vector<std::vector<std::uint8_t>> frames_; // the zlib stream of every frame
};

} // namespace

std::unique_ptr<Animation> CreateApng(int width, int height, const AnimationOptions& options)
{
    return std::make_unique<Apng>(width, height, options);
}

} // namespace velmora::imaging
