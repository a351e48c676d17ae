// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/WorkingPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>


namespace velmora::imaging {
namespace {

// "Sawtooth": destination column i takes source column trunc(i x source width / width), rows
// likewise.
Picture SampleNearest(const Picture& picture, int width, int height)
{
    Picture out(width, height, picture.Layout());
    const int bpp = picture.BytesPerPixel();
    std::vector<int> sourceColumn(static_cast<std::size_t>(width));
    // Worked out once, since every row reads the same columns. The product is 64-bit so that it
    // cannot overflow, and truncation keeps the column below the source width: 4 columns out of 10
    // read 0, 2, 5 and 7.
    for (int i = 0; i < width; ++i)
        sourceColumn[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<std::int64_t>(i) * picture.Width() / width);
    for (int j = 0; j < height; ++j) {
        const std::uint8_t* from = picture.Row(static_cast<int>(static_cast<std::int64_t>(j) * picture.Height() / height));
        std::uint8_t* to = out.Row(j);
        for (int i = 0; i < width; ++i, to += bpp) {
            const std::uint8_t* p = from + static_cast<std::size_t>(sourceColumn[static_cast<std::size_t>(i)]) * static_cast<std::size_t>(bpp);
            for (int c = 0; c < bpp; ++c)
                to[c] = p[c];
        }
    }
    return out;
}

constexpr double kPi = 3.14159265358979323846;

// Cubic B-spline (B = 1, C = 0): smooth, never negative, support 2.
double BSpline(double x)
{
    x = std::abs(x);
    // The two pieces meet at x = 1, where both give 1/6; at x = 0 the weight is 4/6.
    if (x < 1.0)
        return (3.0 * x * x * x - 6.0 * x * x + 4.0) / 6.0;
    if (x < 2.0)
        return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
    return 0.0;
}

// Lanczos windowed sinc with three lobes, support 3.
double Lanczos3(double x)
{
    x = std::abs(x);
    // The formula below would be 0/0 at the centre; its limit there is 1.
    if (x < 1e-9)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = kPi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// With 14 bits a weight of one is 16384, which fits the signed 16-bit weights and leaves room for
// the negative lobes of Lanczos.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

// The taps of one axis: every output position reads `taps` consecutive source positions from
// its own start, with fixed-point weights that add up to exactly kWeightOne. Exact unit sums
// are what keep a uniform picture at its exact colour; source positions beyond the edges are
// folded onto the edge pixel.
struct AxisFilter {
    int taps = 0;
    std::vector<int> start;
    std::vector<std::int16_t> weights; // output x taps
};

// For each output position the kernel is sampled around its centre in the source, the weights are
// gathered in `dense`, divided by their sum and rounded to fixed point. SampleFiltered calls this
// once per axis.
AxisFilter MakeAxisFilter(int sourceSize, int targetSize, Interpolation filter)
{
    const double radius = filter == Interpolation::Smooth ? 2.0 : 3.0;
    const double ratio = static_cast<double>(sourceSize) / targetSize;
    const double stretch = std::max(1.0, ratio); // widen the kernel when shrinking
    const double support = radius * stretch;
    // Room for the support on both sides and the centre: halving with Lanczos gives a support of 6
    // and so 13 taps. A source smaller than that is read whole, which keeps the window inside it.
    const int taps = std::min(sourceSize, static_cast<int>(std::ceil(support)) * 2 + 1);

    AxisFilter axis;
    axis.taps = taps;
    axis.start.resize(static_cast<std::size_t>(targetSize));
    axis.weights.resize(static_cast<std::size_t>(targetSize) * static_cast<std::size_t>(taps));
    std::vector<double> dense(static_cast<std::size_t>(sourceSize));
    for (int o = 0; o < targetSize; ++o) {
        // Lines up pixel centres, not corners, so that the picture does not shift: enlarging 2
        // pixels to 4 gives the centres -0.25, 0.25, 0.75 and 1.25.
        const double center = (o + 0.5) * ratio - 0.5;
        const int first = static_cast<int>(std::floor(center - support));
        const int last = static_cast<int>(std::ceil(center + support));
        int lo = sourceSize;
        double sum = 0.0;
        for (int s = first; s <= last; ++s) {
            const double x = (s - center) / stretch;
            const double w = filter == Interpolation::Smooth ? BSpline(x) : Lanczos3(x);
            // Zero weights are passed over so that `lo` ends at the first position that really
            // contributes.
            if (w == 0.0)
                continue;
            // Near an edge several `s` land on one pixel, hence the += below: -2, -1 and 0 all add
            // to position 0.
            const int at = std::clamp(s, 0, sourceSize - 1);
            dense[static_cast<std::size_t>(at)] += w;
            lo = std::min(lo, at);
            sum += w;
        }
        // The window of `taps` positions from the first weighted position, kept inside the picture.
        const int begin = std::clamp(lo, 0, sourceSize - taps);
        axis.start[static_cast<std::size_t>(o)] = begin;
        std::int16_t* w = &axis.weights[static_cast<std::size_t>(o) * static_cast<std::size_t>(taps)];
        int total = 0, largest = 0;
        for (int t = 0; t < taps; ++t) {
            double& value = dense[static_cast<std::size_t>(begin + t)];
            w[t] = static_cast<std::int16_t>(std::lround(value / sum * kWeightOne));
            // `dense` must be all zeros again for the next output position; clearing the window is
            // enough, as every weighted position lies in it.
            value = 0.0;
            total += w[t];
            if (w[t] > w[largest])
                largest = t;
        }
        // The rounding error goes to the largest weight, where it matters least: three weights of
        // 1/3 round to 5461 each, 16383 in all, so the first becomes 5462.
        w[largest] = static_cast<std::int16_t>(w[largest] + (kWeightOne - total));
    }
    return axis;
}

// Rows first (the inner loop runs along whole rows and vectorises), into 16-bit values scaled by
// 64, then columns; each pass rounds to nearest.
Picture SampleFiltered(const Picture& picture, int width, int height, Interpolation filter)
{
    const int bpp = picture.BytesPerPixel();
    const int sourceWidth = picture.Width();
    const std::size_t sourceRowBytes = picture.Stride();
    const AxisFilter vertical = MakeAxisFilter(picture.Height(), height, filter);
    const AxisFilter horizontal = MakeAxisFilter(sourceWidth, width, filter);

    // Weights carry 14 fractional bits; dropping 8 leaves values scaled by 64. White is then 255 *
    // 64 = 16320, and the rest of the 16-bit range takes what Lanczos overshoots.
    constexpr int kMidShift = kWeightBits - 6;
    std::vector<std::int16_t> mid(sourceRowBytes);
    std::vector<std::int32_t> accumulator(sourceRowBytes);
    Picture out(width, height, picture.Layout());
    for (int y = 0; y < height; ++y) {
        // Starts at half of the divisor, so that the shift below rounds to nearest instead of
        // down.
        std::fill(accumulator.begin(), accumulator.end(), 1 << (kMidShift - 1));
        const std::int16_t* w = &vertical.weights[static_cast<std::size_t>(y) * static_cast<std::size_t>(vertical.taps)];
        const int first = vertical.start[static_cast<std::size_t>(y)];
        for (int t = 0; t < vertical.taps; ++t) {
            const std::int32_t weight = w[t];
            if (weight == 0)
                continue;
            const std::uint8_t* row = picture.Row(first + t);
            std::int32_t* acc = accumulator.data();
            for (std::size_t i = 0; i < sourceRowBytes; ++i)
                acc[i] += weight * row[i];
        }
        // Only one intermediate row exists at a time: it is still as wide as the source and is
        // used up by the column loop below before the next output row overwrites it.
        for (std::size_t i = 0; i < sourceRowBytes; ++i)
            mid[i] = static_cast<std::int16_t>(accumulator[i] >> kMidShift);

        std::uint8_t* target = out.Row(y);
        constexpr int kOutShift = kWeightBits + 6;
        for (int x = 0; x < width; ++x, target += bpp) {
            const std::int16_t* hw = &horizontal.weights[static_cast<std::size_t>(x) * static_cast<std::size_t>(horizontal.taps)];
            const std::int16_t* src = &mid[static_cast<std::size_t>(horizontal.start[static_cast<std::size_t>(x)]) * static_cast<std::size_t>(bpp)];
            // The shift by 20 takes off both the weight's 14 bits and the 6 of the scale by 64. A
            // uniform 100 is 6400 in `mid`, and 6400 * 16384 >> 20 is 100 again.
            std::int32_t b = 1 << (kOutShift - 1), g = b, r = b;
            for (int t = 0; t < horizontal.taps; ++t, src += bpp) {
                b += hw[t] * src[0];
                g += hw[t] * src[1];
                r += hw[t] * src[2];
            }
            // Negative Lanczos weights can push a sum outside 0..255 beside a hard edge; without
            // the clamp the cast would wrap, turning -3 into 253.
            target[0] = static_cast<std::uint8_t>(std::clamp(b >> kOutShift, 0, 255));
            target[1] = static_cast<std::uint8_t>(std::clamp(g >> kOutShift, 0, 255));
            target[2] = static_cast<std::uint8_t>(std::clamp(r >> kOutShift, 0, 255));
        }
    }
    return out;
}

} // namespace

Picture ResamplePicture(const Picture& picture, int width, int height, Interpolation filter)
{
    // Must come first: the samplers divide by the target size.
    if (width < 1 || height < 1)
        throw std::invalid_argument("cannot resample to " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    if (picture.Empty())
        throw std::invalid_argument("cannot resample an empty picture");
    // Not just a shortcut: at equal size Smooth would still blur, with weights 1/6, 4/6 and 1/6.
    if (width == picture.Width() && height == picture.Height())
        return picture;
    switch (filter) {
    case Interpolation::Sawtooth:
        return SampleNearest(picture, width, height);
    case Interpolation::Smooth:
    case Interpolation::Sharpen:
        return SampleFiltered(picture, width, height, filter);
    }
    return picture; // an index outside the list leaves the picture as it is
}

} // namespace velmora::imaging
