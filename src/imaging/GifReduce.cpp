// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/GifReduce.h"

#include "imaging/LiqSupport.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace velmora::imaging {

namespace {

std::size_t PixelCount(const Picture& picture)
{
    return static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height());
}

// Adaptive palettes from libimagequant. When all frames are known first (Collect and Prepare, the
// "Best Quality" strip) one palette is made from the colours of all of them, and each frame uses it
// unless a palette of its own is clearly closer (a colour sweep, a cut to another scene); else
// every frame gets its own. Unchanged pixels are handed over as fully transparent, with a
// transparent entry fixed in the palette, so the colours go to what changed. The shared palette
// saves a colour table per frame and lets unchanged areas keep exactly the same colours.
// (libimagequant's own background mode, which may also keep the canvas for changed pixels, is
// not used: it let a poor frame leave lasting errors on the canvas, and it did not make the files
// smaller here.)
//
// A libimagequant result may remap only one image at a time, so the shared palette is kept as its
// colours, and each reduction makes a result of its own from them: a histogram of no more colours
// than the palette holds is taken as it is, so that result remaps exactly as the shared one would.
class AdaptiveGifReducer final : public GifFrameReducer {
public:
    explicit AdaptiveGifReducer(bool dither) : ditheringLevel_(dither ? 1.0F : 0.0F) {}

    using GifFrameReducer::Prepare;

    void Collect(const Picture& frame) override
    {
        if (!histogram_) {
            histogramAttr_ = MakeAttr(kSpeed);
            histogram_.reset(liq_histogram_create(histogramAttr_.get()));
            if (!histogram_) {
                throw std::bad_alloc(); // it fails for want of memory alone
            }
            Check(liq_histogram_add_fixed_color(histogram_.get(), kTransparent, 0), "transparent colour");
        }
        const std::vector<std::uint8_t> rgba = liq::ToRgba(frame);
        liq::Image image(liq_image_create_rgba(histogramAttr_.get(), rgba.data(), frame.Width(), frame.Height(), 0));
        if (!image) {
            throw std::runtime_error("colour quantiser could not take the frame");
        }
        Check(liq_histogram_add_image(histogram_.get(), histogramAttr_.get(), image.get()), "histogram");
    }

    void Prepare() override
    {
        if (!histogram_) {
            return;
        }
        liq_result* rawResult = nullptr;
        Check(liq_histogram_quantize(histogram_.get(), histogramAttr_.get(), &rawResult), "quantisation");
        const liq::Result result(rawResult);
        const liq_palette* palette = liq_get_palette(result.get());
        sharedPalette_.assign(palette->entries, palette->entries + palette->count);
        histogram_.reset();
        histogramAttr_.reset();
    }

    ReducedGifFrame Reduce(const Picture& frame, const std::vector<std::uint8_t>& unchanged) override
    {
        const int width = frame.Width();
        const int height = frame.Height();
        const std::size_t count = PixelCount(frame);
        const bool overCanvas = !unchanged.empty();

        ReducedGifFrame reduced;
        if (overCanvas && std::all_of(unchanged.begin(), unchanged.end(), [](std::uint8_t u) { return u != 0; })) {
            reduced.Palette = {Rgb{}};
            reduced.Indices.assign(count, 0);
            reduced.Keep.assign(count, 1);
            return reduced;
        }

        const std::vector<std::uint8_t> rgba = liq::ToRgba(frame, overCanvas ? unchanged : std::vector<std::uint8_t>{});
        reduced.Keep = overCanvas ? unchanged : std::vector<std::uint8_t>(count, 0);
        if (sharedPalette_.empty()) {
            Remapped own = QuantizeOwn(rgba, width, height, overCanvas, kSpeed, ditheringLevel_);
            reduced.Palette = std::move(own.Palette);
            reduced.Indices = std::move(own.Indices);
            return reduced;
        }
        // The colours of the whole clip may not suit this frame (a fade, a cut, a colour sweep):
        // a palette of its own wins when it is clearly closer. On most clips it never does, so it
        // is made only when a rough one, from a sample of the frame, says it might.
        Remapped common = RemapShared(rgba, width, height);
        if (OwnPaletteMayWin(rgba, width, height, overCanvas, common.Error)) {
            Remapped own = QuantizeOwn(rgba, width, height, overCanvas, kSpeed, ditheringLevel_);
            if (own.Error * kOwnPaletteMargin < common.Error) {
                common = std::move(own);
            }
        }
        reduced.Palette = std::move(common.Palette);
        reduced.Indices = std::move(common.Indices);
        return reduced;
    }

private:
    static constexpr int kSpeed = 3;
    // A frame's own palette replaces the shared one only when its error is this many times
    // smaller. Shared colours keep still areas exactly as they were and save a colour table;
    // on detailed clips an own palette only a little closer gave larger files and no better
    // pictures, while on a colour sweep the shared palette is off by a factor of a hundred.
    static constexpr double kOwnPaletteMargin = 2.0;
    // The rough palette: made at libimagequant's fastest from every kSampleStep-th pixel of every
    // kSampleStep-th row, and its error taken without dithering. It is closer to its own sample
    // than the real palette is to the whole frame, and dithering only adds error, so it errs
    // on the side of making the real one; kSampleSlack covers a sample that is luckier still.
    static constexpr int kSpeedOfRoughPalette = 10;
    static constexpr int kSampleStep = 4;
    static constexpr double kSampleSlack = 1.5;
    // Frames up to this many pixels are too small for a sample to save anything.
    static constexpr std::size_t kSampledFromPixels = 128 * 128;
    static constexpr liq_color kTransparent{0, 0, 0, 0};

    struct Remapped {
        std::vector<Rgb> Palette;
        std::vector<std::uint8_t> Indices;
        double Error = 0; // mean squared error of the remapped frame
    };

    liq::Attr MakeAttr(int speed) const
    {
        liq::Attr attr(liq_attr_create());
        if (!attr) {
            throw std::bad_alloc(); // it fails for want of memory alone
        }
        HeedStopFlag(attr.get());
        Check(liq_set_speed(attr.get(), speed), "speed");
        Check(liq_set_max_colors(attr.get(), 256), "colour count");
        return attr;
    }

    // The shared palette in a result of this reduction's own.
    Remapped RemapShared(const std::vector<std::uint8_t>& rgba, int width, int height) const
    {
        const liq::Attr attr = MakeAttr(kSpeed);
        const liq::Histogram histogram(liq_histogram_create(attr.get()));
        if (!histogram) {
            throw std::bad_alloc(); // it fails for want of memory alone
        }
        std::vector<liq_histogram_entry> entries;
        for (const liq_color& colour : sharedPalette_) {
            if (colour.a == 0) {
                Check(liq_histogram_add_fixed_color(histogram.get(), colour, 0), "transparent colour");
            } else {
                entries.push_back(liq_histogram_entry{colour, 1});
            }
        }
        Check(liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(), static_cast<int>(entries.size()), 0),
              "shared colours");
        liq_result* rawResult = nullptr;
        Check(liq_histogram_quantize(histogram.get(), attr.get(), &rawResult), "quantisation");
        const liq::Result result(rawResult);
        HeedStopFlag(result.get());
        Check(liq_set_dithering_level(result.get(), ditheringLevel_), "dithering level");
        liq::Image image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
        if (!image) {
            throw std::runtime_error("colour quantiser could not take the frame");
        }
        return Remap(result.get(), image.get(), rgba);
    }

    // A palette made for this frame alone; with `transparentSlot` the unchanged pixels (alpha 0)
    // get a transparent entry of their own, so every other colour goes to what changed.
    Remapped QuantizeOwn(const std::vector<std::uint8_t>& rgba, int width, int height, bool transparentSlot, int speed,
                         float ditheringLevel) const
    {
        const liq::Attr attr = MakeAttr(speed);
        liq::Image image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
        if (!image) {
            throw std::runtime_error("colour quantiser could not take the frame");
        }
        if (transparentSlot) {
            Check(liq_image_add_fixed_color(image.get(), kTransparent), "transparent colour");
        }
        liq_result* rawResult = nullptr;
        Check(liq_image_quantize(image.get(), attr.get(), &rawResult), "quantisation");
        liq::Result result(rawResult);
        HeedStopFlag(result.get());
        Check(liq_set_dithering_level(result.get(), ditheringLevel), "dithering level");
        return Remap(result.get(), image.get(), rgba);
    }

    // Whether a palette of the frame's own could be kOwnPaletteMargin times closer than the
    // shared one, whose error is `sharedError`, judged by a rough palette of a sample.
    bool OwnPaletteMayWin(const std::vector<std::uint8_t>& rgba, int width, int height, bool transparentSlot,
                          double sharedError) const
    {
        if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= kSampledFromPixels) {
            return true;
        }
        const int sampleWidth = (width + kSampleStep - 1) / kSampleStep;
        const int sampleHeight = (height + kSampleStep - 1) / kSampleStep;
        std::vector<std::uint8_t> sample;
        sample.reserve(static_cast<std::size_t>(sampleWidth) * static_cast<std::size_t>(sampleHeight) * 4);
        for (int y = 0; y < height; y += kSampleStep) {
            for (int x = 0; x < width; x += kSampleStep) {
                const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
                sample.insert(sample.end(), rgba.begin() + static_cast<std::ptrdiff_t>(at),
                              rgba.begin() + static_cast<std::ptrdiff_t>(at + 4));
            }
        }
        const Remapped rough = QuantizeOwn(sample, sampleWidth, sampleHeight, transparentSlot, kSpeedOfRoughPalette, 0.0F);
        return rough.Error * kOwnPaletteMargin < sharedError * kSampleSlack;
    }

    static Remapped Remap(liq_result* result, liq_image* image, const std::vector<std::uint8_t>& rgba)
    {
        Remapped remapped;
        remapped.Indices.resize(rgba.size() / 4);
        Check(liq_write_remapped_image(result, image, remapped.Indices.data(), remapped.Indices.size()), "remapping");
        remapped.Palette = liq::PaletteOf(result);
        remapped.Error = MeanSquaredError(rgba, remapped);
        return remapped;
    }

    // Over the pixels that carry a colour (alpha 255), per channel. The quantiser's own figure
    // describes its whole histogram, not the frame at hand, when the palette is shared.
    static double MeanSquaredError(const std::vector<std::uint8_t>& rgba, const Remapped& remapped)
    {
        std::uint64_t sum = 0;
        std::size_t counted = 0;
        for (std::size_t i = 0; i < remapped.Indices.size(); ++i) {
            if (rgba[i * 4 + 3] == 0) {
                continue;
            }
            const Rgb& shown = remapped.Palette[remapped.Indices[i]];
            const int dr = rgba[i * 4] - shown.R;
            const int dg = rgba[i * 4 + 1] - shown.G;
            const int db = rgba[i * 4 + 2] - shown.B;
            sum += static_cast<std::uint64_t>(dr * dr + dg * dg + db * db);
            ++counted;
        }
        return counted == 0 ? 0.0 : static_cast<double>(sum) / (3.0 * static_cast<double>(counted));
    }

    // While frames are collected: the colours of all of them.
    liq::Attr histogramAttr_;
    liq::Histogram histogram_;
    // Once prepared: the palette every frame shares unless its own is clearly closer.
    std::vector<liq_color> sharedPalette_;

    // libimagequant asks its progress callback, now and then during a quantisation (of the
    // attributes) and a remapping (of the result), whether to go on; it may ask from any of its
    // threads, so the callback only reads the flag.
    static int ContinueUnlessStopped(float /*percentDone*/, void* stop)
    {
        return static_cast<const std::atomic<bool>*>(stop)->load(std::memory_order_relaxed) ? 0 : 1;
    }

    void HeedStopFlag(liq_attr* attr) const
    {
        if (StopFlag() != nullptr) {
            liq_attr_set_progress_callback(attr, ContinueUnlessStopped, const_cast<std::atomic<bool>*>(StopFlag()));
        }
    }

    void HeedStopFlag(liq_result* result) const
    {
        if (StopFlag() != nullptr) {
            liq_result_set_progress_callback(result, ContinueUnlessStopped, const_cast<std::atomic<bool>*>(StopFlag()));
        }
    }

    static void Check(liq_error error, const char* what)
    {
        if (error == LIQ_ABORTED) {
            throw GifReductionStopped();
        }
        if (error == LIQ_OUT_OF_MEMORY) {
            throw std::bad_alloc();
        }
        if (error != LIQ_OK) {
            throw std::runtime_error(std::string("colour quantiser failed (") + what + ", code " +
                                     std::to_string(static_cast<int>(error)) + ")");
        }
    }

    float ditheringLevel_;
};

// A fixed palette for every frame. Grey palettes and black and white work on the luminance, so a
// colour turns into the grey it looks like; pixels whose source did not change keep the canvas,
// so the dithering of still areas does not flicker from frame to frame.
class FixedGifReducer final : public GifFrameReducer {
public:
    FixedGifReducer(GifQuality quality, bool dither)
        : quality_(quality), mode_(dither ? DitherMode::FloydSteinberg : DitherMode::Nearest),
          mapper_(MakeFixedPalette(PaletteOf(quality)))
    {
    }

    ReducedGifFrame Reduce(const Picture& frame, const std::vector<std::uint8_t>& unchanged) override
    {
        IndexedPicture indexed;
        if (quality_ == GifQuality::Monochrome) {
            indexed = ReduceToBlackWhite(frame, mode_);
        } else if (quality_ == GifQuality::GrayScale || quality_ == GifQuality::WindowsGray4) {
            indexed = mapper_.Map(Luminance(frame), mode_);
        } else {
            indexed = mapper_.Map(frame, mode_);
        }
        ReducedGifFrame reduced;
        reduced.Palette = std::move(indexed.palette);
        reduced.Indices = std::move(indexed.indices);
        if (!unchanged.empty()) {
            reduced.Keep = unchanged;
        } else {
            reduced.Keep.assign(reduced.Indices.size(), 0);
        }
        return reduced;
    }

private:
    // The grey a colour looks like, with the weights of the black-and-white rule.
    static Picture Luminance(const Picture& frame)
    {
        Picture grey(frame.Width(), frame.Height(), PixelLayout::Bgr24);
        for (int y = 0; y < frame.Height(); ++y) {
            const std::uint8_t* source = frame.Row(y);
            std::uint8_t* target = grey.Row(y);
            for (int x = 0; x < frame.Width(); ++x, source += 3, target += 3) {
                const int sum = 77 * source[2] + 150 * source[1] + 29 * source[0];
                const auto level = static_cast<std::uint8_t>(std::min(255, (sum + 128) >> 8));
                target[0] = target[1] = target[2] = level;
            }
        }
        return grey;
    }

    static FixedPalette PaletteOf(GifQuality quality)
    {
        switch (quality) {
        case GifQuality::Web216: return FixedPalette::Web216;
        case GifQuality::GrayScale: return FixedPalette::Gray256;
        case GifQuality::Windows20: return FixedPalette::Windows20;
        case GifQuality::WindowsGray4: return FixedPalette::WindowsGray4;
        case GifQuality::Windows256: return FixedPalette::Windows256;
        case GifQuality::Monochrome: return FixedPalette::BlackWhite;
        case GifQuality::BestQuality: break;
        }
        throw std::invalid_argument("adaptive colours are not a fixed palette");
    }

    GifQuality quality_;
    DitherMode mode_;
    PaletteMapper mapper_; // unused for Monochrome, which has a rule of its own
};

} // namespace

void GifFrameReducer::Prepare(const std::vector<Picture>& frames)
{
    for (const Picture& frame : frames) {
        // The colours of a long strip take seconds: a stop is heard between its frames.
        if (StopIsSet()) {
            throw GifReductionStopped();
        }
        Collect(frame);
    }
    Prepare();
}

std::unique_ptr<GifFrameReducer> MakeGifFrameReducer(GifQuality quality, bool dither)
{
    if (quality == GifQuality::BestQuality) {
        return std::make_unique<AdaptiveGifReducer>(dither);
    }
    return std::make_unique<FixedGifReducer>(quality, dither);
}

std::vector<std::uint8_t> GifChangeTracker::Unchanged(const Picture& frame) const
{
    if (represented_.Empty() || represented_.Width() != frame.Width() || represented_.Height() != frame.Height()) {
        return {};
    }
    const auto now = frame.Bytes();
    const auto before = represented_.Bytes();
    std::vector<std::uint8_t> unchanged(now.size() / 3);
    for (std::size_t i = 0; i < unchanged.size(); ++i) {
        const int db = std::abs(now[i * 3] - before[i * 3]);
        const int dg = std::abs(now[i * 3 + 1] - before[i * 3 + 1]);
        const int dr = std::abs(now[i * 3 + 2] - before[i * 3 + 2]);
        unchanged[i] = std::max({db, dg, dr}) <= tolerance_ ? 1 : 0;
    }
    return unchanged;
}

void GifChangeTracker::Update(const Picture& frame, const std::vector<std::uint8_t>& unchanged)
{
    if (unchanged.empty()) {
        represented_ = frame;
        return;
    }
    const auto now = frame.Bytes();
    auto before = represented_.Bytes();
    for (std::size_t i = 0; i < unchanged.size(); ++i) {
        if (!unchanged[i]) {
            before[i * 3] = now[i * 3];
            before[i * 3 + 1] = now[i * 3 + 1];
            before[i * 3 + 2] = now[i * 3 + 2];
        }
    }
}

} // namespace velmora::imaging
