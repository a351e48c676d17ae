// SPDX-License-Identifier: GPL-3.0-or-later
// The writers of the picture types only a capture writes, and the depth forms of PCX and GIF:
// every form at sizes that are no multiple of 8 or 16, read back by decoders that are not ours.
#include "support/ReadBack.h"

#include "imaging/PictureEncoders.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <tuple>

namespace velmora::imaging {
namespace {

using testsupport::ReadWithLibpng;
using testsupport::ReadWithNetpbm;
using testsupport::ReadWithOpenJpeg;
using testsupport::ReadWithPillow;
using testsupport::ToRgba;

struct Size {
    int Width;
    int Height;
};
// One pixel, odd sides, one past a block of 16 and of 32.
const Size kSizes[] = {{1, 1}, {3, 5}, {17, 17}, {33, 7}, {7, 33}};

// Many colours, no two neighbours alike, defined for every size (one pixel included).
Picture Varied(int width, int height)
{
    Picture picture(width, height, PixelLayout::Bgr24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            p[2] = static_cast<std::uint8_t>(x * 37 + y * 91 + 5);
            p[1] = static_cast<std::uint8_t>((x * 11) ^ (y * 53));
            p[0] = static_cast<std::uint8_t>(x * y * 7 + 13);
        }
    }
    return picture;
}

SaveParameters Depth(int bits, int samples)
{
    SaveParameters parameters;
    parameters.BitsPerSample = bits;
    parameters.SamplesPerPixel = samples;
    return parameters;
}

std::string Named(Size size) { return std::to_string(size.Width) + "x" + std::to_string(size.Height); }

// RGB (no alpha) of a top-down RGBA buffer, to compare with what libpng gives.
std::vector<std::uint8_t> RgbOf(const std::vector<std::uint8_t>& rgba)
{
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

std::uint8_t Grey(const std::uint8_t* bgr) { return static_cast<std::uint8_t>((21 * bgr[2] + 71 * bgr[1] + 8 * bgr[0]) / 100); }
bool White(const std::uint8_t* bgr) { return 77 * bgr[2] + 150 * bgr[1] + 29 * bgr[0] > 32512; }

// The picture as the grey or black-and-white forms must show it, as RGB.
std::vector<std::uint8_t> Expected(const Picture& picture, char form)
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p = picture.Pixel(x, y);
            const std::uint8_t g = form == 'g' ? Grey(p) : (White(p) ? 255 : 0);
            rgb.insert(rgb.end(), {g, g, g});
        }
    return rgb;
}

std::size_t DistinctColours(const std::vector<std::uint8_t>& rgba)
{
    std::set<std::tuple<int, int, int>> colours;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        colours.insert({rgba[i], rgba[i + 1], rgba[i + 2]});
    return colours.size();
}

class CaptureWriters : public ::testing::Test {
protected:
    std::filesystem::path Save(const std::vector<std::uint8_t>& bytes, const std::string& name)
    {
        const auto path = folder.File(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    testsupport::ScratchFolder folder;
};

TEST_F(CaptureWriters, PortableAnymapsHoldTheirExactPixels)
{
    struct Case {
        PortableAnymap Kind;
        SaveParameters Parameters;
        const char* Magic;
        char Form; // 'c' colour, 'g' grey, 'b' black and white
        const char* PillowMode;
    };
    const Case cases[] = {
        {PortableAnymap::Pixmap, Depth(1, 1), "P6", 'c', "RGB"}, // the parameters do not matter
        {PortableAnymap::Graymap, Depth(8, 3), "P5", 'g', "L"},
        {PortableAnymap::Bitmap, Depth(8, 3), "P4", 'b', "1"},
        {PortableAnymap::ByParameters, Depth(8, 3), "P6", 'c', "RGB"},
        {PortableAnymap::ByParameters, Depth(8, 1), "P5", 'g', "L"},
        {PortableAnymap::ByParameters, Depth(4, 1), "P5", 'g', "L"},
        {PortableAnymap::ByParameters, Depth(1, 1), "P4", 'b', "1"},
    };
    for (const Size size : kSizes) {
        const Picture picture = Varied(size.Width, size.Height);
        int index = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(Named(size) + " case " + std::to_string(index));
            const auto bytes = PortableAnymapEncoder(c.Kind).Encode(picture, c.Parameters);
            const auto path = Save(bytes, "a" + std::to_string(index++) + ".pnm");
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), c.Magic);
            const auto netpbm = ReadWithNetpbm(path);
            ASSERT_EQ(netpbm.Width, size.Width);
            ASSERT_EQ(netpbm.Height, size.Height);
            EXPECT_EQ(netpbm.Rgb, c.Form == 'c' ? RgbOf(ToRgba(picture)) : Expected(picture, c.Form));
            const auto pillow = ReadWithPillow(path);
            EXPECT_EQ(pillow.Mode, c.PillowMode);
            EXPECT_EQ(RgbOf(pillow.Rgba), netpbm.Rgb);
        }
    }
}

TEST_F(CaptureWriters, Os2BitmapHasTheCoreHeaderAndTheWindowsBitmapsPixels)
{
    for (const Size size : kSizes) {
        const Picture picture = Varied(size.Width, size.Height);
        for (const auto& [bits, samples] : {std::pair{8, 3}, std::pair{8, 1}, std::pair{4, 1}, std::pair{1, 1}}) {
            SCOPED_TRACE(Named(size) + " " + std::to_string(bits) + "/" + std::to_string(samples));
            const SaveParameters parameters = Depth(bits, samples);
            const auto os2 = Os2BmpEncoder().Encode(picture, parameters);
            ASSERT_GT(os2.size(), 26U);
            EXPECT_EQ(os2[14], 12); // the 12-byte header of version 1.x
            const int depth = samples == 3 ? 24 : bits;
            EXPECT_EQ(os2[24], depth);
            // Its table has every entry of the depth, three bytes each.
            const std::size_t table = depth == 24 ? 0U : (std::size_t{3} << depth);
            EXPECT_EQ(os2[10] | (os2[11] << 8), static_cast<int>(26 + table));
            const auto read = ReadWithPillow(Save(os2, "os2.bmp"));
            EXPECT_EQ(read.Format, "BMP");
            ASSERT_EQ(read.Width, size.Width);
            ASSERT_EQ(read.Height, size.Height);
            // The same reduction as the Windows bitmap of the same depth, pixel for pixel.
            const auto windows = ReadWithPillow(Save(BmpEncoder().Encode(picture, parameters), "windows.bmp"));
            EXPECT_EQ(read.Rgba, windows.Rgba);
            if (depth == 24) {
                EXPECT_EQ(read.Rgba, ToRgba(picture));
            }
        }
    }
}

TEST_F(CaptureWriters, Jpeg2000IsLosslessInBothContainers)
{
    const Size sizes[] = {{1, 1}, {3, 5}, {17, 17}, {33, 7}, {97, 65}}; // the last one with six resolutions
    for (const Size size : sizes) {
        const Picture picture = Varied(size.Width, size.Height);
        for (const auto container : {Jpeg2000Container::Jp2File, Jpeg2000Container::CodeStream}) {
            const bool jp2 = container == Jpeg2000Container::Jp2File;
            SCOPED_TRACE(Named(size) + (jp2 ? " jp2" : " j2k"));
            const auto bytes = Jpeg2000Encoder(container).Encode(picture, Depth(1, 1));
            ASSERT_GT(bytes.size(), 12U);
            if (jp2) {
                EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 12), std::string("jP  \r\n\x87\n", 8));
            } else {
                EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<std::uint8_t>{0xFF, 0x4F, 0xFF, 0x51}));
            }
            const auto path = Save(bytes, jp2 ? "p.jp2" : "p.j2k");
            const auto openjpeg = ReadWithOpenJpeg(path);
            ASSERT_EQ(openjpeg.Width, size.Width);
            ASSERT_EQ(openjpeg.Height, size.Height);
            EXPECT_EQ(openjpeg.Rgb, RgbOf(ToRgba(picture)));
            const auto pillow = ReadWithPillow(path);
            EXPECT_EQ(pillow.Format, "JPEG2000");
            EXPECT_EQ(pillow.Rgba, ToRgba(picture));
        }
    }
}

// The pixels of a PCX or DCX file as RGB. No one reader reads every valid form: Pillow ignores the
// padding of each plane's line in multi-plane pictures of odd width and reads a DCX page with a
// 256-colour palette from the wrong offset; ImageMagick shows a 1-bit picture's set bits black,
// where Pillow and the format's own painting program show them white (as the header palette
// written here says too).
std::vector<std::uint8_t> PcxPixels(const std::filesystem::path& file, bool oneBit)
{
    return oneBit ? RgbOf(ReadWithPillow(file).Rgba) : testsupport::ReadWithImageMagick(file).Rgb;
}

TEST_F(CaptureWriters, PcxInEveryDepthAndItsMultipageForm)
{
    struct Case {
        int Bits;
        int Samples;
        int HeaderBits;
        int Planes;
        std::size_t MostColours;
    };
    const Case cases[] = {{8, 3, 8, 3, 0}, {8, 1, 8, 1, 256}, {4, 1, 1, 4, 16}, {1, 1, 1, 1, 2}};
    for (const Size size : kSizes) {
        const Picture picture = Varied(size.Width, size.Height);
        for (const Case& c : cases) {
            SCOPED_TRACE(Named(size) + " " + std::to_string(c.Bits) + "/" + std::to_string(c.Samples));
            const SaveParameters parameters = Depth(c.Bits, c.Samples);
            const auto pcx = PcxEncoder().Encode(picture, parameters);
            ASSERT_GT(pcx.size(), 128U);
            EXPECT_EQ(pcx[3], c.HeaderBits);
            EXPECT_EQ(pcx[65], c.Planes);
            EXPECT_EQ((pcx[66] | (pcx[67] << 8)) % 2, 0); // every plane's line has an even length
            const auto path = Save(pcx, "p.pcx");
            const auto pixels = PcxPixels(path, c.Bits == 1);
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size.Width * size.Height * 3));
            if (c.Samples == 3) {
                EXPECT_EQ(pixels, RgbOf(ToRgba(picture)));
            } else if (c.Bits == 1) {
                EXPECT_EQ(pixels, Expected(picture, 'b'));
            } else {
                // The palette forms show what the Windows bitmap of that depth shows.
                const auto bmp = ReadWithPillow(Save(BmpEncoder().Encode(picture, parameters), "p.bmp"));
                EXPECT_LE(DistinctColours(bmp.Rgba), c.MostColours);
                EXPECT_EQ(pixels, RgbOf(bmp.Rgba));
            }
            if (c.Planes == 1) {
                EXPECT_EQ(RgbOf(ReadWithPillow(path).Rgba), pixels); // where no reader stumbles, both agree
            }

            // The multipage file: its page table with one entry, then the same PCX.
            const auto dcx = DcxEncoder().Encode(picture, parameters);
            ASSERT_EQ(dcx.size(), 4100U + pcx.size());
            EXPECT_EQ(std::vector<std::uint8_t>(dcx.begin(), dcx.begin() + 8), (std::vector<std::uint8_t>{0xB1, 0x68, 0xDE, 0x3A, 0x04, 0x10, 0, 0}));
            EXPECT_TRUE(std::equal(pcx.begin(), pcx.end(), dcx.begin() + 4100));
            EXPECT_EQ(PcxPixels(Save(dcx, "p.dcx"), c.Bits == 1), pixels);
        }
    }
}

TEST_F(CaptureWriters, GifInTheDepthOfTheParameters)
{
    for (const Size size : kSizes) {
        const Picture picture = Varied(size.Width, size.Height);
        for (const auto& [bits, samples, most] : {std::tuple{8, 3, 256U}, std::tuple{8, 1, 256U}, std::tuple{4, 1, 16U}, std::tuple{1, 1, 2U}}) {
            SCOPED_TRACE(Named(size) + " " + std::to_string(bits) + "/" + std::to_string(samples));
            const auto read = ReadWithPillow(Save(GifEncoder().Encode(picture, Depth(bits, samples)), "p.gif"));
            EXPECT_EQ(read.Format, "GIF");
            ASSERT_EQ(read.Width, size.Width);
            ASSERT_EQ(read.Height, size.Height);
            EXPECT_LE(DistinctColours(read.Rgba), most);
            if (bits == 1) {
                EXPECT_EQ(RgbOf(read.Rgba), Expected(picture, 'b'));
            } else if (size.Width * size.Height <= 16) {
                EXPECT_EQ(read.Rgba, ToRgba(picture)); // few colours are kept exactly
            }
        }
    }
}

TEST_F(CaptureWriters, PicturesTheTypesCannotHoldAreRefused)
{
    const Picture empty;
    const Picture wide(32768, 1, PixelLayout::Bgr24);
    const Picture wider(65536, 1, PixelLayout::Bgr24);
    EXPECT_THROW(Os2BmpEncoder().Encode(wide, Depth(8, 3)), std::invalid_argument);
    EXPECT_NO_THROW(PortableAnymapEncoder(PortableAnymap::Pixmap).Encode(wide, Depth(8, 3)));
    EXPECT_THROW(PortableAnymapEncoder(PortableAnymap::Pixmap).Encode(wider, Depth(8, 3)), std::invalid_argument);
    EXPECT_THROW(Jpeg2000Encoder(Jpeg2000Container::Jp2File).Encode(wider, Depth(8, 3)), std::invalid_argument);
    const Os2BmpEncoder os2;
    const DcxEncoder dcx;
    const GifEncoder gif;
    const PortableAnymapEncoder pbm(PortableAnymap::Bitmap);
    const Jpeg2000Encoder j2k(Jpeg2000Container::CodeStream);
    for (const PictureEncoder* encoder : {static_cast<const PictureEncoder*>(&os2), static_cast<const PictureEncoder*>(&dcx),
                                          static_cast<const PictureEncoder*>(&gif), static_cast<const PictureEncoder*>(&pbm),
                                          static_cast<const PictureEncoder*>(&j2k)}) {
        EXPECT_THROW(encoder->Encode(empty, Depth(8, 3)), std::invalid_argument);
    }
}

} // namespace
} // namespace velmora::imaging
