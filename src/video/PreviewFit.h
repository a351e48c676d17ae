// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Bilinear.h"

namespace velmora {

// Where a picture of the given size goes inside the display rectangle: as large as it fits with
// its proportion kept, centred, with bars of equal size c on either side. With a = width / display
// width and b = height / display height, a >= b spans the full width and
// c = round((display height - height / a) / 2); otherwise it spans the full height and
// c = round((display width - width / b) / 2). Pictures are scaled up or down alike. An empty
// picture or display gives an empty rectangle at the display's top left corner.
imaging::PixelRect FitRect(int pictureWidth, int pictureHeight, const imaging::PixelRect& display);

} // namespace velmora
