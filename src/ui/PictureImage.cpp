// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PictureImage.h"

#include <cstring>
#include <stdexcept>

namespace velmora::ui {

// Goes through RGB32 whatever the image's format, so that the loops can count on four bytes a
// source pixel, blue first on a little-endian machine.
imaging::Picture PictureFromImage(const QImage& image, imaging::PixelLayout layout)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    imaging::Picture picture(source.width(), source.height(), layout);
    for (int y = 0; y < source.height(); ++y) {
        const uchar* from = source.constScanLine(y);
        std::uint8_t* to = picture.Row(y);
        if (layout == imaging::PixelLayout::Bgrx32) {
            std::memcpy(to, from, static_cast<std::size_t>(source.width()) * 4);
            continue;
        }
        for (int x = 0; x < source.width(); ++x) {
            // Takes three of the four source bytes: pixel 2 is read from bytes 8 to 10 and written
            // to bytes 6 to 8.
            std::memcpy(to + 3 * x, from + 4 * x, 3);
        }
    }
    return picture;
}

QImage ImageFromPicture(const imaging::Picture& picture)
{
    if (picture.Layout() != imaging::PixelLayout::Bgrx32) {
        throw std::invalid_argument("an image is made of 32-bit pictures only");
    }
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y) {
        // The length comes from the width, not from a stride, so padding at the end of either
        // side's rows is never copied.
        std::memcpy(image.scanLine(y), picture.Row(y), static_cast<std::size_t>(picture.Width()) * 4);
        // Format_RGB32 wants an opaque fourth byte whatever the effects did with it.
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.Width(); ++x) {
            pixels[x] |= 0xFF000000U;
        }
    }
    return image;
}

} // namespace velmora::ui
