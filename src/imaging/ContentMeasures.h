// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "imaging/YuvPicture.h"

#include <array>
#include <cstdint>

// Measures of what a picture shows, for choosing frames by their content: how much two pictures
// differ and how sharp one is. Both work on small copies of the picture, so that they cost little
// beside decoding it, and on the video's own luma and chroma samples where the decoder gives them.
namespace velmora::imaging {

// A picture reduced to its gist: the luma averaged over a grid of 64 x 36 cells and the two
// chroma components over 32 x 18, whatever the picture's size and shape. Noise, compression and
// small motion average out; what the picture shows does not.
struct ContentSignature {
    static constexpr int kLumaColumns = 64;
    static constexpr int kLumaRows = 36;
    static constexpr int kChromaColumns = kLumaColumns / 2;
    static constexpr int kChromaRows = kLumaRows / 2;

    static constexpr int kHistogramBins = 32;

    std::array<std::uint8_t, kLumaColumns * kLumaRows> Luma{};
    std::array<std::uint8_t, kChromaColumns * kChromaRows> Cb{};
    std::array<std::uint8_t, kChromaColumns * kChromaRows> Cr{};
    // How the samples are spread over their range, each bin a share of the samples (they add up to
    // 1): unmoved by motion, moved by a change of what the picture shows.
    std::array<float, kHistogramBins> LumaHistogram{};
    std::array<float, kHistogramBins> CbHistogram{};
    std::array<float, kHistogramBins> CrHistogram{};
};

// The signature of the decoder's own 4:2:0 planes.
ContentSignature SignatureOf(const YuvPicture420& planes);
// The signature of a 24- or 32-bit BGR picture, its components derived with the BT.601 matrix.
ContentSignature SignatureOf(const Picture& picture);

// How much two pictures differ, from 0 (the same) to 100: the mean absolute difference of their
// signatures' samples in percent of the samples' full scale, luma counting twice as much as each
// chroma component (the eye tells light apart better than colour). Two photographs of different
// subjects differ by 10 to 30; the frames of one shot, moving, by 0 to 5.
double ContentDifference(const ContentSignature& first, const ContentSignature& second);

// How much the spread of two pictures' samples differs, from 0 to 100: the share of the samples
// that would have to move to another bin, luma again counting twice as much as each chroma
// component. Motion alone, which moves the samples about, changes it little.
double HistogramDifference(const ContentSignature& first, const ContentSignature& second);

// How sharp a picture is: the variance of the Laplacian of its luma, reduced first by a whole
// factor to about 320 x 180 (a larger picture's finest detail is the same at that size, and it
// costs a small part of the whole). Higher is sharper; blur lowers it steeply. Comparable between
// the frames of one video, not between videos.
double SharpnessOf(const YuvPicture420& planes);
double SharpnessOf(const Picture& picture);

} // namespace velmora::imaging
