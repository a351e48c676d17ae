// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"
#include "imaging/YuvPicture.h"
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
    // The same file from a video's own 4:2:0 planes, without a round trip through RGB: JPEG keeps
    // colour at that resolution too, so the chroma samples go in as they are, only brought to
    // JPEG's full range and BT.601 matrix.
    std::vector<std::uint8_t> Encode(const YuvPicture420& picture, const SaveParameters& parameters) const;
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

// PCX version 5, run-length encoded, in the depth of the parameters: one 8-bit plane with a
// 256-colour adaptive palette (8 bits, 1 sample: what a run writes), three 8-bit planes (3
// samples), one 1-bit plane of black and white (1 bit), or four 1-bit planes with 16 adaptive
// colours in the header palette (4 bits).
class PcxEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// PNG: always 24-bit RGB, every row with the filter type of its smallest differences, compressed
// with libdeflate at a level that compresses at least as well as zlib's level 9.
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

// OS/2 bitmap (version 1.x: the 12-byte core header and three-byte colour table entries), in the
// depths of the Windows bitmap: 1 bit black and white, 4 bits with 16 and 8 bits with 256
// adaptive colours, 24 bits.
class Os2BmpEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// The portable anymap family in its binary forms.
enum class PortableAnymap {
    Pixmap,       // P6, 8-bit RGB
    Graymap,      // P5, 8-bit grey (21 R + 71 G + 8 B over 100, the grey of the working picture)
    Bitmap,       // P4, black and white by the luminance threshold of the "Black/White" effect
    ByParameters, // the depth of the parameters: 1 bit a bitmap, 1 sample a graymap, else a pixmap
};

class PortableAnymapEncoder final : public PictureEncoder {
public:
    explicit PortableAnymapEncoder(PortableAnymap kind) : kind_(kind) {}
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;

private:
    PortableAnymap kind_;
};

// JPEG 2000 through OpenJPEG, lossless (the reversible 5/3 wavelet, one quality layer), 8-bit
// RGB: a JP2 file, or the bare code stream.
enum class Jpeg2000Container { Jp2File, CodeStream };

class Jpeg2000Encoder final : public PictureEncoder {
public:
    explicit Jpeg2000Encoder(Jpeg2000Container container) : container_(container) {}
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;

private:
    Jpeg2000Container container_;
};

// Multipage PCX holding one page: the page table, then the PCX of the picture as PcxEncoder
// writes it from the same parameters.
class DcxEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

// A still GIF in the depth of the parameters: 2 colours (black and white) for 1 bit, 16 adaptive
// colours for 4 bits, else 256 adaptive colours.
class GifEncoder final : public PictureEncoder {
public:
    std::vector<std::uint8_t> Encode(const Picture& picture, const SaveParameters& parameters) const override;
};

} // namespace velmora::imaging
