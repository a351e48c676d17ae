// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/PictureOptions.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::media {

// The two ways a video with a high dynamic range encodes its light.
enum class HdrTransfer {
    Pq,  // absolute light, up to 10000 cd/m2 (SMPTE ST 2084)
    Hlg, // light relative to the scene, shown on a display of 1000 cd/m2 (hybrid log-gamma)
};

// The light of a white an ordinary screen shows, in cd/m2: HDR light up to it stays as it is.
// FFmpeg's own conversions between the two ranges (zscale's nominal peak) count white so too.
inline constexpr double kSdrWhiteNits = 100.0;
// The peak light assumed when the stream tells none (the common mastering display's).
inline constexpr double kDefaultHdrPeakNits = 1000.0;

// Maps rows of BT.2020 R'G'B' samples of a PQ or HLG video into 8-bit BT.709 pixels an ordinary
// screen shows as the video is meant to look:
// - the samples become light (PQ's curve, or HLG's curve and its system gamma for a display of
//   1000 cd/m2), the BT.2020 primaries BT.709's;
// - light up to a knee keeps its level; brighter light, up to the peak the stream tells, rolls
//   off smoothly into what is left below white, along the chosen curve (see imaging::ToneCurve:
//   the Möbius curve that keeps every level up to 0.3 of white and bends gently from there, as
//   FFmpeg's tonemap filter offers it, or the EETF of ITU-R BT.2390 in PQ's own scale), applied
//   to the brightest of the three components, so that a colour keeps its hue and saturation
//   while its light is lowered;
// - colours outside BT.709 move toward the grey of their own luminance until they fit, instead of
//   being clipped component by component;
// - BT.709's curve makes samples of the light again.
// Built once per transfer and peak (its tables), then used on any number of rows; it keeps no
// state between rows, so threads may share one.
// How a row of planar YUV samples becomes R'G'B' in [0, 1]: where black and the middle of the
// chroma lie and how far they span, and the matrix's weights.
struct YuvToSignal {
    float LumaBlack = 0.0F;
    float LumaSpan = 1.0F;
    float ChromaMiddle = 0.0F;
    float ChromaSpan = 1.0F;
    float CrToRed = 0.0F;
    float CbToGreen = 0.0F;
    float CrToGreen = 0.0F;
    float CbToBlue = 0.0F;
    int ChromaShiftX = 0; // a chroma sample serves 1 << ChromaShiftX pixels of the row
};

class HdrToSdr {
public:
    HdrToSdr(HdrTransfer transfer, double peakNits, imaging::ToneCurve curve = imaging::ToneCurve::Mobius);

    HdrTransfer Transfer() const { return transfer_; }
    imaging::ToneCurve Curve() const { return curve_; }
    double PeakNits() const { return peakNits_; }

    // One row of `width` pixels: `rgb48` holds R, G, B as 16-bit samples (full range), `out`
    // receives B, G, R (and a fourth byte of 255 when bytesPerPixel is 4).
    void MapRow(const std::uint16_t* rgb48, int width, std::uint8_t* out, int bytesPerPixel) const;

    // One pixel of R'G'B' samples in [0, 1] (values outside are taken as 0 or 1).
    void MapSignal(float red, float green, float blue, std::uint8_t* out, int bytesPerPixel) const;
    // One row of planar YUV samples.
    void MapYuvRow(const std::uint16_t* luma, const std::uint16_t* cb, const std::uint16_t* cr, int width,
                   const YuvToSignal& yuv, std::uint8_t* out, int bytesPerPixel) const;

    // The light (1 = SDR white) of one component's 16-bit sample, before the OOTF of HLG.
    double SampleLight(std::uint16_t sample) const;
    // The light a brightest component of `light` keeps after the roll-off (1 = SDR white).
    double RolledOff(double light) const;

private:
    // One pixel from its components' light, as the table of samples gives it.
    void MapLight(float r, float g, float b, std::uint8_t* out, int bytesPerPixel) const;

    static constexpr int kSampleBits = 12; // the tables' index: samples of 10 and 12 bits keep every step
    static constexpr int kGainSteps = 4096;
    static constexpr int kEncodeSteps = 16384;

    HdrTransfer transfer_;
    imaging::ToneCurve curve_;
    double peakNits_;
    double peakLight_; // the brightest light the stream holds, 1 = SDR white
    float rollOffScale_; // from light to a place in rollOffGain_
    std::vector<float> sampleLight_;  // by sample >> (16 - kSampleBits): light of PQ, scene light of HLG
    std::vector<float> hlgGain_;      // HLG's OOTF gain by scene luminance
    std::vector<float> rollOffGain_;  // output light / input light by input light over peakLight_
    std::vector<std::uint8_t> encode_; // BT.709 samples by light in [0, 1]
};

} // namespace velmora::media
