// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Independent readers for the files the writers make: Pillow (Debian's python3-pil, run as a
// child process with an argument list), libtiff, libpng, and the command-line decoders of
// OpenJPEG and netpbm, whose PNG output libpng reads.

#include "imaging/Picture.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora::testsupport {

using imaging::Picture;
using imaging::PixelLayout;

struct DecodedImage {
    std::string Format;      // Pillow's format name ("BMP", "TGA", ...)
    std::string Mode;        // Pillow's mode ("1", "L", "P", "RGB", "RGBA")
    std::string Compression; // Pillow's "compression" info, when it has one
    int Width = 0;
    int Height = 0;
    std::map<int, std::string> Exif; // tag number -> text
    std::vector<std::uint8_t> Rgba;  // top-down RGBA pixels

    const std::uint8_t* At(int x, int y) const { return &Rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 4U]; }
};

DecodedImage ReadWithPillow(const std::filesystem::path& file);

struct TiffFacts {
    int Width = 0;
    int Height = 0;
    int BitsPerSample = 0;
    int SamplesPerPixel = 0;
    int Photometric = 0;
    int Compression = 0;
    int PaletteEntries = 0;           // colour map entries, 0 without one
    std::vector<std::uint8_t> Rgba;   // top-down RGBA pixels
};

TiffFacts ReadWithLibtiff(const std::filesystem::path& file);

struct PngFacts {
    int Width = 0;
    int Height = 0;
    int BitDepth = 0;
    int ColorType = 0;
    std::vector<std::uint8_t> Rgb;           // top-down RGB pixels
    std::vector<std::uint8_t> RowFilters;    // the filter byte of every row
};

PngFacts ReadWithLibpng(const std::filesystem::path& file);

// A JPEG 2000 file or code stream decoded by OpenJPEG's opj_decompress.
PngFacts ReadWithOpenJpeg(const std::filesystem::path& file);

// A portable anymap (any of P1 to P6) decoded by netpbm's pnmtopng.
PngFacts ReadWithNetpbm(const std::filesystem::path& file);

// Any file ImageMagick reads (by the file's content), decoded by its convert program into an
// 8-bit RGB PNG.
PngFacts ReadWithImageMagick(const std::filesystem::path& file);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);

// The picture as top-down RGBA bytes (alpha 255), to compare with what a reader returns.
std::vector<std::uint8_t> ToRgba(const Picture& picture);

// Largest and mean absolute difference of the colour bytes of two RGBA buffers.
struct Difference {
    int Max = 0;
    double Mean = 0;
};
Difference CompareRgb(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

} // namespace velmora::testsupport
