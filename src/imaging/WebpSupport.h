// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

extern "C" {
#include <webp/encode.h>
}

namespace velmora::imaging {

// The largest side libwebp encodes.
inline constexpr int kWebpMaxSide = WEBP_MAX_DIMENSION;

// libwebp's settings for a lossless picture, or a lossy one at `quality` (1..100); throws
// std::invalid_argument for a quality outside that range.
WebPConfig WebpConfigFor(bool lossless, int quality);

// A libwebp picture holding the pixels of a picture, freed with it.
class WebpInputPicture {
public:
    WebpInputPicture(const Picture& picture, bool lossless);
    ~WebpInputPicture();
    WebpInputPicture(const WebpInputPicture&) = delete;
    WebpInputPicture& operator=(const WebpInputPicture&) = delete;

    WebPPicture* Get() { return &picture_; }

private:
    WebPPicture picture_{};
};

// The text of a libwebp encoding error.
const char* WebpErrorText(WebPEncodingError error);

} // namespace velmora::imaging
