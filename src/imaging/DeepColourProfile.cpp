// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/DeepPicture.h"

#include <lcms2.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace velmora::imaging {
namespace {

// ITU-T H.273's code points of the colours a profile is made for.
constexpr std::uint8_t kPrimariesBt709 = 1;
constexpr std::uint8_t kUnspecified = 2;
constexpr std::uint8_t kPrimariesBt470bg = 5;
constexpr std::uint8_t kPrimariesSmpte170m = 6;
constexpr std::uint8_t kPrimariesSmpte240m = 7;
constexpr std::uint8_t kPrimariesBt2020 = 9;
constexpr std::uint8_t kPrimariesP3D65 = 12;
constexpr std::uint8_t kTransferBt709 = 1;
constexpr std::uint8_t kTransferSmpte170m = 6;
constexpr std::uint8_t kTransferSrgb = 13;
constexpr std::uint8_t kTransferBt2020TenBit = 14;
constexpr std::uint8_t kTransferBt2020TwelveBit = 15;

// These deleters let unique_ptr release the lcms2 objects on each way out of TiffColourProfile,
// including its throws.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct CurveFreer {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
struct TextFreer {
    void operator()(cmsMLU* text) const { cmsMLUfree(text); }
};

// The chromaticities in the form cmsCreateRGBProfile takes, with the text that becomes the
// profile's description.
struct Primaries {
    cmsCIExyYTRIPLE Rgb;
    const wchar_t* Name;
};

// Unspecified primaries share BT.709's entry; a code without an entry gives nullopt, which makes
// TiffColourProfile give up rather than guess.
std::optional<Primaries> PrimariesOf(std::uint8_t code)
{
    switch (code) {
    case kPrimariesBt709:
    case kUnspecified:
        return Primaries{{{0.640, 0.330, 1.0}, {0.300, 0.600, 1.0}, {0.150, 0.060, 1.0}}, L"BT.709"};
    case kPrimariesBt470bg:
        return Primaries{{{0.640, 0.330, 1.0}, {0.290, 0.600, 1.0}, {0.150, 0.060, 1.0}}, L"BT.601 625"};
    case kPrimariesSmpte170m:
    case kPrimariesSmpte240m:
        return Primaries{{{0.630, 0.340, 1.0}, {0.310, 0.595, 1.0}, {0.155, 0.070, 1.0}}, L"BT.601 525"};
    case kPrimariesBt2020:
        return Primaries{{{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}}, L"BT.2020"};
    case kPrimariesP3D65:
        return Primaries{{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}}, L"Display P3"};
    default:
        return std::nullopt;
    }
}

// The curve from coded values to linear light, as lcms2's parametric curve 4:
// Y = (aX + b)^g for X >= d, Y = cX below, with the parameters {g, a, b, c, d}.
std::optional<std::array<double, 5>> TransferCurveOf(std::uint8_t code)
{
    switch (code) {
    // These codes share one curve. Its two parts meet at the coded value 0.081: the straight part
    // gives 0.081 / 4.5 = 0.018, and the power part ((0.081 + 0.099) / 1.099)^(1 / 0.45) gives
    // about the same.
    case kTransferBt709:
    case kUnspecified:
    case kTransferSmpte170m:
    case kTransferBt2020TenBit:
    case kTransferBt2020TwelveBit:
        // The inverse of BT.709's camera curve, the curve these videos are coded with.
        return std::array<double, 5>{1.0 / 0.45, 1.0 / 1.099, 0.099 / 1.099, 1.0 / 4.5, 0.081};
    case kTransferSrgb:
        // A coded 0.5 lies above 0.04045 and becomes ((0.5 + 0.055) / 1.055)^2.4, about 0.214 of
        // full light.
        return std::array<double, 5>{2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    default:
        return std::nullopt; // PQ and HLG among them
    }
}

} // namespace

// Looks up primaries and transfer before making anything in lcms2, so colours it cannot describe
// return nullopt, while a failure of the library throws. The profile is then built, described,
// tagged with the code points and serialised, in that order, since saving takes in only the tags
// written before it.
std::optional<std::vector<std::uint8_t>> TiffColourProfile(const DeepPicture& picture)
{
    const std::optional<Primaries> primaries = PrimariesOf(picture.Primaries);
    const std::optional<std::array<double, 5>> transfer = TransferCurveOf(picture.Transfer);
    if (!primaries || !transfer) {
        return std::nullopt;
    }
    const std::unique_ptr<cmsToneCurve, CurveFreer> curve(cmsBuildParametricToneCurve(nullptr, 4, transfer->data()));
    if (!curve) {
        throw std::runtime_error("the colour profile's curve could not be made");
    }
    // All the primaries listed above go with this one white point.
    const cmsCIExyY whiteD65{0.3127, 0.3290, 1.0};
    // Red, green and blue use the same curve object. The array only borrows it; the unique_ptr
    // above stays the owner and frees it once.
    std::array<cmsToneCurve*, 3> curves{curve.get(), curve.get(), curve.get()};
    const std::unique_ptr<void, ProfileCloser> profile(cmsCreateRGBProfile(&whiteD65, &primaries->Rgb, curves.data()));
    if (!profile) {
        throw std::runtime_error("the colour profile could not be made");
    }
    // The description names the primaries alone, so two profiles that differ only in transfer
    // carry the same text.
    const std::unique_ptr<cmsMLU, TextFreer> description(cmsMLUalloc(nullptr, 1));
    if (!description || !cmsMLUsetWide(description.get(), "en", "US", primaries->Name) ||
        !cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, description.get())) {
        throw std::runtime_error("the colour profile could not be described");
    }
    // The video's own code points, for readers that know them; the profile names the transfer
    // the code points give an unspecified one.
    cmsVideoSignalType codePoints{};
    // Replacing an unspecified 2 by BT.709's 1 keeps the tag in step with the primaries and curve
    // chosen above, which treat 2 the same way. The matrix and range are passed on as the picture
    // states them.
    codePoints.ColourPrimaries = picture.Primaries == kUnspecified ? kPrimariesBt709 : picture.Primaries;
    codePoints.TransferCharacteristics = picture.Transfer == kUnspecified ? kTransferBt709 : picture.Transfer;
    codePoints.MatrixCoefficients = picture.Matrix;
    codePoints.VideoFullRangeFlag = picture.FullRange ? 1 : 0;
    if (!cmsWriteTag(profile.get(), cmsSigcicpTag, &codePoints)) {
        throw std::runtime_error("the colour profile's code points could not be written");
    }
    cmsUInt32Number size = 0;
    // Without a buffer, lcms2 only reports the size needed; the second call fills a vector of that
    // size.
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) {
        throw std::runtime_error("the colour profile could not be stored");
    }
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) {
        throw std::runtime_error("the colour profile could not be stored");
    }
    bytes.resize(size);
    return bytes;
}

std::optional<DeepFormat> DeepFormatOf(const PictureOptions& options)
{
    // The depth is tested first, so at any other depth the format does not matter.
    if (options.Depth != 16) {
        return std::nullopt;
    }
    if (options.FormatIndex == static_cast<int>(OutputFormat::Png)) {
        return DeepFormat::Png;
    }
    // TIFF has a further condition: with any colour choice but TrueColor24 the result is nullopt,
    // even at a depth of 16.
    if (options.FormatIndex == static_cast<int>(OutputFormat::Tiff) && options.Tiff == TiffColors::TrueColor24) {
        return DeepFormat::Tiff;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> EncodeDeepPicture(const DeepPicture& picture, DeepFormat format,
                                                           const SaveParameters& parameters)
{
    // PNG needs no ICC profile here, so this branch returns a file whatever the transfer, PQ and
    // HLG included.
    if (format == DeepFormat::Png) {
        return EncodeDeepPng(picture, parameters.PngCompression);
    }
    const std::optional<std::vector<std::uint8_t>> profile = TiffColourProfile(picture);
    // Checked before the encoder runs, so unsupported colours cost no TIFF compression and the
    // caller can tell this case from an exception.
    if (!profile) {
        return std::nullopt;
    }
    return EncodeDeepTiff(picture, *profile, parameters);
}

} // namespace velmora::imaging
