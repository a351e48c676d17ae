// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::testsupport {

// The fourth byte of every 32-bit test pixel; effects must leave it alone.
inline constexpr std::uint8_t PaddingMarker = 0xA5;

// Channels are ints, so an expected value can be worked out without wrapping at 255. SetPixel
// narrows each one to a byte, so 256 would be stored as 0.
struct Rgb {
    int r;
    int g;
    int b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

inline Rgb Grey(int level) { return Rgb{level, level, level}; }

// Any layout other than Bgrx32 is called "Picture".
inline const char* LayoutName(imaging::PixelLayout layout)
{
    return layout == imaging::PixelLayout::Bgrx32 ? "Frame" : "Picture";
}

// Bytes go in as blue, green, red, the reverse of the order in Rgb. A four-byte pixel also gets
// the marker on each call, which is what PaddingKept later looks for.
inline void SetPixel(imaging::Picture& picture, int x, int y, Rgb colour)
{
    std::uint8_t* pixel = picture.Pixel(x, y);
    pixel[0] = static_cast<std::uint8_t>(colour.b);
    pixel[1] = static_cast<std::uint8_t>(colour.g);
    pixel[2] = static_cast<std::uint8_t>(colour.r);
    if (picture.BytesPerPixel() == 4) {
        pixel[3] = PaddingMarker;
    }
}

// Mirrors SetPixel's byte order and ignores a fourth byte, so pictures of both layouts compare by
// colour alone.
inline Rgb GetPixel(const imaging::Picture& picture, int x, int y)
{
    const std::uint8_t* pixel = picture.Pixel(x, y);
    return Rgb{pixel[2], pixel[1], pixel[0]};
}

// Each pixel goes through SetPixel, so a 32-bit picture starts with its markers in place.
inline imaging::Picture Filled(imaging::PixelLayout layout, int width, int height, Rgb colour)
{
    imaging::Picture picture(width, height, layout);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SetPixel(picture, x, y, colour);
        }
    }
    return picture;
}

// A grey picture from rows of levels, listed top row first as they are stored.
inline imaging::Picture GreyRows(imaging::PixelLayout layout, const std::vector<std::vector<int>>& rows)
{
    // The first row sets the width. There must be at least one row, and no row may be shorter than
    // the first, because the loop indexes without a check; extra levels in a longer row are
    // ignored.
    imaging::Picture picture(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), layout);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            SetPixel(picture, x, y, Grey(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
        }
    }
    return picture;
}

// The picture's levels when every pixel is grey; a non-grey pixel shows as -1.
inline std::vector<std::vector<int>> GreyLevels(const imaging::Picture& picture)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < picture.Height(); ++y) {
        std::vector<int> row;
        for (int x = 0; x < picture.Width(); ++x) {
            const Rgb c = GetPixel(picture, x, y);
            // Channels read from bytes lie in 0 to 255, so -1 can't be mistaken for a level.
            row.push_back(c.r == c.g && c.g == c.b ? c.r : -1);
        }
        rows.push_back(row);
    }
    return rows;
}

inline bool PaddingKept(const imaging::Picture& picture)
{
    if (picture.BytesPerPixel() != 4) {
        return true;
    }
    // Fourth bytes sit at 3, 7, 11 and so on, with the whole buffer taken as one run of four-byte
    // pixels.
    for (std::size_t i = 3; i < picture.Bytes().size(); i += 4) {
        if (picture.Bytes()[i] != PaddingMarker) {
            return false;
        }
    }
    return true;
}

} // namespace velmora::testsupport
