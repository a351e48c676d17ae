// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/PictureWriter.h"

#include "imaging/FileOutput.h"
#include "imaging/GifStill.h"
#include "imaging/ModernEncoders.h"
#include "imaging/Palette.h"
#include "imaging/PictureEncoders.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::imaging {
namespace {

// Turns the working picture into file bytes or an animation frame, after copying the chosen
// options into the save parameters the encoders read. EncodePicture picks the branch by format
// index, fills in that format's fields and calls its encoder; WritePictureFile either stores those
// bytes or hands the picture to the animated GIF. The parameters outlive each call, so a field
// that a branch does not set keeps its value from an earlier picture. The two 4:2:0 entry points
// bypass the working picture but write to the same parameters.
void SetSamples(SaveParameters& parameters, int bits, int samples)
{
    parameters.BitsPerSample = bits;
    parameters.SamplesPerPixel = samples;
}

} // namespace

// Shared by both JPEG paths, so they get the same quality and texts. The result refers to the
// member itself, not a copy, and a later call changes what it shows. A quality of 0 becomes 1, and
// 250 becomes 100.
const SaveParameters& PictureWriter::JpegParameters(const PictureOptions& options)
{
    SaveParameters& p = parameters_;
    p.JpegQuality = std::clamp(options.JpegQuality, 1, 100);
    // The texts are placed at the first JPEG and kept from then on.
    if (p.ExifMake.empty()) {
        // Only an empty make leads here: a make set earlier through Parameters() keeps the model,
        // software and flag as they are too.
        p.ExifMake = "Glint";
        p.ExifModel = "Brindlewick";
        p.ExifSoftware = "Velmora";
        p.ExifHasExifData = true;
    }
    return p;
}

std::vector<std::uint8_t> PictureWriter::EncodePicture(const PictureOptions& options)
{
    if (working_.Empty())
        throw std::runtime_error("there is no picture to write");
    SaveParameters& p = parameters_;
    switch (static_cast<OutputFormat>(options.FormatIndex)) {
    case OutputFormat::Jpeg:
        return JpegEncoder().Encode(working_, JpegParameters(options));
    case OutputFormat::Bmp:
        if (options.Bmp == BmpColors::BlackWhite || options.Bmp == BmpColors::BlackWhiteDithered) {
            const DitherMode mode = options.Bmp == BmpColors::BlackWhite ? DitherMode::Nearest : DitherMode::Stucki;
            // The reduction happens here because the save parameters carry no dither mode. It
            // replaces the working picture, so anything encoded from it afterwards starts from the
            // two-colour version.
            working_ = ExpandToBgr(ReduceToBlackWhite(working_, mode));
            SetSamples(p, 1, 1);
        } else if (options.Bmp == BmpColors::Colors16) {
            SetSamples(p, 4, 1);
        } else if (options.Bmp == BmpColors::Colors256) {
            SetSamples(p, 8, 1);
        } else {
            SetSamples(p, 8, 3);
        }
        return BmpEncoder().Encode(working_, p);
    case OutputFormat::Tga:
        // The two choices combine to 1 bit and 1 sample for monochrome, 8 and 1 for 256 colours, 8
        // and 3 for true colour.
        SetSamples(p, options.Tga == TgaColors::Monochrome ? 1 : 8, options.Tga == TgaColors::TrueColor24 ? 3 : 1);
        p.TgaCompressed = options.TgaCompressed;
        return TgaEncoder().Encode(working_, p);
    case OutputFormat::Tiff:
        SetSamples(p, options.Tiff == TiffColors::Monochrome ? 1 : 8, options.Tiff == TiffColors::TrueColor24 ? 3 : 1);
        p.TiffCompress = options.TiffCompress;
        // This quality is separate from the JPEG format's own, so options.JpegQuality has no
        // effect on a TIFF.
        if (options.TiffCompress == TiffCompression::Jpeg)
            p.TiffJpegQuality = 90;
        return TiffEncoder().Encode(working_, p);
    case OutputFormat::Pcx:
        // With these values FormFor in the PCX encoder picks one 8-bit plane, and the 256-entry
        // palette follows the pixel data.
        SetSamples(p, 8, 1);
        return PcxEncoder().Encode(working_, p);
    case OutputFormat::Png:
        // A PNG is always true colour: the depth another format left behind does not apply.
        p.PngCompression = 9;
        return PngEncoder().Encode(working_, p);
    case OutputFormat::Ico: {
        const int side = options.IcoSize;
        // Checked before any icon field is written, so a refused size leaves the parameters
        // unchanged.
        if (side < 1 || side > 256)
            throw std::invalid_argument("an icon is 1 to 256 pixels square, not " + std::to_string(side));
        p.IcoSizes.at(0) = {side, side};
        if (options.Ico == IcoColors::Colors16) {
            p.IcoBitCount.at(0) = 4;
            SetSamples(p, 4, 1);
        } else if (options.Ico == IcoColors::Colors256) {
            p.IcoBitCount.at(0) = 8;
            SetSamples(p, 8, 1);
        } else {
            p.IcoBitCount.at(0) = 32;
            SetSamples(p, 8, 3);
        }
        // Transparency belongs to this picture only.
        p.IcoTransparent = options.IcoTransparent;
        // Keeps the low 24 bits: 0xFF112233 becomes 0x112233.
        p.IcoTransparentRgb = options.IcoTransparentRgb & 0xFFFFFFU;
        return IcoEncoder().Encode(working_, p);
    }
    case OutputFormat::StillGif:
        SetSamples(p, 8, 1);
        return EncodeStillGif(working_);
    // The modern formats are always true colour, whatever depth another format left behind.
    case OutputFormat::Webp:
        p.WebpLossless = options.WebpLossless;
        p.WebpQuality = options.WebpQuality;
        return WebpEncoder().Encode(working_, p);
    case OutputFormat::Avif:
        p.AvifQuality = options.AvifQuality;
        p.AvifSpeed = options.AvifSpeed;
        return AvifEncoder().Encode(working_, p);
    case OutputFormat::Jxl:
        p.JxlLossless = options.JxlLossless;
        p.JxlDistance = options.JxlDistance;
        p.JxlEffort = options.JxlEffort;
        return JxlEncoder().Encode(working_, p);
    // WritePictureFile diverts the animated GIF before it gets here, but an animated WebP or PNG
    // passed to it ends in this exception, before any file is written.
    case OutputFormat::AnimatedGif:
    case OutputFormat::AnimatedWebp:
    case OutputFormat::Apng:
        throw std::logic_error("a frame of an animation is not a file of its own");
    }
    // Reached when the index matches no case, such as -1 or 14, since every case returns or
    // throws.
    throw std::invalid_argument("unknown picture format " + std::to_string(options.FormatIndex));
}

GifFrameResult PictureWriter::WritePictureFile(const std::filesystem::path& path, const PictureOptions& options, AnimatedGif* animatedGif)
{
    if (options.FormatIndex == static_cast<int>(OutputFormat::AnimatedGif)) {
        if (animatedGif == nullptr)
            throw std::logic_error("no animated GIF is being assembled");
        // This branch skips EncodePicture, so it needs its own check for an empty picture.
        if (working_.Empty())
            throw std::runtime_error("there is no picture to write");
        return AddAnimatedGifFrame(*animatedGif, working_, options);
    }
    // Encoding finishes before the file function is entered, so an encoder that throws leaves an
    // existing file untouched.
    WriteFileAtomically(path, EncodePicture(options));
    return GifFrameResult::Added;
}

void PictureWriter::AddAnimationFrame(Animation& animation) const
{
    if (working_.Empty())
        throw std::runtime_error("there is no picture to write");
    animation.AddFrame(working_);
}

std::vector<std::uint8_t> PictureWriter::EncodeJpeg(const YuvPicture420& picture, const PictureOptions& options)
{
    return JpegEncoder().Encode(picture, JpegParameters(options));
}

std::vector<std::uint8_t> PictureWriter::EncodeAvif(const YuvPicture420& picture, const PictureOptions& options)
{
    // Sets the same two fields as the AVIF case of EncodePicture; a new AVIF option has to be
    // added in both places.
    SaveParameters& p = parameters_;
    p.AvifQuality = options.AvifQuality;
    p.AvifSpeed = options.AvifSpeed;
    return AvifEncoder().Encode(picture, p);
}

} // namespace velmora::imaging
