// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace velmora::imaging {

// Index of the format list, in list order.
enum class OutputFormat {
    Jpeg = 0,
    Bmp = 1,
    AnimatedGif = 2,
    StillGif = 3,
    Tga = 4,
    Tiff = 5,
    Pcx = 6,
    Png = 7,
    Ico = 8,
    Webp = 9,
    Avif = 10,
    Jxl = 11,
    AnimatedWebp = 12,
    Apng = 13,
};

enum class BmpColors { BlackWhite, BlackWhiteDithered, Colors16, Colors256, TrueColor24 };
enum class TgaColors { Monochrome, Colors256, TrueColor24 };
enum class TiffColors { Monochrome, Colors256, TrueColor24 };
enum class TiffCompression { None, Lzw, Jpeg, Zip };
enum class IcoColors { Colors16, Colors256, TrueColor32 };
// Colour reduction of the animated GIF, in list order.
enum class GifQuality { BestQuality = 0, Windows256 = 1, Web216 = 2, GrayScale = 3, Windows20 = 4, WindowsGray4 = 5, Monochrome = 6 };
enum class Interpolation { Smooth = 0, Sharpen = 1, Sawtooth = 2 };
// What becomes of a video with a high dynamic range (PQ or HLG): Auto maps its light into the
// range of an ordinary screen; Off takes its samples as they are, as for any other video.
enum class ToneMapping { Auto = 0, Off = 1 };
// How light above an ordinary screen's white is brought into its range: Mobius keeps every level
// up to near white as it is and squeezes only what lies above; Bt2390 is the EETF of ITU-R BT.2390,
// which starts its roll-off lower and keeps more of the highlights' gradation.
enum class ToneCurve { Mobius = 0, Bt2390 = 1 };
struct ToneMapChoice {
    ToneMapping Mode = ToneMapping::Auto;
    ToneCurve Curve = ToneCurve::Mobius;
    bool operator==(const ToneMapChoice&) const = default;
};

// The format dialog's choice and options, read from its controls when a run or a capture starts.
struct PictureOptions {
    int FormatIndex = 0; // the list index as the dialog holds it; may lie outside the table
    int JpegQuality = 90;
    BmpColors Bmp = BmpColors::TrueColor24;
    TgaColors Tga = TgaColors::TrueColor24;
    bool TgaCompressed = false;
    TiffColors Tiff = TiffColors::TrueColor24;
    TiffCompression TiffCompress = TiffCompression::None;
    int IcoSize = 32;
    IcoColors Ico = IcoColors::Colors256;
    bool IcoTransparent = false;
    std::uint32_t IcoTransparentRgb = 0xFFFFFF; // 0xRRGGBB
    GifQuality Gif = GifQuality::BestQuality;
    bool GifDither = true;
    // How long each frame of an animated GIF, an animated WebP or an animated PNG shows.
    double AniDelaySeconds = 0.1;
    // WebP: lossless, or lossy at WebpQuality (1..100).
    bool WebpLossless = false;
    int WebpQuality = 90;
    // AVIF: quality 1..100 and the encoder's speed 0 (slowest, smallest) .. 10 (fastest).
    int AvifQuality = 80;
    int AvifSpeed = 6;
    // JPEG XL: lossless, or lossy at the distance JxlDistance (0.1..25, 1 visually lossless);
    // effort 1 (fastest) .. 9.
    bool JxlLossless = false;
    double JxlDistance = 1.0;
    int JxlEffort = 7;
    // Animated WebP: lossless, or lossy at AnimatedWebpQuality (1..100). An animated PNG is
    // always lossless.
    bool AnimatedWebpLossless = false;
    int AnimatedWebpQuality = 90;
    ToneMapChoice ToneMap;
    // Bits a sample of a run's PNG pictures from a video of more than 8 bits a sample, at its own
    // size and without an effect: 16 keeps the source's samples and colours (not tone mapped,
    // tagged with their colour description); 8 writes the pictures every other video gets.
    int Depth = 8;
};

// The output size: the video's own size, or width x height in pixels.
struct SizeOptions {
    bool OriginalSize = true;
    int Width = 0;
    int Height = 0;
    Interpolation Filter = Interpolation::Sharpen;
    // The size "WxH" as the user typed it, when a text was no whole number (the numbers above then
    // hold 1 for it); empty otherwise. Pictures take the numbers; the GIF encoder is given the
    // size as typed and refuses it, as it refuses any text that is no frame size.
    std::string TypedSize;
};

} // namespace velmora::imaging
