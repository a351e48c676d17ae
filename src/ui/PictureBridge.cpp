// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PictureBridge.h"

#include <cstring>
#include <stdexcept>

namespace velmora::ui {

// Going through RGB32 gives four bytes a pixel, blue first on a little-endian machine. The copy
// length is the picture's stride, so that must not exceed the image's bytes per line.
imaging::Picture PictureFromImage(const QImage& image)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    imaging::Picture picture(source.width(), source.height(), imaging::PixelLayout::Bgrx32);
    for (int y = 0; y < source.height(); ++y) {
        std::memcpy(picture.Row(y), source.constScanLine(y), picture.Stride());
    }
    return picture;
}

QImage ImageFromPicture(const imaging::Picture& picture)
{
    // Each row is copied byte for byte as four-byte pixels, so another layout is refused.
    if (picture.Layout() != imaging::PixelLayout::Bgrx32) {
        throw std::invalid_argument("only 32-bit pictures become images");
    }
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), picture.Row(y), picture.Stride());
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Format_RGB32 expects 0xFF here.
            pixels[x] |= 0xFF000000U;
        }
    }
    return image;
}

} // namespace velmora::ui
