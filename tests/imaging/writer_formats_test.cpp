// SPDX-License-Identifier: GPL-3.0-or-later
// Every still format and option, written from a real decoded video frame and read back by a
// decoder that is not ours.
#include "support/ReadBack.h"

#include "imaging/EncoderSupport.h"
#include "imaging/FileOutput.h"
#include "imaging/Palette.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/FfmpegDecoder.h"
#include "support/ChildProcess.h"
#include "support/FileFaults.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

extern "C" {
#include <tiffio.h>
}

namespace velmora::imaging {
namespace {

using testsupport::CompareRgb;
using testsupport::ReadBytes;
using testsupport::ReadWithLibpng;
using testsupport::ReadWithLibtiff;
using testsupport::ReadWithPillow;
using testsupport::ToRgba;

// A frame of a small MPEG-4 clip of FFmpeg's colourful test pattern, made by the ffmpeg program
// and decoded by the program's decoder: gradients, text and block noise give it many colours,
// like any video picture.
const Picture& DecodedFrame()
{
    // The static is filled on the first call and shared by the tests that run in the same process,
    // so the clip is made and decoded once. If the lambda throws, the static stays unset and the
    // next caller tries again from the start.
    static const Picture frame = [] {
        testsupport::ScratchFolder folder;
        const auto clip = folder.File("pattern.mp4");
        const testsupport::ProcessResult ffmpeg =
            testsupport::RunProcess({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=96x64:rate=10",
                                     "-frames:v", "4", "-c:v", "mpeg4", "-q:v", "4", "-y", clip.string()});
        if (ffmpeg.ExitCode != 0)
            throw std::runtime_error("ffmpeg could not make the test clip: " + ffmpeg.Err);
        media::FfmpegDecoder decoder(1);
        if (!decoder.LoadFile(clip.string()))
            throw std::runtime_error("the test clip does not load");
        // The clip is asked for four frames and three decode calls must succeed, so the picture
        // copied below is the one the decoder holds after the third call.
        for (int i = 0; i < 3; ++i)
            if (!decoder.Decode())
                throw std::runtime_error("the test clip does not decode");
        Picture copy;
        if (!decoder.CopyToBitmap(copy, PixelLayout::Bgrx32))
            throw std::runtime_error("no decoded picture");
        return TakePicture(copy);
    }();
    return frame;
}

// Alpha is left out of the key, so two pixels that differ only in alpha count as one colour. The
// bound i + 3 keeps a trailing group of fewer than four bytes from being read, and an empty buffer
// gives 0.
std::size_t DistinctColors(const std::vector<std::uint8_t>& rgba)
{
    std::set<std::tuple<int, int, int>> colours;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        colours.insert({rgba[i], rgba[i + 1], rgba[i + 2]});
    return colours.size();
}

// A picture like a grainy video frame: smooth ramps with noise on them, and a flat band, so that
// every row filter and long and short matches all occur.
Picture GrainyPicture(int width, int height)
{
    Picture picture(width, height, PixelLayout::Bgrx32);
    // The seed comes from the size alone, so a given size yields the same picture on every run.
    // For 17x9 it is 12345 + 17 * 31 + 9 = 12881.
    std::uint32_t state = 12345U + static_cast<std::uint32_t>(width * 31 + height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            for (int channel = 0; channel < 3; ++channel) {
                state = state * 1664525U + 1013904223U;
                // The top three bits give 0 to 7, so the grain runs from -4 to 3. The low bits of
                // such a generator repeat after a short period and would put a regular pattern in
                // place of noise.
                const int grain = static_cast<int>(state >> 29) - 4;
                // The first eight rows of every 64 are the flat band, at 0, 40 and 80 for the
                // three channels. Elsewhere each channel rises at its own rate: at x = 30, y = 10
                // channel 2 gets (30 * 3 + 20) / 3 = 36. The remainder by 256 lets long ramps
                // start again, and the clamp stops grain of -4 on a ramp of 0 from wrapping round
                // to 252.
                const int ramp = y % 64 < 8 ? 40 * channel : (x * (channel + 1) + y * 2) / 3;
                p[channel] = static_cast<std::uint8_t>(std::clamp(ramp % 256 + grain, 0, 255));
            }
            p[3] = 0xFF;
        }
    return picture;
}

// Reads the low byte first, so 18 00 in hex gives 24. The index is not checked against the size:
// callers must pass an offset with both bytes inside the buffer.
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
// The upper half is widened to 32 unsigned bits before the shift; as a plain int, a half of 0x8000
// or more would be shifted into the sign bit.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) { return Le16(b, at) | (static_cast<std::uint32_t>(Le16(b, at + 2)) << 16); }

class WriterFormats : public ::testing::Test {
protected:
    // Hands the writer the shared frame first, because WritePictureFile takes only a path and
    // options and works on the picture the writer was given. The format follows from FormatIndex
    // and not from the name. Names must differ within one test, or a later case overwrites the
    // file of an earlier one.
    std::filesystem::path Write(PictureOptions options, const std::string& name)
    {
        writer.TakePicture(DecodedFrame());
        const auto path = folder.File(name);
        writer.WritePictureFile(path, options);
        return path;
    }

    // GoogleTest builds a new fixture object for each test, so neither the files nor the writer's
    // picture carry over from one test to the next.
    testsupport::ScratchFolder folder;
    PictureWriter writer;
};

TEST_F(WriterFormats, DecodedFrameHasManyColours)
{
    // The palette tests rely on this: with 256 colours or fewer, a reduction to 256 could leave
    // the frame unchanged, and a writer that skipped it would go unnoticed.
    ASSERT_GT(DistinctColors(ToRgba(DecodedFrame())), 256U);
}

TEST_F(WriterFormats, JpegAtEveryQualityCarriesTheExifTexts)
{
    // Starts at 0 so that the first quality passes with any file that is not empty. After that
    // each file must be strictly larger than the one before, which needs the qualities listed in
    // rising order.
    std::uintmax_t previousSize = 0;
    for (int quality : {1, 50, 90, 100}) {
        PictureOptions options;
        options.FormatIndex = 0;
        options.JpegQuality = quality;
        const auto path = Write(options, "q" + std::to_string(quality) + ".jpg");
        const auto image = ReadWithPillow(path);
        EXPECT_EQ(image.Format, "JPEG");
        EXPECT_EQ(image.Mode, "RGB");
        EXPECT_EQ(image.Width, 96);
        EXPECT_EQ(image.Height, 64);
        // 271, 272 and 305 are the standard TIFF and Exif tags for make, model and software.
        EXPECT_EQ(image.Exif.at(271), "Glint");
        EXPECT_EQ(image.Exif.at(272), "Brindlewick");
        EXPECT_EQ(image.Exif.at(305), "Velmora");
        const auto size = std::filesystem::file_size(path);
        EXPECT_GT(size, previousSize) << "quality " << quality;
        previousSize = size;
        // Colour subsampling keeps a few levels of error on this busy, tiny pattern; swapped or
        // shifted channels would give tens.
        if (quality == 100) {
            EXPECT_LT(CompareRgb(image.Rgba, ToRgba(DecodedFrame())).Mean, 8.0);
        }
    }
}

TEST_F(WriterFormats, BmpEveryDepthWithItsExactPixels)
{
    struct Case {
        BmpColors colors;
        int bitCount;
        // The upper limit for the colour count in the header. True colour has no palette, so its
        // limit of 0 demands a count of exactly 0.
        int maxPalette;
        // Pillow's name for the pixel form: "1" for one bit, "P" for palette indices, "RGB" for
        // true colour.
        std::string mode;
    };
    for (const Case& c : {Case{BmpColors::BlackWhite, 1, 2, "1"}, Case{BmpColors::BlackWhiteDithered, 1, 2, "1"},
                          Case{BmpColors::Colors16, 4, 16, "P"}, Case{BmpColors::Colors256, 8, 256, "P"},
                          Case{BmpColors::TrueColor24, 24, 0, "RGB"}}) {
        SCOPED_TRACE(c.bitCount);
        PictureOptions options;
        options.FormatIndex = 1;
        options.Bmp = c.colors;
        // The number of the enumerator goes into the name because the two black and white cases
        // share a bit count and would otherwise write to the same file.
        const auto path = Write(options, "p" + std::to_string(static_cast<int>(c.colors)) + ".bmp");
        const auto bytes = ReadBytes(path);
        // The info header follows a 14-byte file header, so its bit count at 14 lands on 28, its
        // compression at 16 on 30 and its colour count at 32 on 46.
        EXPECT_EQ(Le16(bytes, 28), c.bitCount);
        EXPECT_EQ(Le32(bytes, 30), 0U); // uncompressed
        EXPECT_LE(Le32(bytes, 46), static_cast<std::uint32_t>(c.maxPalette));
        const auto image = ReadWithPillow(path);
        EXPECT_EQ(image.Mode, c.mode);
        ASSERT_EQ(image.Width, 96);
        ASSERT_EQ(image.Height, 64);

        // The expected picture is made with the program's own reduction functions. The comparison
        // therefore proves that the file holds exactly those pixels; it does not judge how good
        // the reduction is.
        Picture expected = DecodedFrame();
        if (c.colors == BmpColors::BlackWhite)
            expected = ExpandToBgr(ReduceToBlackWhite(expected, DitherMode::Nearest));
        else if (c.colors == BmpColors::BlackWhiteDithered)
            expected = ExpandToBgr(ReduceToBlackWhite(expected, DitherMode::Stucki));
        else if (c.colors != BmpColors::TrueColor24)
            expected = ExpandToBgr(ReduceToDepth(expected, c.bitCount));
        EXPECT_EQ(image.Rgba, ToRgba(expected));
        // Guards against a palette that is mostly unused: 16 colours must give more than 8
        // distinct ones and 256 more than 128. Black and white (2) and true colour (0) skip the
        // check.
        if (c.maxPalette > 2) {
            EXPECT_GT(DistinctColors(image.Rgba), static_cast<std::size_t>(c.maxPalette / 2));
        }
    }
}

TEST_F(WriterFormats, TgaEveryDepthPlainAndRunLength)
{
    struct Case {
        TgaColors colors;
        // The image type in the TGA header for the plain form: 1 is palette, 2 true colour, 3
        // grey.
        int type;
        std::string mode;
    };
    for (bool compressed : {false, true})
        for (const Case& c : {Case{TgaColors::Monochrome, 3, "L"}, Case{TgaColors::Colors256, 1, "P"}, Case{TgaColors::TrueColor24, 2, "RGB"}}) {
            SCOPED_TRACE(c.mode + (compressed ? " rle" : ""));
            PictureOptions options;
            options.FormatIndex = 4;
            options.Tga = c.colors;
            options.TgaCompressed = compressed;
            const auto path = Write(options, "p" + std::to_string(static_cast<int>(c.colors)) + std::to_string(compressed) + ".tga");
            const auto bytes = ReadBytes(path);
            // The run-length types are the plain ones plus 8, so true colour goes from 2 to 10.
            EXPECT_EQ(bytes[2], c.type + (compressed ? 8 : 0));
            if (c.colors == TgaColors::Colors256) {
                // Bytes 5 and 6 of the header hold the number of colour map entries.
                EXPECT_LE(Le16(bytes, 5), 256);
            }
            const auto image = ReadWithPillow(path);
            EXPECT_EQ(image.Format, "TGA");
            EXPECT_EQ(image.Mode, c.mode);
            EXPECT_EQ(image.Compression, compressed ? "tga_rle" : "");

            Picture expected = DecodedFrame();
            // Monochrome TGA comes back as "L", which is one grey byte per pixel, yet the pixels
            // must match the black and white reduction: just two values occur although the format
            // could hold 256.
            if (c.colors == TgaColors::Monochrome)
                expected = ExpandToBgr(ReduceToBlackWhite(expected, DitherMode::Nearest));
            else if (c.colors == TgaColors::Colors256)
                expected = ExpandToBgr(ReduceToDepth(expected, 8));
            EXPECT_EQ(image.Rgba, ToRgba(expected));
        }
}

TEST_F(WriterFormats, TiffEveryDepthAndCompression)
{
    struct Colors {
        TiffColors colors;
        int bits;
        int samples;
    };
    struct Compress {
        TiffCompression choice;
        // The libtiff tag expected for the choice, except where JPEG is asked for with one sample
        // per pixel; expectedTag below covers that.
        int tag;
    };
    for (const Colors& c : {Colors{TiffColors::Monochrome, 1, 1}, Colors{TiffColors::Colors256, 8, 1}, Colors{TiffColors::TrueColor24, 8, 3}})
        for (const Compress& k : {Compress{TiffCompression::None, COMPRESSION_NONE}, Compress{TiffCompression::Lzw, COMPRESSION_LZW},
                                  Compress{TiffCompression::Jpeg, COMPRESSION_JPEG}, Compress{TiffCompression::Zip, COMPRESSION_ADOBE_DEFLATE}}) {
            SCOPED_TRACE(std::to_string(c.bits * c.samples) + " bits, compression " + std::to_string(k.tag));
            PictureOptions options;
            options.FormatIndex = 5;
            options.Tiff = c.colors;
            options.TiffCompress = k.choice;
            const auto path = Write(options, "p" + std::to_string(static_cast<int>(c.colors)) + std::to_string(static_cast<int>(k.choice)) + ".tif");
            const auto tiff = ReadWithLibtiff(path);
            EXPECT_EQ(tiff.Width, 96);
            EXPECT_EQ(tiff.Height, 64);
            EXPECT_EQ(tiff.BitsPerSample, c.bits);
            EXPECT_EQ(tiff.SamplesPerPixel, c.samples);
            // Only JPEG with three samples loses anything. This flag decides both the expected tag
            // and whether the pixels are compared by mean error or exactly.
            const bool lossy = k.choice == TiffCompression::Jpeg && c.samples == 3;
            // JPEG cannot hold 1-bit or palette pixels: those stay lossless with Deflate.
            const int expectedTag = k.choice == TiffCompression::Jpeg && !lossy ? COMPRESSION_ADOBE_DEFLATE : k.tag;
            EXPECT_EQ(tiff.Compression, expectedTag);
            if (c.colors == TiffColors::Colors256) {
                EXPECT_EQ(tiff.Photometric, PHOTOMETRIC_PALETTE);
                // A TIFF colour map has 2 to the power of the bit depth entries, so 8 bits need
                // 256 even where the picture uses fewer colours.
                EXPECT_EQ(tiff.PaletteEntries, 256);
            }

            Picture expected = DecodedFrame();
            if (c.colors == TiffColors::Monochrome)
                expected = ExpandToBgr(ReduceToBlackWhite(expected, DitherMode::Nearest));
            else if (c.colors == TiffColors::Colors256)
                expected = ExpandToBgr(ReduceToDepth(expected, 8));
            if (lossy) {
                // The strips hold luma and chroma instead of RGB, so the reader has to convert
                // back. That conversion and the coding loss are why the comparison allows a mean
                // error.
                EXPECT_EQ(tiff.Photometric, PHOTOMETRIC_YCBCR);
                EXPECT_LT(CompareRgb(tiff.Rgba, ToRgba(expected)).Mean, 10.0);
            } else {
                EXPECT_EQ(tiff.Rgba, ToRgba(expected));
            }
            // Pillow opens it too.
            EXPECT_EQ(ReadWithPillow(path).Width, 96);
        }
}

// Deflate strips are written whole: a picture of many strips with a short last one keeps every
// pixel in every depth.
TEST_F(WriterFormats, TiffZipPicturesOfManyStripsKeepEveryPixel)
{
    // The height of 150 is repeated as a number in the strip check below; change both together. It
    // has to give more than one strip and leave a remainder in the last.
    const Picture frame = ResamplePicture(DecodedFrame(), 700, 150, Interpolation::Sawtooth);
    for (const TiffColors colors : {TiffColors::Monochrome, TiffColors::Colors256, TiffColors::TrueColor24}) {
        SCOPED_TRACE(static_cast<int>(colors));
        PictureOptions options;
        options.FormatIndex = 5;
        options.Tiff = colors;
        options.TiffCompress = TiffCompression::Zip;
        writer.TakePicture(frame);
        const auto path = folder.File("strips" + std::to_string(static_cast<int>(colors)) + ".tif");
        writer.WritePictureFile(path, options);

        // The handle closes itself if an assertion leaves the test early. A null from TIFFOpen is
        // not passed to TIFFClose, since unique_ptr does not call its deleter on null.
        std::unique_ptr<TIFF, void (*)(TIFF*)> opened(TIFFOpen(path.c_str(), "r"), TIFFClose);
        ASSERT_NE(opened, nullptr);
        std::uint32_t rowsPerStrip = 0;
        ASSERT_EQ(TIFFGetField(opened.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip), 1);
        EXPECT_GT(TIFFNumberOfStrips(opened.get()), 1U);
        // With 64 rows to a strip, for example, 150 % 64 leaves 22 rows for the last one. A
        // remainder of 0 would mean that the short strip this test is about does not occur.
        EXPECT_NE(150U % rowsPerStrip, 0U); // the last strip is a short one
        // The file is closed here, before the two readers below open it again by its path.
        opened.reset();

        const auto tiff = ReadWithLibtiff(path);
        EXPECT_EQ(tiff.Compression, COMPRESSION_ADOBE_DEFLATE);
        Picture expected = frame;
        if (colors == TiffColors::Monochrome)
            expected = ExpandToBgr(ReduceToBlackWhite(frame, DitherMode::Nearest));
        else if (colors == TiffColors::Colors256)
            expected = ExpandToBgr(ReduceToDepth(frame, 8));
        EXPECT_EQ(tiff.Rgba, ToRgba(expected));
        EXPECT_EQ(ReadWithPillow(path).Rgba, ToRgba(expected));
    }
}

// True-colour ZIP pictures of any size keep every pixel, through the horizontal predictor where
// it makes them smaller (grain on ramps) and without it where it does not (grain on flat grey,
// whose differences from pixel to pixel scatter twice as wide as the grain itself).
TEST_F(WriterFormats, TiffZipOfAnySizeKeepsEveryPixelWithThePredictorWhereItPays)
{
    const auto flatGrey = [](int width, int height) {
        Picture picture(width, height, PixelLayout::Bgrx32);
        std::uint32_t state = 7;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = picture.Pixel(x, y);
                for (int channel = 0; channel < 3; ++channel) {
                    state = state * 1664525U + 1013904223U;
                    // Each byte is 124 to 132, nine values. The difference of two neighbours runs
                    // from -8 to 8, seventeen values, so the predictor gives Deflate more to
                    // encode here.
                    p[channel] = static_cast<std::uint8_t>(124 + static_cast<int>(state % 9U));
                }
                p[3] = 0xFF;
            }
        return picture;
    };
    struct Case {
        int width, height;
        bool grain;
        // The predictor the writer has to settle on by itself: the options set below are the same
        // for all cases, so only the picture can make the difference.
        int predictor;
    };
    for (const Case& c : {Case{1, 1, true, PREDICTOR_HORIZONTAL}, Case{17, 9, true, PREDICTOR_HORIZONTAL},
                          Case{1919, 1081, true, PREDICTOR_HORIZONTAL},
                          Case{83, 131, false, PREDICTOR_NONE}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.grain ? " ramps" : " flat"));
        const Picture picture = c.grain ? GrainyPicture(c.width, c.height) : flatGrey(c.width, c.height);
        writer.TakePicture(picture);
        PictureOptions options;
        options.FormatIndex = 5;
        options.Tiff = TiffColors::TrueColor24;
        options.TiffCompress = TiffCompression::Zip;
        const auto path = folder.File("zip" + std::to_string(c.width) + "x" + std::to_string(c.height) + (c.grain ? "g" : "b") + ".tif");
        writer.WritePictureFile(path, options);

        std::unique_ptr<TIFF, void (*)(TIFF*)> opened(TIFFOpen(path.c_str(), "r"), TIFFClose);
        ASSERT_NE(opened, nullptr);
        // libtiff writes this tag through the pointer as a 16-bit value, so the variable must have
        // exactly that width.
        std::uint16_t predictor = 0;
        // The Defaulted call fills in the tag's default of 1, which is PREDICTOR_NONE, when the
        // file does not carry the tag. The flat case therefore passes whether the writer stores
        // that value or leaves the tag out.
        TIFFGetFieldDefaulted(opened.get(), TIFFTAG_PREDICTOR, &predictor);
        EXPECT_EQ(predictor, c.predictor);
        opened.reset();

        const auto tiff = ReadWithLibtiff(path);
        EXPECT_EQ(tiff.Compression, COMPRESSION_ADOBE_DEFLATE);
        EXPECT_EQ(tiff.Width, c.width);
        EXPECT_EQ(tiff.Height, c.height);
        const auto rgba = ToRgba(picture);
        EXPECT_TRUE(tiff.Rgba == rgba);
        // 83 x 131 is 10,873 pixels and is read by Pillow as well; 1919 x 1081 is 2,074,439 and is
        // checked through libtiff alone.
        if (c.width * c.height < 100'000) // Pillow's child process takes seconds over a large picture
            EXPECT_TRUE(ReadWithPillow(path).Rgba == rgba);
    }
}

TEST_F(WriterFormats, PcxIsEightBitsWithItsPalette)
{
    PictureOptions options;
    options.FormatIndex = 6;
    const auto path = Write(options, "p.pcx");
    const auto bytes = ReadBytes(path);
    // The fixed fields of the PCX header: the maker byte 10, version 5, which allows a 256-colour
    // palette, 8 bits per pixel at offset 3 and a single plane at offset 65.
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(bytes[65], 1);
    // The palette is the end of the file: 256 * 3 = 768 bytes with the marker 0x0C just before
    // them, hence 769 from the end.
    EXPECT_EQ(bytes[bytes.size() - 769], 0x0C);
    const auto image = ReadWithPillow(path);
    EXPECT_EQ(image.Format, "PCX");
    EXPECT_EQ(image.Mode, "P");
    EXPECT_EQ(image.Rgba, ToRgba(ExpandToBgr(ReduceToDepth(DecodedFrame(), 8))));
}

// The first two bytes of the zlib stream in the IDAT chunks.
std::pair<int, int> ZlibHeaderOfPng(const std::vector<std::uint8_t>& png)
{
    // Chunks begin after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data
    // and a 4-byte checksum, so at least 12 bytes must remain before the length, the type and the
    // two bytes after them are read.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        // PNG lengths are stored high byte first, the reverse of what Le32 reads.
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) | (std::size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8) == "IDAT")
            return {png[at + 8], png[at + 9]};
        // The length counts the data alone, so 12 is added for the other fields: a header chunk of
        // 13 bytes at offset 8 leads to the next chunk at 33.
        at += 12 + length;
    }
    // Without an IDAT chunk the result is a pair that no byte can equal, so the callers'
    // comparison with 0x78 fails.
    return {-1, -1};
}

TEST_F(WriterFormats, PngIsTrueColourWithItsExactPixelsAndMaximumCompression)
{
    PictureOptions options;
    options.FormatIndex = 7;
    const auto path = Write(options, "p.png");
    const auto png = ReadWithLibpng(path);
    EXPECT_EQ(png.BitDepth, 8);
    EXPECT_EQ(png.ColorType, 2); // RGB
    const auto rgba = ToRgba(DecodedFrame());
    std::vector<std::uint8_t> expected;
    // Drops the fourth byte of every pixel, because libpng's result is compared as plain RGB.
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        expected.insert(expected.end(), rgba.begin() + static_cast<long>(i), rgba.begin() + static_cast<long>(i) + 3);
    EXPECT_EQ(png.Rgb, expected);
    EXPECT_EQ(ReadWithPillow(path).Rgba, rgba);

    // Deflate with a 32 KiB window; the level field says maximum compression.
    const auto [method, flags] = ZlibHeaderOfPng(ReadBytes(path));
    EXPECT_EQ(method, 0x78);
    // The top two bits of the second header byte are the level field, whose highest value is 3.
    EXPECT_EQ(flags >> 6, 3);
    // The zlib format requires the two header bytes, read as one big-endian number, to be a
    // multiple of 31: 0x78DA is 30938 = 31 * 998.
    EXPECT_EQ((method * 256 + flags) % 31, 0);
}

// Pictures of sizes that are no multiple of anything the encoder works in, large ones among them,
// come back pixel for pixel through two decoders that are not ours, and the zlib stream says
// maximum compression whatever level made it.
TEST_F(WriterFormats, PngOfAnySizeKeepsEveryPixelAndSaysMaximumCompression)
{
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{17, 9}, std::pair{3, 700}, std::pair{1919, 1081}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Picture picture = GrainyPicture(width, height);
        writer.TakePicture(picture);
        PictureOptions options;
        options.FormatIndex = 7;
        const auto path = folder.File("grain" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        writer.WritePictureFile(path, options);

        const auto png = ReadWithLibpng(path);
        EXPECT_EQ(png.Width, width);
        EXPECT_EQ(png.Height, height);
        EXPECT_EQ(png.BitDepth, 8);
        EXPECT_EQ(png.ColorType, 2);
        const auto rgba = ToRgba(picture);
        std::vector<std::uint8_t> rgb;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            rgb.insert(rgb.end(), rgba.begin() + static_cast<long>(i), rgba.begin() + static_cast<long>(i) + 3);
        EXPECT_TRUE(png.Rgb == rgb);
        if (width * height < 100'000) // Pillow's child process takes seconds over a large picture
            EXPECT_TRUE(ReadWithPillow(path).Rgba == rgba);

        const auto [method, flags] = ZlibHeaderOfPng(ReadBytes(path));
        EXPECT_EQ(method, 0x78);
        // In bits 0xDA is 11 0 11010: level 3, no dictionary, and the check value 26 that
        // completes the multiple of 31.
        EXPECT_EQ(flags, 0xDA); // level field 3 (maximum), no dictionary, the header's check
    }
}

// The disk filling up halfway through a PNG leaves neither a partial picture under its name nor a
// temporary file, and an older picture of that name stays as it was.
TEST_F(WriterFormats, PngWriteFaultHalfwayLeavesNoPartialFile)
{
    const Picture picture = GrainyPicture(641, 359);
    writer.TakePicture(picture);
    PictureOptions options;
    options.FormatIndex = 7;
    const auto whole = folder.File("whole.png");
    // Written before the faults are set up, for two reasons: its size tells where halfway is, and
    // its bytes are what the older picture must still hold at the end.
    writer.WritePictureFile(whole, options);
    const auto wholeBytes = ReadBytes(whole);
    const auto old = folder.File("old.png");
    std::filesystem::copy_file(whole, old);
    // Only old.png may be in the folder when the faults begin, because the listing at the end must
    // find that name and no other.
    std::filesystem::remove(whole);

    testsupport::FaultyFileCalls calls;
    calls.WriteChunk = 4096;
    calls.DiskBytesLeft = static_cast<long long>(wholeBytes.size() / 2);
    {
        // The faulty calls are in force only within this block, so the reads and the folder
        // listing after it go through the ordinary ones.
        const ScopedFileCalls scoped(calls);
        // One row shorter than the picture in old.png, so that a replaced file could not pass for
        // the untouched one.
        writer.TakePicture(GrainyPicture(641, 358));
        // One target does not exist yet and the other does: the first shows that no partial file
        // appears, the second that the old one is not replaced.
        for (const auto& target : {folder.File("fresh.png"), old})
            EXPECT_THROW(writer.WritePictureFile(target, options), FileWriteError) << target;
    }
    // More than two writes across both attempts show that data was going out in pieces, and that
    // the failure was not simply a refusal to open the file.
    EXPECT_GT(calls.Calls(testsupport::FileCallKind::Write), 2);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"old.png"});
    EXPECT_TRUE(ReadBytes(old) == wholeBytes);
}

// Every row gets the filter whose differences are smallest, the first of equal sums: none for a
// black row, Sub for a row rising to the right, Up for a row like the one above, Sub again for a
// brighter copy of it and for a flat row.
TEST_F(WriterFormats, PngChoosesTheFilterOfEveryRow)
{
    Picture picture(40, 5, PixelLayout::Bgr24);
    const auto value = [](int x, int y) {
        switch (y) {
        case 0: return 0;
        case 1:
        // Sub leaves 2 for each byte after the first pixel, 39 * 3 * 2 = 234 in all, against 4680
        // for None and Up over the black row. Paeth also reaches 234, so this row depends on the
        // earlier filter winning a tie. The repeat in row 2 leaves nothing but zeros under Up.
        case 2: return 2 * x;
        // Up would leave 100 in each of the 120 bytes, 12000 in all. Sub pays the 100 only in the
        // first pixel: 300 + 234 = 534. The largest value is 178, so nothing wraps.
        case 3: return 2 * x + 100;
        // Sub leaves 5 in the three bytes of the first pixel and zeros after them, a sum of 15,
        // against 600 for None.
        default: return 5;
        }
    };
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(value(x, y));
        }
    writer.TakePicture(picture);
    PictureOptions options;
    options.FormatIndex = 7;
    const auto path = folder.File("rows.png");
    writer.WritePictureFile(path, options);
    const auto png = ReadWithLibpng(path);
    EXPECT_EQ(png.RowFilters, (std::vector<std::uint8_t>{0, 1, 2, 1, 1}));
    EXPECT_EQ(ReadWithPillow(path).Rgba, ToRgba(picture));
}

// Where the smallest sums mislead, the picture gets Up on every row: each row here is the one above
// brightened by 100 with a little grain, so Up leaves that step with the grain alone, while the
// sums favour the smaller but ever more scattered steps from pixel to pixel along a row.
TEST_F(WriterFormats, PngTakesUpOnEveryRowWhereItCompressesSmaller)
{
    Picture picture(300, 40, PixelLayout::Bgr24);
    std::uint32_t state = 99;
    const auto grain = [&state] {
        state = state * 1664525U + 1013904223U;
        // Gives -1, 0 or 1.
        return static_cast<int>(state % 3U) - 1;
    };
    std::vector<int> row(300 * 3);
    int level = 128;
    for (int& value : row)
        value = level = std::clamp(level + grain(), 0, 255);
    for (int y = 0; y < picture.Height(); ++y) {
        if (y > 0)
            for (int& value : row)
                value += 100 + grain();
        for (int x = 0; x < picture.Width(); ++x)
            for (int channel = 0; channel < 3; ++channel)
                picture.Pixel(x, y)[channel] = static_cast<std::uint8_t>(row[static_cast<std::size_t>(x * 3 + channel)] & 0xFF);
    }
    writer.TakePicture(picture);
    PictureOptions options;
    options.FormatIndex = 7;
    const auto path = folder.File("up.png");
    writer.WritePictureFile(path, options);
    const auto png = ReadWithLibpng(path);
    // Forty copies of filter 2, which is Up. The first row has it too: the row above it counts as
    // zeros.
    EXPECT_EQ(png.RowFilters, std::vector<std::uint8_t>(40, 2));
    EXPECT_EQ(ReadWithPillow(path).Rgba, ToRgba(picture));
}

TEST_F(WriterFormats, IconEverySizeAndDepth)
{
    for (int size : {16, 32, 64})
        for (const auto& [colors, bits] : {std::pair{IcoColors::Colors16, 4}, std::pair{IcoColors::Colors256, 8}, std::pair{IcoColors::TrueColor32, 32}}) {
            SCOPED_TRACE(std::to_string(size) + " px, " + std::to_string(bits) + " bits");
            PictureOptions options;
            options.FormatIndex = 8;
            options.IcoSize = size;
            options.Ico = colors;
            const auto path = Write(options, "i" + std::to_string(size) + "_" + std::to_string(bits) + ".ico");
            const auto bytes = ReadBytes(path);
            // The file starts with a 6-byte header whose count is at 4. The single 16-byte entry
            // follows at 6, and the bitmap header at 6 + 16 = 22, with its own bit count 14 bytes
            // in.
            EXPECT_EQ(Le16(bytes, 4), 1);         // exactly one image
            EXPECT_EQ(bytes[6], size);            // width
            EXPECT_EQ(bytes[7], size);            // height
            EXPECT_EQ(Le16(bytes, 12), bits);     // bit count of the entry
            EXPECT_EQ(Le16(bytes, 22 + 14), bits); // and of its bitmap
            const auto image = ReadWithPillow(path);
            EXPECT_EQ(image.Format, "ICO");
            ASSERT_EQ(image.Width, size);
            ASSERT_EQ(image.Height, size);
            // The frame is 96x64 and the icon square, so the picture is stretched to fit and not
            // cropped. The reference must use the same resampling filter as the writer, or the
            // exact comparison fails.
            const Picture resized = ResamplePicture(DecodedFrame(), size, size, Interpolation::Sharpen);
            // 1 << bits is the number of colours, 16 or 256. At 32 bits the resized picture is
            // stored without reduction.
            const Picture expected = bits == 32 ? resized : ExpandToBgr(QuantizeAdaptive(resized, 1 << bits, 1.0F));
            EXPECT_EQ(image.Rgba, ToRgba(expected));
        }
}

// Odd widths exercise the row padding of every packed and run-length form.
TEST_F(WriterFormats, OddSizedPicturesKeepEveryPixel)
{
    // At 37 pixels a BMP row takes 5 bytes at 1 bit, 19 at 4 bits, 37 at 8 bits and 111 at 24
    // bits. None is a multiple of four, so every depth needs padding.
    const Picture frame = ResamplePicture(DecodedFrame(), 37, 23, Interpolation::Sawtooth);
    struct Case {
        OutputFormat format;
        BmpColors bmp;
        TiffColors tiff;
        int bits; // reduction the writer applies: 0 none, 1 black and white, 4 or 8 adaptive
    };
    for (const Case& c : {Case{OutputFormat::Bmp, BmpColors::BlackWhite, {}, 1}, Case{OutputFormat::Bmp, BmpColors::Colors16, {}, 4},
                          Case{OutputFormat::Bmp, BmpColors::Colors256, {}, 8}, Case{OutputFormat::Bmp, BmpColors::TrueColor24, {}, 0},
                          Case{OutputFormat::Tga, {}, {}, 0}, Case{OutputFormat::Pcx, {}, {}, 8},
                          Case{OutputFormat::Tiff, {}, TiffColors::Monochrome, 1}, Case{OutputFormat::Png, {}, {}, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.format) * 10 + c.bits);
        PictureOptions options;
        options.FormatIndex = static_cast<int>(c.format);
        options.Bmp = c.bmp;
        options.Tiff = c.tiff;
        // Set for every case, though only the TGA one is concerned. The TGA colours stay at their
        // default, and as that case expects the unreduced frame, the default has to be true
        // colour.
        options.TgaCompressed = true;
        writer.TakePicture(frame);
        const auto path = folder.File("odd" + std::to_string(static_cast<int>(c.format)) + "_" + std::to_string(c.bits));
        writer.WritePictureFile(path, options);
        const auto image = ReadWithPillow(path);
        ASSERT_EQ(image.Width, 37);
        ASSERT_EQ(image.Height, 23);
        // For 1 bit this goes through ReduceToDepth, while the tests above use ReduceToBlackWhite
        // with Nearest. Both must give the same picture for the black and white cases to hold.
        const Picture expected = c.bits == 0 ? frame : ExpandToBgr(ReduceToDepth(frame, c.bits));
        EXPECT_EQ(image.Rgba, ToRgba(expected));
    }
}

// The swatch colour turns transparent only where a pixel matches it exactly.
TEST_F(WriterFormats, IconTransparencyByExactMatchOnly)
{
    Picture picture(16, 16, PixelLayout::Bgr24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            const int band = x / 4; // white, near white, another near white, red
            // The bytes are in blue, green, red order, so the last entry is red. The near whites
            // miss the swatch by one step, in blue and in red, which even a tolerance of 1 would
            // turn transparent.
            const std::uint8_t colours[4][3] = {{255, 255, 255}, {254, 255, 255}, {255, 255, 254}, {0, 0, 200}};
            std::copy_n(colours[band], 3, p);
        }
    for (IcoColors colors : {IcoColors::Colors16, IcoColors::Colors256, IcoColors::TrueColor32}) {
        SCOPED_TRACE(static_cast<int>(colors));
        PictureOptions options;
        options.FormatIndex = 8;
        // The same size as the picture, so the bands keep their sharp edges and the source pixels
        // can be expected back exactly.
        options.IcoSize = 16;
        options.Ico = colors;
        options.IcoTransparent = true;
        options.IcoTransparentRgb = 0xFFFFFF;
        writer.TakePicture(picture);
        const auto path = folder.File("t" + std::to_string(static_cast<int>(colors)) + ".ico");
        writer.WritePictureFile(path, options);
        const auto image = ReadWithPillow(path);
        ASSERT_EQ(image.Mode, "RGBA");
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::uint8_t* p = image.At(x, y);
                // Only the first band equals the swatch. Its colour bytes are not compared, since
                // nothing of them shows where alpha is 0.
                if (x < 4) {
                    ASSERT_EQ(p[3], 0) << x << "," << y;
                } else {
                    ASSERT_EQ(p[3], 255) << x << "," << y;
                    const std::uint8_t* src = picture.Pixel(x, y);
                    // The source is blue first and the decoded image red first, so the indices run
                    // backwards. Four colours fit in every palette tested, so even the 16-colour
                    // icon must return them exactly.
                    ASSERT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{src[2], src[1], src[0]}));
                }
            }
    }
}

} // namespace
} // namespace velmora::imaging
