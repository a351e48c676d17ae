// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "imaging/SaveParameters.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora::imaging {

// Encodes one picture (either layout) into the bytes of a file, from the save parameters that
// apply to its format. Writing to a path is the caller's business (WriteFileAtomically), so every
// encoder writes to memory and tests can read the result directly. Throws std::runtime_error
// (or std::invalid_argument for a picture or setting the format cannot hold).
class PictureEncoder {
public:
    virtual ~PictureEncoder() = default;
    virtual std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const = 0;
};

// JPEG with the quality of the parameters and, when they say so, an EXIF block with the make,
// model and software texts.
class JpegEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// Windows bitmap: 1 bit (black and white by the luminance threshold; a picture that is already
// black and white keeps its pixels), 4 bits with 16 and 8 bits with 256 adaptive colours, 24 bits.
class BmpEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// Targa: black and white (8-bit grey holding only 0 and 255, since the format has no 1-bit
// type), 8-bit colour-mapped with up to 256 adaptive colours, 24-bit; run-length compressed
// when the parameters say so.
class TgaEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// TIFF: 1-bit black and white, 8-bit palette, 24-bit RGB; uncompressed, LZW, JPEG or Deflate.
// JPEG compression exists only for 8-bit samples of grey or colour, so a 1-bit or palette
// picture with JPEG chosen keeps its depth and palette and is compressed with Deflate.
class TiffEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// PCX version 5: one 8-bit plane, run-length encoded, with a 256-colour adaptive palette.
class PcxEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// PNG: always 24-bit RGB, every row Paeth-filtered, compressed with libdeflate at a level that
// compresses at least as well as zlib's level 9.
class PngEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// Windows icon with one image of the first size and bit count of the parameters (4 bits with 16,
// 8 bits with 256 adaptive colours, or 32-bit BGRA); pixels of exactly the transparent colour get
// alpha 0 (and the mask bit), all others are opaque.
class IcoEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

} // namespace velmora::imaging
