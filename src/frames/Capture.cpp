// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/Capture.h"

#include "imaging/FileOutput.h"
#include "imaging/ModernEncoders.h"
#include "imaging/PictureEncoders.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/VideoDecoder.h"
#include "video/VideoState.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace velmora::frames {
namespace {

using imaging::SaveFileType;
using imaging::SaveFileTypeInfo;

std::string Lowered(std::string text)
{
    // tolower() is undefined for most negative values, so the bytes of a non-ASCII name go in as
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The pattern's extension first, then the others.
std::vector<std::string_view> ExtensionsOf(const SaveFileTypeInfo& type)
{
    std::vector<std::string_view> extensions{type.Extension};
    std::string_view others = type.OtherExtensions;
    // Cuts a list separated by spaces: "a b" gives "a", then "b". For the last entry find()
    // returns npos, substr() takes the whole rest, and emptying the list ends the loop.
    while (!others.empty()) {
        const std::size_t space = others.find(' ');
        extensions.push_back(others.substr(0, space));
        others = space == std::string_view::npos ? std::string_view{} : others.substr(space + 1);
    }
    return extensions;
}

// The comparison is exact, so `extension` must come in lower case and without its dot, as
// NameExtension gives it. An empty one matches no type.
bool TypeHasExtension(const SaveFileTypeInfo& type, std::string_view extension)
{
    const std::vector<std::string_view> extensions = ExtensionsOf(type);
    return !extension.empty() && std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

} // namespace

bool PrepareCapture(imaging::PictureWriter& writer, const media::IVideoDecoder& decoder, const VideoState& state,
                    const imaging::SizeOptions& size, PictureEffect effect, const std::function<void()>& pump)
{
    // The decoder fills a local picture first, so a failure returns before the writer is touched.
    imaging::Picture decoded;
    if (!decoder.HasPicture() || !decoder.CopyToBitmap(decoded, imaging::PixelLayout::Bgr24))
        return false;
    writer.TakePicture(decoded);
    // Unlike a run, the capture resamples at the video's own size too; that changes nothing.
    const auto [width, height] = imaging::RequestedSize(size, state.VideoWidth, state.VideoHeight);
    writer.Working() = imaging::ResamplePicture(writer.Working(), width, height, size.Filter);
    if (pump)
        pump();
    // The effect comes after resizing, so it works on the pixels of the final size. The working
    // picture is fetched from the writer again here, after `pump`, whose event handlers can run
    // other code; during `pump` it is resized but still without the effect.
    ApplyPictureEffect(effect, writer.Working());
    return true;
}

// A path that ends in a separator has no file name, so "/clips/" proposes just "_".
std::string ProposedCaptureName(const std::string& videoPath)
{
    return std::filesystem::path(videoPath).filename().string() + "_";
}

std::string NameExtension(const std::filesystem::path& name)
{
    // extension() keeps the dot, which substr(1) drops: "Shot.JPG" gives "jpg" and "a.tar.GZ"
    // gives "gz". A name ending in its dot yields "." and so an empty result, and ".jpg" counts as
    // a name without an extension.
    const std::string extension = name.filename().extension().string();
    return extension.empty() ? std::string{} : Lowered(extension.substr(1));
}

std::optional<SaveFileType> SaveFileTypeForName(const std::filesystem::path& name, SaveFileType preferred)
{
    const std::string extension = NameExtension(name);
    // Tested before the table, since the loop stops at the first type with a shared extension and
    // would not reach a later one that was selected.
    if (TypeHasExtension(imaging::SaveFileTypeOf(preferred), extension))
        return preferred;
    for (const SaveFileTypeInfo& type : imaging::kSaveFileTypes) {
        if (TypeHasExtension(type, extension))
            return type.Type;
    }
    return std::nullopt;
}

std::string CompleteChosenName(const std::string& name, SaveFileType selected,
                               const std::function<bool(const std::string& extension)>& systemKnows)
{
    if (name.empty())
        return name;
    const std::string extension = NameExtension(name);
    // The picture types are asked first; `systemKnows` is called only for a non-empty extension
    // that none of them has, and only if it was given.
    const bool known = SaveFileTypeForName(name).has_value() || (!extension.empty() && systemKnows && systemKnows(extension));
    if (known)
        return name;
    // A name that ends in its dot gets the extension after that dot.
    const std::string stem = name.back() == '.' ? name.substr(0, name.size() - 1) : name;
    // With PNG selected, "shot." becomes "shot.png". Just one dot is dropped, so "shot.." becomes
    // "shot..png".
    return stem + "." + std::string(imaging::SaveFileTypeOf(selected).Extension);
}

std::string KnownCaptureExtensionsText()
{
    // A vector searched entry by entry keeps the table's order, which a sorted set would lose.
    std::vector<std::string_view> known;
    for (const SaveFileTypeInfo& type : imaging::kSaveFileTypes) {
        for (const std::string_view extension : ExtensionsOf(type)) {
            // The two bitmap types share theirs.
            if (std::find(known.begin(), known.end(), extension) == known.end())
                known.push_back(extension);
        }
    }
    std::string text;
    for (const std::string_view extension : known)
        text += (text.empty() ? "" : ", ") + std::string(extension);
    return text;
}

std::string UnknownCaptureTypeText(const std::string& fileName)
{
    return "Nothing was saved: \"" + fileName +
           "\" does not end in the extension of a picture type. Known extensions: " + KnownCaptureExtensionsText() + ".";
}

std::vector<std::uint8_t> EncodeCapture(const imaging::PictureWriter& writer, SaveFileType type)
{
    using namespace imaging;
    const Picture& picture = writer.Working();
    if (picture.Empty())
        throw std::runtime_error("there is no picture to save");
    const SaveParameters& parameters = writer.Parameters();
    // There is no default case, so a compiler that checks switches over enums can point out a type
    // added without an encoder. A value outside the cases reaches the throw at the end.
    switch (type) {
    case SaveFileType::Jpeg:
        return JpegEncoder().Encode(picture, parameters);
    case SaveFileType::Gif:
        return GifEncoder().Encode(picture, parameters);
    case SaveFileType::Tiff:
        return TiffEncoder().Encode(picture, parameters);
    case SaveFileType::Pcx:
        return PcxEncoder().Encode(picture, parameters);
    case SaveFileType::Png:
        return PngEncoder().Encode(picture, parameters);
    case SaveFileType::WindowsBmp:
        return BmpEncoder().Encode(picture, parameters);
    case SaveFileType::Os2Bmp:
        return Os2BmpEncoder().Encode(picture, parameters);
    case SaveFileType::Tga:
        return TgaEncoder().Encode(picture, parameters);
    case SaveFileType::Pxm:
        // This type leaves the choice of anymap variant to the save parameters, while the three
        // below each fix one.
        return PortableAnymapEncoder(PortableAnymap::ByParameters).Encode(picture, parameters);
    case SaveFileType::Ppm:
        return PortableAnymapEncoder(PortableAnymap::Pixmap).Encode(picture, parameters);
    case SaveFileType::Pgm:
        return PortableAnymapEncoder(PortableAnymap::Graymap).Encode(picture, parameters);
    case SaveFileType::Pbm:
        return PortableAnymapEncoder(PortableAnymap::Bitmap).Encode(picture, parameters);
    case SaveFileType::Jp2:
        return Jpeg2000Encoder(Jpeg2000Container::Jp2File).Encode(picture, parameters);
    case SaveFileType::J2k:
        return Jpeg2000Encoder(Jpeg2000Container::CodeStream).Encode(picture, parameters);
    case SaveFileType::Dcx:
        return DcxEncoder().Encode(picture, parameters);
    case SaveFileType::Webp:
        return WebpEncoder().Encode(picture, parameters);
    case SaveFileType::Avif:
        return AvifEncoder().Encode(picture, parameters);
    case SaveFileType::Jxl:
        return JxlEncoder().Encode(picture, parameters);
    }
    throw std::invalid_argument("unknown picture type " + std::to_string(static_cast<int>(type)));
}

void WriteCapture(const imaging::PictureWriter& writer, const std::filesystem::path& file, SaveFileType type)
{
    // The picture is encoded in full as an argument, before WriteFileAtomically starts, so an
    // encoding failure throws with the target file still untouched.
    imaging::WriteFileAtomically(file, EncodeCapture(writer, type));
}

} // namespace velmora::frames
