// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::imaging {

// The pieces of a PNG stream that the still PNG and the animated PNG share.

inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBigEndian16(std::vector<std::uint8_t>& out, unsigned v);
void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v);

// A chunk: length, type, data and the CRC of type and data.
void PutPngChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size);

// The IHDR data of 8-bit RGB without interlacing.
std::vector<std::uint8_t> PngRgbHeader(int width, int height);

// How the rows are filtered before compression: Paeth on every row, or chosen for the picture:
// Up on every row or on every row the filter type whose differences have the smallest sum of
// magnitudes, whichever compresses a sample of the picture's rows smaller (smaller files from a
// faster level).
enum class PngRowFilters { Paeth, ChosenForThePicture };

// The picture as 8-bit RGB rows, filtered as `filters` says, in one zlib stream compressed by
// libdeflate at `compression` (zlib's scale 0..9). 9 is the level chosen for those filters: for
// Paeth one that compresses at least as well as zlib's 9, for filters chosen per row a faster one
// that still makes smaller files than zlib's default level on unfiltered rows; at 9 the zlib
// header says maximum compression.
std::vector<std::uint8_t> CompressedPngRows(const Picture& picture, int compression, PngRowFilters filters = PngRowFilters::Paeth);

// The zlib data goes into chunks of at most 1 MiB, which keeps readers with small buffers happy.
inline constexpr std::size_t kPngDataChunk = 1U << 20;

} // namespace velmora::imaging
