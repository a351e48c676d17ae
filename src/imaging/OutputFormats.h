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

inline constexpr std::array<OutputFormatInfo, 14> kOutputFormats{{
    {OutputFormat::Jpeg, "JPEG Bitmap (*.jpg)", "JPG", "jpg", "jpg"},
    {OutputFormat::Bmp, "Windows Bitmap (*.bmp)", "BMP", "bmp", "bmp"},
    {OutputFormat::AnimatedGif, "Animated GIF (*.gif)", "Animated GIF", "gif", "animated-gif"},
    {OutputFormat::StillGif, "Still GIF (*.gif)", "Still GIF", "gif", "still-gif"},
    {OutputFormat::Tga, "Targa Bitmap (*.tga)", "TGA", "tga", "tga"},
    {OutputFormat::Tiff, "TIFF Bitmap (*.tif)", "TIF", "tif", "tif"},
    {OutputFormat::Pcx, "PaintBrush (*.pcx)", "PCX", "pcx", "pcx"},
    {OutputFormat::Png, "Portable Network Graphics (*.png)", "PNG", "png", "png"},
    {OutputFormat::Ico, "Windows Icon (*.ico)", "ICO", "ico", "ico"},
    {OutputFormat::Webp, "WebP Image (*.webp)", "WEBP", "webp", "webp"},
    {OutputFormat::Avif, "AVIF Image (*.avif)", "AVIF", "avif", "avif"},
    {OutputFormat::Jxl, "JPEG XL Image (*.jxl)", "JXL", "jxl", "jxl"},
    {OutputFormat::AnimatedWebp, "Animated WebP (*.webp)", "Animated WebP", "webp", "animated-webp"},
    {OutputFormat::Apng, "Animated PNG (*.png)", "APNG", "png", "apng"},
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

// The format a run writes for a list index. An index outside the list (a stored "OutputFormat"
// of -1 or 14 leaves the list with no selection) names ".gif" files, and the one kind of numbered
// ".gif" file is the still GIF: so that is what is written, and what the format button names.
constexpr const OutputFormatInfo& WrittenOutputFormat(int formatIndex)
{
    const OutputFormatInfo* format = FindOutputFormat(formatIndex);
    return format != nullptr ? *format : kOutputFormats[static_cast<std::size_t>(OutputFormat::StillGif)];
}

// Whether the format writes the whole run into one file (an animation) rather than one numbered
// file a picture.
constexpr bool WritesOneFile(OutputFormat format)
{
    return format == OutputFormat::AnimatedGif || format == OutputFormat::AnimatedWebp || format == OutputFormat::Apng;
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

// The picture types of the capture's save dialog, in the dialog's order. A capture is written by
// its file name's extension; these are all it knows.
enum class SaveFileType {
    Jpeg, Gif, Tiff, Pcx, Png, WindowsBmp, Os2Bmp, Tga, Pxm, Ppm, Pgm, Pbm, Jp2, J2k, Dcx, Webp, Avif, Jxl
};

struct SaveFileTypeInfo {
    SaveFileType Type;
    std::string_view Name;      // the dialog's type name
    std::string_view Extension; // of the dialog's pattern, lower case without the dot
    // Further extensions that name the type, separated by spaces.
    std::string_view OtherExtensions;
};

inline constexpr std::array<SaveFileTypeInfo, 18> kSaveFileTypes{{
    {SaveFileType::Jpeg, "JPEG Bitmap (JPG)", "jpg", "jpeg jpe jif"},
    {SaveFileType::Gif, "CompuServe Bitmap (GIF)", "gif", ""},
    {SaveFileType::Tiff, "TIFF Bitmap (TIF)", "tif", "tiff"},
    {SaveFileType::Pcx, "PaintBrush (PCX)", "pcx", ""},
    {SaveFileType::Png, "Portable Network Graphics (PNG)", "png", ""},
    {SaveFileType::WindowsBmp, "Windows Bitmap (BMP)", "bmp", "dib"},
    {SaveFileType::Os2Bmp, "OS/2 Bitmap (BMP)", "bmp", "dib"},
    {SaveFileType::Tga, "Targa Bitmap (TGA)", "tga", ""},
    {SaveFileType::Pxm, "Portable PixMap (PXM)", "pxm", ""},
    {SaveFileType::Ppm, "Portable PixMap (PPM)", "ppm", ""},
    {SaveFileType::Pgm, "Portable GreyMap (PGM)", "pgm", ""},
    {SaveFileType::Pbm, "Portable Bitmap (PBM)", "pbm", ""},
    {SaveFileType::Jp2, "JPEG2000 (JP2)", "jp2", ""},
    {SaveFileType::J2k, "JPEG2000 Code Stream (J2K)", "j2k", "jpc j2c"},
    {SaveFileType::Dcx, "Multipage PCX (DCX)", "dcx", ""},
    {SaveFileType::Webp, "WebP Image (WEBP)", "webp", ""},
    {SaveFileType::Avif, "AVIF Image (AVIF)", "avif", ""},
    {SaveFileType::Jxl, "JPEG XL Image (JXL)", "jxl", ""},
}};

constexpr const SaveFileTypeInfo& SaveFileTypeOf(SaveFileType type)
{
    return kSaveFileTypes[static_cast<std::size_t>(type)];
}

// The table is in the dialog's order: an entry's index is its type's value.
static_assert([] {
    for (std::size_t index = 0; index < kSaveFileTypes.size(); ++index) {
        if (static_cast<std::size_t>(kSaveFileTypes[index].Type) != index) {
            return false;
        }
    }
    return true;
}());

} // namespace velmora::imaging
