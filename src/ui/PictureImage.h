// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <QImage>

namespace velmora::ui {

// The one bridge between Qt's images and the program's pictures. A picture gets the image's
// pixels in its own byte order (blue, green, red; the fourth byte of a 32-bit picture is Qt's
// alpha byte).
imaging::Picture PictureFromImage(const QImage& image, imaging::PixelLayout layout = imaging::PixelLayout::Bgrx32);

// An image of a 32-bit picture, with an opaque fourth byte whatever the picture holds there.
QImage ImageFromPicture(const imaging::Picture& picture);

} // namespace velmora::ui
