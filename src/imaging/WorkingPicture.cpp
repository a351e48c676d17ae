// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/WorkingPicture.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace velmora::imaging {

int SizeTextValue(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end)
        return 1;
    return value;
}

Picture TakePicture(const Picture& decoded)
{
    if (decoded.Layout() == PixelLayout::Bgr24)
        return decoded;
    Picture out(decoded.Width(), decoded.Height(), PixelLayout::Bgr24);
    for (int y = 0; y < decoded.Height(); ++y) {
        const std::uint8_t* from = decoded.Row(y);
        std::uint8_t* to = out.Row(y);
        for (int x = 0; x < decoded.Width(); ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return out;
}

std::pair<int, int> RequestedSize(const SizeOptions& size, int videoWidth, int videoHeight)
{
    if (size.OriginalSize)
        return {videoWidth, videoHeight};
    return {SizeTextValue(size.WidthText), SizeTextValue(size.HeightText)};
}

void ResizeWorkingPicture(Picture& picture, const SizeOptions& size, int videoWidth, int videoHeight)
{
    const auto [width, height] = RequestedSize(size, videoWidth, videoHeight);
    if (width == videoWidth && height == videoHeight)
        return;
    picture = ResamplePicture(picture, width, height, size.Filter);
}

} // namespace velmora::imaging
