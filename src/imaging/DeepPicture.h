// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/SaveParameters.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::imaging {

// A picture of 16 bits a sample, for sources of more than 8 bits (10- and 12-bit video), with
// the colour description its samples keep: R, G, B for each pixel, top-down, tightly packed, full
// range, in the source's own primaries and transfer (nothing tone mapped).
struct DeepPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint16_t> Rgb;
    // ITU-T H.273's code points, which FFmpeg's colour enumerations share: BT.709 primaries 1,
    // BT.2020 9; transfers BT.709 1, PQ 16, HLG 18; the matrix of RGB samples is 0.
    std::uint8_t Primaries = 2; // 2: unspecified
    std::uint8_t Transfer = 2;
    std::uint8_t Matrix = 0;
    bool FullRange = true;

    std::uint16_t* Pixel(int x, int y)
    {
        return Rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3;
    }
    const std::uint16_t* Pixel(int x, int y) const
    {
        return Rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 3;
    }
};

// A 16-bit RGB PNG of the picture, its colour description in a cICP chunk (PNG's coding-
// independent code points), deflated at `compression` (0-9). Throws std::runtime_error when the
// picture is empty or cannot be compressed.
std::vector<std::uint8_t> EncodeDeepPng(const DeepPicture& picture, int compression);

// An ICC profile of the picture's colours, made for a 16-bit TIFF, which has no other way to name
// them: its primaries and white and the transfer as a curve, with the code points in a cicp tag.
// nullopt for a transfer of a high dynamic range (PQ, HLG), whose light a profile's relative curve
// cannot describe so that readers show it rightly, and for primaries or transfers it does not
// know. An unspecified transfer or primaries are taken as BT.709's, as players take them.
std::optional<std::vector<std::uint8_t>> TiffColourProfile(const DeepPicture& picture);

// A 16-bit RGB TIFF of the picture with `profile` (see TiffColourProfile) embedded, compressed as
// the parameters' TIFF compression says (JPEG, which holds 8 bits only, becomes Deflate). Throws
// std::runtime_error when the picture is empty or libtiff fails.
std::vector<std::uint8_t> EncodeDeepTiff(const DeepPicture& picture, const std::vector<std::uint8_t>& profile,
                                         const SaveParameters& parameters);

// The picture types that can hold 16 bits a sample.
enum class DeepFormat { Png, Tiff };

// The 16-bit format a run's pictures are asked for: PNG, or TIFF of full colour, at a depth of
// 16; nullopt for any other choice.
std::optional<DeepFormat> DeepFormatOf(const PictureOptions& options);

// The 16-bit file of the picture as `format`, or nullopt when the format cannot describe the
// picture's colours (a TIFF of PQ or HLG light): the picture is then written at 8 bits as from
// any other video. Throws what the encoders throw.
std::optional<std::vector<std::uint8_t>> EncodeDeepPicture(const DeepPicture& picture, DeepFormat format,
                                                           const SaveParameters& parameters);

} // namespace velmora::imaging
