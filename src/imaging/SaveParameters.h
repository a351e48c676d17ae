// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/PictureOptions.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmora::imaging {

// The encoder settings that outlive a single picture. A format sets the fields it names when it
// writes; every other field keeps the value the last picture left, for the whole program run
// (the window) or the whole command-line run.
struct SaveParameters {
    int BitsPerSample = 8;   // 1, 4 or 8
    int SamplesPerPixel = 3; // 1 (palette or black and white) or 3 (RGB)
    int JpegQuality = 80;    // 1..100
    std::string ExifMake;
    std::string ExifModel;
    std::string ExifSoftware;
    bool ExifHasExifData = false;
    bool TgaCompressed = false;
    TiffCompression TiffCompress = TiffCompression::None;
    int TiffJpegQuality = 80;
    int PngCompression = 9; // zlib scale 0..9; every row gets the filter of its smallest differences
    // Sizes and depths of the images of an icon; only the first entry is written.
    std::vector<std::pair<int, int>> IcoSizes{{64, 64}};
    std::vector<int> IcoBitCount{8};
    // Pixels of exactly this colour (0xRRGGBB) become fully transparent in the next icon.
    bool IcoTransparent = false;
    std::uint32_t IcoTransparentRgb = 0xFFFFFF;
    // WebP: lossless, or lossy at WebpQuality (1..100).
    bool WebpLossless = false;
    int WebpQuality = 90;
    // AVIF: quality 1..100 (100 the finest quantiser) and the encoder's speed 0 (slowest,
    // smallest) .. 10 (fastest).
    int AvifQuality = 80;
    int AvifSpeed = 6;
    // JPEG XL: lossless, or lossy at the butteraugli distance JxlDistance (0.1..25; 1 is visually
    // lossless; JxlDistanceForQuality gives it from a 1..100 quality); effort 1 (fastest) .. 9.
    bool JxlLossless = false;
    double JxlDistance = 1.0;
    int JxlEffort = 7;
};

} // namespace velmora::imaging
