// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/HdrToSdr.h"

#include <algorithm>
#include <cmath>

namespace velmora::media {

namespace {

// SMPTE ST 2084's constants.
constexpr double kPqM1 = 2610.0 / 16384.0;
constexpr double kPqM2 = 2523.0 / 4096.0 * 128.0;
constexpr double kPqC1 = 3424.0 / 4096.0;
constexpr double kPqC2 = 2413.0 / 4096.0 * 32.0;
constexpr double kPqC3 = 2392.0 / 4096.0 * 32.0;
constexpr double kPqMaxNits = 10000.0;

// Hybrid log-gamma's constants, and the display its system gamma of 1.2 belongs to.
constexpr double kHlgA = 0.17883277;
constexpr double kHlgB = 0.28466892;
constexpr double kHlgC = 0.55991073;
constexpr double kHlgDisplayNits = 1000.0;
constexpr double kHlgSystemGamma = 1.2;

double PqToNits(double signal)
{
    // Undoes the outer exponent of NitsToPq. The clamp matters because a fractional power of a
    // negative signal would be NaN.
    const double power = std::pow(std::clamp(signal, 0.0, 1.0), 1.0 / kPqM2);
    // Near black the difference drops below zero, so max turns it into 0 nits. At signal 1
    // numerator and denominator are both 672/4096, which gives the full 10000.
    return kPqMaxNits * std::pow(std::max(power - kPqC1, 0.0) / (kPqC2 - kPqC3 * power), 1.0 / kPqM1);
}

double NitsToPq(double nits)
{
    // The inner exponent comes first and the rational part after it, the reverse of PqToNits;
    // light above 10000 nits saturates at signal 1.
    const double power = std::pow(std::clamp(nits / kPqMaxNits, 0.0, 1.0), kPqM1);
    return std::pow((kPqC1 + kPqC2 * power) / (1.0 + kPqC3 * power), kPqM2);
}

// Scene light in [0, 1] of an HLG sample.
double HlgToScene(double signal)
{
    signal = std::clamp(signal, 0.0, 1.0);
    // The two branches meet at signal 0.5, where both give 1/12; the exponential one reaches 1 at
    // signal 1.
    if (signal <= 0.5) {
        return signal * signal / 3.0;
    }
    return (std::exp((signal - kHlgC) / kHlgA) + kHlgB) / 12.0;
}

double Bt709Encode(double light)
{
    light = std::clamp(light, 0.0, 1.0);
    // A plain 1/2.4 power with no linear part near black: light 0.1 becomes about 0.383, which is
    // sample 98.
    return std::pow(light, 1.0 / 2.4);
}

// BT.2390's EETF for a display whose black is 0: the PQ sample of the source's light, as a
// fraction of its peak's, onto the target's.
double Eetf(double sourceSignal, double maxTarget)
{
    const double kneeStart = std::max(1.5 * maxTarget - 0.5, 0.0);
    if (sourceSignal < kneeStart) {
        return sourceSignal;
    }
    // Divides by zero if maxTarget is 1, so the caller must pass less; RolledOff returns early
    // when the peak is no brighter than white.
    const double t = (sourceSignal - kneeStart) / (1.0 - kneeStart);
    const double t2 = t * t;
    const double t3 = t2 * t;
    // A cubic Hermite segment: it leaves the knee with slope 1, so it joins the untouched part
    // without a kink, and arrives at maxTarget with slope 0.
    return (2.0 * t3 - 3.0 * t2 + 1.0) * kneeStart + (t3 - 2.0 * t2 + t) * (1.0 - kneeStart) +
           (-2.0 * t3 + 3.0 * t2) * maxTarget;
}

// The Möbius curve through (knee, knee) with slope 1 there and (peak, 1): light up to the knee
// stays, above it a rational curve bends it toward 1 at the peak.
double Mobius(double light, double knee, double peak)
{
    if (light <= knee) {
        return light;
    }
    // The constants a and b follow from the two points and the slope. With knee 0.3 and peak 10, a
    // is about -0.085 and b about 0.454, so light 1 comes out near 0.66 and light 10 at 1.
    const double a = -knee * knee * (peak - 1.0) / (knee * knee - 2.0 * knee + peak);
    const double b = (knee * knee - 2.0 * knee * peak + peak) / std::max(peak - 1.0, 1e-6);
    return (b * b + 2.0 * b * knee + knee * knee) / (b - a) * (light + a) / (light + b);
}

// Where the Möbius curve starts to bend, in parts of white.
constexpr double kMobiusKnee = 0.3;

// Linear BT.2020 light in BT.709's primaries.
constexpr std::array<float, 9> kBt2020To709{
    1.660491F, -0.587641F, -0.072850F, -0.124550F, 1.132900F, -0.008349F, -0.018151F, -0.100579F, 1.118730F,
};

// Linear interpolation between neighbouring entries. Positions outside the table take its first or
// last value, and the table must not be empty.
float Lookup(const std::vector<float>& table, float position)
{
    const float last = static_cast<float>(table.size() - 1);
    position = std::clamp(position, 0.0F, last);
    const auto index = static_cast<std::size_t>(position);
    if (index + 1 >= table.size()) {
        return table.back();
    }
    const float fraction = position - static_cast<float>(index);
    return table[index] + (table[index + 1] - table[index]) * fraction;
}

} // namespace

// Members initialise in declaration order, and peakNits_, peakLight_ and rollOffScale_ each use
// the one before, so the header must keep that order. A peak of 1000 gives peakLight_ 10 and
// rollOffScale_ 409.5.
HdrToSdr::HdrToSdr(HdrTransfer transfer, double peakNits, imaging::ToneCurve curve)
    : transfer_(transfer), curve_(curve),
      // HLG is made for a display of 1000 cd/m2 whatever the stream says of its mastering.
      peakNits_(transfer == HdrTransfer::Hlg ? kHlgDisplayNits : std::max(peakNits, kSdrWhiteNits)),
      peakLight_(peakNits_ / kSdrWhiteNits), rollOffScale_(static_cast<float>((kGainSteps - 1) / peakLight_))
{
    const int samples = 1 << kSampleBits;
    sampleLight_.resize(static_cast<std::size_t>(samples));
    for (int index = 0; index < samples; ++index) {
        const double signal = static_cast<double>(index) / (samples - 1);
        sampleLight_[static_cast<std::size_t>(index)] = static_cast<float>(
            transfer_ == HdrTransfer::Pq ? PqToNits(signal) / kSdrWhiteNits : HlgToScene(signal));
    }
    // For PQ this table stays empty, so a lookup in it must stay behind the same transfer check,
    // as in MapLight.
    if (transfer_ == HdrTransfer::Hlg) {
        hlgGain_.resize(kGainSteps);
        for (int index = 0; index < kGainSteps; ++index) {
            const double luminance = static_cast<double>(index) / (kGainSteps - 1);
            // The exponent is gamma minus 1 because the gain multiplies light that already holds
            // the first power: scene luminance 1 gets gain 10, 0.1 gets about 6.3.
            hlgGain_[static_cast<std::size_t>(index)] = static_cast<float>(
                kHlgDisplayNits / kSdrWhiteNits * std::pow(luminance, kHlgSystemGamma - 1.0));
        }
    }
    rollOffGain_.resize(kGainSteps);
    for (int index = 0; index < kGainSteps; ++index) {
        const double light = peakLight_ * index / (kGainSteps - 1);
        // Entry 0 would be 0/0; 1 is the right limit, since both curves leave dark light
        // unchanged. RolledOff relies on curve_, peakNits_ and peakLight_, which are already set
        // here.
        rollOffGain_[static_cast<std::size_t>(index)] =
            index == 0 ? 1.0F : static_cast<float>(RolledOff(light) / light);
    }
    encode_.resize(kEncodeSteps);
    for (int index = 0; index < kEncodeSteps; ++index) {
        encode_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(
            std::lround(255.0 * Bt709Encode(static_cast<double>(index) / (kEncodeSteps - 1))));
    }
}

double HdrToSdr::SampleLight(std::uint16_t sample) const
{
    return sampleLight_[sample >> (16 - kSampleBits)];
}

double HdrToSdr::RolledOff(double light) const
{
    // With the peak at white there is nothing to compress, and Eetf's knee would reach 1 and
    // divide by zero.
    if (peakLight_ <= 1.0) {
        return std::min(light, 1.0);
    }
    if (curve_ == imaging::ToneCurve::Mobius) {
        // The curve passes 1 beyond the peak, so light is limited to the peak first.
        return std::min(Mobius(std::min(light, peakLight_), kMobiusKnee, peakLight_), 1.0);
    }
    const double sourcePeakSignal = NitsToPq(peakNits_);
    // Eetf works on fractions of the peak's PQ signal. For a 1000 nit peak, white is about 0.508 /
    // 0.752 = 0.676, and the result is scaled back before it becomes light.
    const double signal = std::min(NitsToPq(light * kSdrWhiteNits) / sourcePeakSignal, 1.0);
    const double mapped = Eetf(signal, NitsToPq(kSdrWhiteNits) / sourcePeakSignal);
    return std::min(PqToNits(mapped * sourcePeakSignal) / kSdrWhiteNits, 1.0);
}

inline void HdrToSdr::MapLight(float r, float g, float b, std::uint8_t* out, int bytesPerPixel) const
{
    constexpr float gainScale = static_cast<float>(kGainSteps - 1);
    constexpr float encodeScale = static_cast<float>(kEncodeSteps - 1);
    const float rollOffScale = rollOffScale_;
    const auto& m = kBt2020To709;
    {
        if (transfer_ == HdrTransfer::Hlg) {
            // These weights belong to BT.2020 primaries, so this step must precede the matrix. One
            // gain for all three components keeps their ratios.
            const float sceneLuminance = 0.2627F * r + 0.6780F * g + 0.0593F * b;
            const float gain = Lookup(hlgGain_, sceneLuminance * gainScale);
            r *= gain;
            g *= gain;
            b *= gain;
        }
        // Each matrix row sums to 1 within rounding, so greys stay grey, while saturated BT.2020
        // colours can turn negative.
        float red = m[0] * r + m[1] * g + m[2] * b;
        float green = m[3] * r + m[4] * g + m[5] * b;
        float blue = m[6] * r + m[7] * g + m[8] * b;
        const float lowest = std::min({red, green, blue});
        if (lowest < 0.0F) {
            const float luminance = std::max(0.2126F * red + 0.7152F * green + 0.0722F * blue, 0.0F);
            // The divisor is positive because lowest is negative and luminance is not. The factor
            // brings the lowest component to 0: pure green (0, 1, 0) becomes (-0.588, 1.133,
            // -0.101), has luminance 0.678 and keep 0.536, and ends near (0, 0.922, 0.261).
            const float keep = luminance / (luminance - lowest);
            red = luminance + (red - luminance) * keep;
            green = luminance + (green - luminance) * keep;
            blue = luminance + (blue - luminance) * keep;
        }
        const float brightest = std::max({red, green, blue});
        // Light beyond the stated peak gets the table's last gain, and the clamp in encoded then
        // limits it to white.
        const float gain = Lookup(rollOffGain_, brightest * rollOffScale);
        const auto encoded = [&](float light) {
            // Adding 0.5 rounds to the nearest entry; the largest position, 16383.5, still
            // truncates to the last index.
            const float position = std::clamp(light * gain, 0.0F, 1.0F) * encodeScale + 0.5F;
            return encode_[static_cast<std::size_t>(position)];
        };
        out[0] = encoded(blue);
        out[1] = encoded(green);
        out[2] = encoded(red);
        if (bytesPerPixel == 4) {
            out[3] = 255;
        }
    }
}

void HdrToSdr::MapRow(const std::uint16_t* rgb48, int width, std::uint8_t* out, int bytesPerPixel) const
{
    constexpr int kShift = 16 - kSampleBits;
    for (int x = 0; x < width; ++x, rgb48 += 3, out += bytesPerPixel) {
        // The shift drops the low four bits, so 65535 lands on entry 4095, the last one.
        MapLight(sampleLight_[rgb48[0] >> kShift], sampleLight_[rgb48[1] >> kShift], sampleLight_[rgb48[2] >> kShift],
                 out, bytesPerPixel);
    }
}

void HdrToSdr::MapYuvRow(const std::uint16_t* luma, const std::uint16_t* cb, const std::uint16_t* cr, int width,
                         const YuvToSignal& yuv, std::uint8_t* out, int bytesPerPixel) const
{
    constexpr float kLast = static_cast<float>((1 << kSampleBits) - 1);
    const auto light = [&](float signal) {
        // Matrix results can overshoot [0, 1] and fall between entries, hence the clamp and the
        // rounding.
        return sampleLight_[static_cast<std::size_t>(std::clamp(signal, 0.0F, 1.0F) * kLast + 0.5F)];
    };
    // Both spans must be nonzero.
    const float lumaStep = 1.0F / yuv.LumaSpan;
    const float chromaStep = 1.0F / yuv.ChromaSpan;
    for (int x = 0; x < width; ++x, out += bytesPerPixel) {
        // Chroma is repeated, not interpolated: with a shift of 1, pixels 6 and 7 both read chroma
        // sample 3.
        const int chroma = x >> yuv.ChromaShiftX;
        const float lumaSignal = (static_cast<float>(luma[x]) - yuv.LumaBlack) * lumaStep;
        const float blueDifference = (static_cast<float>(cb[chroma]) - yuv.ChromaMiddle) * chromaStep;
        const float redDifference = (static_cast<float>(cr[chroma]) - yuv.ChromaMiddle) * chromaStep;
        // The matrix works on encoded signals, so the lookup of light comes after it.
        MapLight(light(lumaSignal + yuv.CrToRed * redDifference),
                 light(lumaSignal + yuv.CbToGreen * blueDifference + yuv.CrToGreen * redDifference),
                 light(lumaSignal + yuv.CbToBlue * blueDifference), out, bytesPerPixel);
    }
}

void HdrToSdr::MapSignal(float red, float green, float blue, std::uint8_t* out, int bytesPerPixel) const
{
    constexpr float kLast = static_cast<float>((1 << kSampleBits) - 1);
    const auto light = [&](float signal) {
        return sampleLight_[static_cast<std::size_t>(std::clamp(signal, 0.0F, 1.0F) * kLast + 0.5F)];
    };
    // Takes the same clamped, rounded lookup as MapYuvRow, for callers that already have R'G'B'.
    MapLight(light(red), light(green), light(blue), out, bytesPerPixel);
}

} // namespace velmora::media
