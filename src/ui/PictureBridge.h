// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <QImage>

// Pictures cross between Qt's images and the core's 32-bit pictures (blue, green, red, unused
// byte; rows top-down) by copying rows.
namespace velmora::ui {

imaging::Picture PictureFromImage(const QImage& image);

// The unused fourth byte becomes opaque, whatever the core left in it.
QImage ImageFromPicture(const imaging::Picture& picture);

} // namespace velmora::ui
