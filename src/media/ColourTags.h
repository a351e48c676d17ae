// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstring>

// FFmpeg keeps the colour tags it reads from a file (primaries, transfer, matrix, range) in enum
// fields, whatever number the file holds there: a damaged or foreign file can leave a number that
// no enumerator names. Such a field is read here as the number it holds, and a number outside
// the enum's list reads as unspecified, as a tag the program does not know is taken anyway.
namespace velmora::media {

namespace detail {
template <typename Enum>
int StoredNumber(const Enum& field)
{
    static_assert(sizeof(Enum) == sizeof(int), "FFmpeg's colour enums are stored as int");
    int number = 0;
    std::memcpy(&number, &field, sizeof number);
    return number;
}

template <typename Enum>
Enum KnownOr(const Enum& field, int count, Enum unspecified)
{
    const int number = StoredNumber(field);
    return number >= 0 && number < count ? static_cast<Enum>(number) : unspecified;
}
} // namespace detail

inline AVColorTransferCharacteristic TransferTag(const AVColorTransferCharacteristic& field)
{
    return detail::KnownOr(field, AVCOL_TRC_NB, AVCOL_TRC_UNSPECIFIED);
}
inline AVColorPrimaries PrimariesTag(const AVColorPrimaries& field)
{
    return detail::KnownOr(field, AVCOL_PRI_NB, AVCOL_PRI_UNSPECIFIED);
}
inline AVColorSpace MatrixTag(const AVColorSpace& field)
{
    return detail::KnownOr(field, AVCOL_SPC_NB, AVCOL_SPC_UNSPECIFIED);
}
inline AVColorRange RangeTag(const AVColorRange& field)
{
    return detail::KnownOr(field, AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED);
}

} // namespace velmora::media
