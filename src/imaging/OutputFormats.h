// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/PictureOptions.h"

#include <array>
#include <string_view>

namespace velmora::imaging {

// Everything the program says about one output format, in the format list's order: the list
// item of the format dialog, the caption of the format button, the extension of the pictures,
// and the name velmora-cli takes for it. The option defaults are those of PictureOptions.
struct OutputFormatInfo {
    OutputFormat Format;
    std::string_view ListItem;
    std::string_view ButtonCaption;
    std::string_view Extension;
    std::string_view CliName;
};

inline constexpr std::array<OutputFormatInfo, 9> kOutputFormats{{
    {OutputFormat::Jpeg, "JPEG Bitmap (*.jpg)", "JPG", "jpg", "jpg"},
    {OutputFormat::Bmp, "Windows Bitmap (*.bmp)", "BMP", "bmp", "bmp"},
    {OutputFormat::AnimatedGif, "Animated GIF (*.gif)", "Animated GIF", "gif", "animated-gif"},
    {OutputFormat::StillGif, "Still GIF (*.gif)", "Still GIF", "gif", "still-gif"},
    {OutputFormat::Tga, "Targa Bitmap (*.tga)", "TGA", "tga", "tga"},
    {OutputFormat::Tiff, "TIFF Bitmap (*.tif)", "TIF", "tif", "tif"},
    {OutputFormat::Pcx, "PaintBrush (*.pcx)", "PCX", "pcx", "pcx"},
    {OutputFormat::Png, "Portable Network Graphics (*.png)", "PNG", "png", "png"},
    {OutputFormat::Ico, "Windows Icon (*.ico)", "ICO", "ico", "ico"},
}};

inline constexpr int kOutputFormatCount = static_cast<int>(kOutputFormats.size());

// The entry of a list index; nullptr for an index outside the list (the dialog may hold -1).
constexpr const OutputFormatInfo* FindOutputFormat(int formatIndex)
{
    if (formatIndex < 0 || formatIndex >= kOutputFormatCount) {
        return nullptr;
    }
    return &kOutputFormats[static_cast<std::size_t>(formatIndex)];
}

// The table is in list order: an entry's index is its format's value.
static_assert([] {
    for (int index = 0; index < kOutputFormatCount; ++index) {
        if (static_cast<int>(kOutputFormats[static_cast<std::size_t>(index)].Format) != index) {
            return false;
        }
    }
    return true;
}());

} // namespace velmora::imaging
