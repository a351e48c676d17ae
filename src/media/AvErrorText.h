// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

extern "C" {
#include <libavutil/error.h>
}

#include <array>
#include <string>

namespace velmora::media {

// The FFmpeg libraries' own words for one of their error codes.
inline std::string AvErrorText(int code)
{
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(code, text.data(), text.size());
    return text.data();
}

} // namespace velmora::media
