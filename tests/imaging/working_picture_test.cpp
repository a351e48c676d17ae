// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReadBack.h"
#include "TestPictures.h"

#include "imaging/AnimatedGif.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/FfmpegDecoder.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <tuple>

namespace velmora::imaging {
namespace {

using testsupport::ReadBytes;
using testsupport::ReadWithLibpng;
using testsupport::ReadWithPillow;
using testsupport::Uniform;

// Every pixel tells where it came from: blue and green hold the column, red the row.
Picture Coordinates(int width, int height)
{
    Picture p(width, height, PixelLayout::Bgr24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.Pixel(x, y);
            // The column is split over two bytes so that widths above 256 stay unambiguous: column
            // 600 is stored as 88 and 2, since 2 * 256 + 88 = 600.
            px[0] = static_cast<std::uint8_t>(x & 0xFF);
            px[1] = static_cast<std::uint8_t>(x >> 8);
            px[2] = static_cast<std::uint8_t>(y);
        }
    return p;
}

// A gradient with thousands of colours.
Picture Colourful(int width, int height)
{
    Picture p(width, height, PixelLayout::Bgr24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.Pixel(x, y);
            // Scales the column to 0..255: with a width of 40, column 20 gives 5100 / 39 = 130 and
            // column 39 gives 255. Width and height must both be at least 2, or the divisions are
            // by zero.
            px[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            px[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
            px[2] = static_cast<std::uint8_t>(255 - (x + y) * 255 / (width + height - 2));
        }
    return p;
}

// OriginalSize has to be switched off for the width and height to count; a default SizeOptions
// leaves the picture as it is.
SizeOptions UserSize(int width, int height, Interpolation filter)
{
    SizeOptions size;
    size.OriginalSize = false;
    size.Width = width;
    size.Height = height;
    size.Filter = filter;
    return size;
}

TEST(Resample, SawtoothTakesEveryOtherColumnAndRowWhenHalving)
{
    const Picture source = Coordinates(640, 480);
    // ResizeWorkingPicture changes the picture in place, so the source is kept apart for the
    // comparison.
    Picture picture = source;
    ResizeWorkingPicture(picture, UserSize(320, 240, Interpolation::Sawtooth), 640, 480);
    ASSERT_EQ(picture.Width(), 320);
    ASSERT_EQ(picture.Height(), 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(0, std::memcmp(picture.Pixel(x, y), source.Pixel(2 * x, 2 * y), 3)) << x << "," << y;
}

TEST(Resample, SawtoothFollowsTheTruncatingRuleForOddRatios)
{
    const Picture source = Coordinates(7, 5);
    // Widens and flattens in one call. Column 5 comes from 5 * 7 / 17 = 2 and the last one, 16,
    // from 112 / 17 = 6. The three rows come from 0, 1 and 3, as 2 * 5 / 3 is cut to 3.
    const Picture up = ResamplePicture(source, 17, 3, Interpolation::Sawtooth);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(0, std::memcmp(up.Pixel(x, y), source.Pixel(x * 7 / 17, y * 5 / 3), 3)) << x << "," << y;
}

TEST(Resample, UniformPictureKeepsItsExactColourThroughEveryFilter)
{
    const Picture source = Uniform(123, 77, Rgb{99, 201, 7});
    // Filter weights that do not add up to one, or samples taken from outside the picture, would
    // shift a flat colour. The sizes cover shrinking, enlarging, a single pixel and a change of
    // one column only.
    for (Interpolation filter : {Interpolation::Smooth, Interpolation::Sharpen, Interpolation::Sawtooth})
        for (auto [w, h] : {std::pair{61, 38}, std::pair{300, 200}, std::pair{1, 1}, std::pair{124, 77}}) {
            const Picture out = ResamplePicture(source, w, h, filter);
            ASSERT_EQ(out, Uniform(w, h, Rgb{99, 201, 7})) << static_cast<int>(filter) << " to " << w << "x" << h;
        }
}

TEST(Resample, NothingHappensAtTheVideosOwnSize)
{
    const Picture source = Coordinates(64, 48);
    // The default options and an explicit size equal to the video's must both leave every byte
    // alone, even with Smooth, which could otherwise soften the picture.
    for (const SizeOptions& size : {SizeOptions{}, UserSize(64, 48, Interpolation::Sawtooth), UserSize(64, 48, Interpolation::Smooth)}) {
        Picture picture = source;
        ResizeWorkingPicture(picture, size, 64, 48);
        EXPECT_EQ(picture, source);
    }
    // "Original Size" means the video's size even when the picture itself differs from it.
    Picture other = Coordinates(10, 10);
    // The picture is 10x10 and the video 64x48; it must stay 10x10 and not be scaled up.
    ResizeWorkingPicture(other, SizeOptions{}, 64, 48);
    EXPECT_EQ(other, Coordinates(10, 10));
}

TEST(Resample, ASizeBelowOneIsRefused)
{
    Picture picture = Coordinates(20, 10);
    // One is the smallest side allowed, so 1x3 has to work before 0x3 is refused.
    ResizeWorkingPicture(picture, UserSize(1, 3, Interpolation::Sharpen), 20, 10);
    EXPECT_EQ(picture.Width(), 1);
    EXPECT_EQ(picture.Height(), 3);
    EXPECT_THROW(ResizeWorkingPicture(picture, UserSize(0, 3, Interpolation::Sharpen), 20, 10), std::invalid_argument);
}

// A real decoded frame still shows what it showed after each filter: the frame index that the
// test clip paints in coarse cells reads back at the new size.
TEST(Resample, DecodedFrameKeepsItsContentThroughEveryFilter)
{
    testsupport::ScratchFolder folder;
    const auto clip = folder.File("clip.mp4");
    testsupport::WriteClip(clip, {.Width = 320, .Height = 240, .FrameCount = 12});
    media::FfmpegDecoder decoder(1);
    ASSERT_TRUE(decoder.LoadFile(clip.string()));
    // Ten calls, counted from 0, end on the frame with index 9. The clip has twelve frames, so
    // none of the calls runs past its end.
    for (int i = 0; i <= 9; ++i)
        ASSERT_TRUE(decoder.Decode());
    Picture decoded;
    ASSERT_TRUE(decoder.CopyToBitmap(decoded, PixelLayout::Bgrx32));
    const Picture working = TakePicture(decoded);
    ASSERT_EQ(working.Layout(), PixelLayout::Bgr24);
    // Reads the index before any resizing, so that a failure further down points to the filter and
    // not to the decoder or TakePicture.
    ASSERT_EQ(testsupport::FrameIndexOf(working), 9);
    for (Interpolation filter : {Interpolation::Smooth, Interpolation::Sharpen, Interpolation::Sawtooth})
        for (auto [w, h] : {std::pair{160, 120}, std::pair{213, 97}, std::pair{640, 480}}) {
            const Picture resized = ResamplePicture(working, w, h, filter);
            EXPECT_EQ(testsupport::FrameIndexOf(resized), 9) << static_cast<int>(filter) << " to " << w << "x" << h;
        }
    // Both filters pass the check above, so this makes sure that they are not one and the same
    // operation.
    EXPECT_NE(ResamplePicture(working, 213, 97, Interpolation::Smooth), ResamplePicture(working, 213, 97, Interpolation::Sharpen));
}

TEST(TakePicture, DropsThePaddingByteOfTheDecodersLayout)
{
    // The bytes count up from 0, so the second pixel is 4, 5, 6 with 7 as its padding. A copy that
    // took the padding along would put every pixel after the first out of place.
    Picture padded(3, 2, PixelLayout::Bgrx32);
    for (std::size_t i = 0; i < padded.Bytes().size(); ++i)
        padded.Bytes()[i] = static_cast<std::uint8_t>(i);
    const Picture working = TakePicture(padded);
    ASSERT_EQ(working.Layout(), PixelLayout::Bgr24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0, std::memcmp(working.Pixel(x, y), padded.Pixel(x, y), 3));
}

// Gives each test its own writer and empty folder. Within a test the same writer handles every
// picture, so whatever one format leaves in its parameters is still there for the next; several of
// the tests depend on that.
class PictureWriterRuns : public ::testing::Test {
protected:
    std::filesystem::path Write(PictureOptions options, const std::string& name, const Picture& picture)
    {
        // The picture has to be taken first: WritePictureFile works on the one the writer holds
        // and throws when there is none.
        writer.TakePicture(picture);
        const auto path = folder.File(name);
        writer.WritePictureFile(path, options);
        return path;
    }
    static PictureOptions Format(OutputFormat format)
    {
        PictureOptions options;
        // The options carry the format as a plain int, which is the numeric value of the enum.
        options.FormatIndex = static_cast<int>(format);
        return options;
    }

    testsupport::ScratchFolder folder;
    PictureWriter writer;
};

TEST_F(PictureWriterRuns, ExifTextsAreSetAtTheFirstJpegAndKept)
{
    EXPECT_FALSE(writer.Parameters().ExifHasExifData);
    const auto first = Write(Format(OutputFormat::Jpeg), "1.jpg", Colourful(40, 30));
    // The BMP and the PNG stand between the two JPEGs to show that other formats do not clear the
    // texts.
    Write(Format(OutputFormat::Bmp), "2.bmp", Colourful(40, 30));
    Write(Format(OutputFormat::Png), "3.png", Colourful(40, 30));
    const auto second = Write(Format(OutputFormat::Jpeg), "4.jpg", Colourful(40, 30));
    for (const auto& path : {first, second}) {
        const auto image = ReadWithPillow(path);
        // In the TIFF tag numbering that EXIF uses, 271 is the maker, 272 the model and 305 the
        // software.
        EXPECT_EQ(image.Exif.at(271), "Glint");
        EXPECT_EQ(image.Exif.at(272), "Brindlewick");
        EXPECT_EQ(image.Exif.at(305), "Velmora");
    }
    EXPECT_EQ(writer.Parameters().ExifMake, "Glint");
}

// A PNG is true colour whatever an earlier picture of the program run left in the parameters.
TEST_F(PictureWriterRuns, PngStaysTrueColourAfterMonochromeAndPaletteFormats)
{
    PictureOptions tiff = Format(OutputFormat::Tiff);
    tiff.Tiff = TiffColors::Monochrome;
    Write(tiff, "1.tif", Colourful(40, 30));
    // Confirms that the monochrome TIFF really left its one-bit setting behind; otherwise the PNG
    // checks that follow would prove nothing.
    EXPECT_EQ(writer.Parameters().BitsPerSample, 1);
    const auto afterTiff = ReadWithLibpng(Write(Format(OutputFormat::Png), "2.png", Colourful(40, 30)));
    EXPECT_EQ(afterTiff.BitDepth, 8);
    // In PNG, colour type 2 is RGB without alpha, while a palette picture would have type 3.
    EXPECT_EQ(afterTiff.ColorType, 2);
    Write(Format(OutputFormat::StillGif), "3.gif", Colourful(40, 30));
    const auto afterGif = ReadWithLibpng(Write(Format(OutputFormat::Png), "4.png", Colourful(40, 30)));
    EXPECT_EQ(afterGif.ColorType, 2);
    EXPECT_EQ(afterGif.Rgb.size(), 40U * 30U * 3U);
}

// The black-and-white reduction of a BMP belongs to that picture: later pictures that need an
// adaptive palette still get up to 256 colours.
TEST_F(PictureWriterRuns, BlackWhiteBmpDoesNotNarrowLaterPalettes)
{
    PictureOptions bmp = Format(OutputFormat::Bmp);
    bmp.Bmp = BmpColors::BlackWhiteDithered;
    Write(bmp, "1.bmp", Colourful(64, 48));
    bmp.Bmp = BmpColors::BlackWhite;
    Write(bmp, "2.bmp", Colourful(64, 48));

    // Counts distinct colours in RGBA bytes, four at a time. Alpha is left out, so pixels that
    // differ only in transparency count as one colour.
    auto coloursOf = [](const std::vector<std::uint8_t>& rgba) {
        std::set<std::tuple<int, int, int>> colours;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            colours.insert({rgba[i], rgba[i + 1], rgba[i + 2]});
        return colours.size();
    };
    const auto pcx = ReadWithPillow(Write(Format(OutputFormat::Pcx), "3.pcx", Colourful(64, 48)));
    // A palette still narrowed to black and white would give no more than 2 colours. More than 128
    // shows that the full range is in use again, and 256 is the most an eight-bit palette can
    // hold.
    EXPECT_GT(coloursOf(pcx.Rgba), 128U);
    EXPECT_LE(coloursOf(pcx.Rgba), 256U);
    bmp.Bmp = BmpColors::Colors256;
    const auto bmp256 = ReadWithPillow(Write(bmp, "4.bmp", Colourful(64, 48)));
    EXPECT_GT(coloursOf(bmp256.Rgba), 128U);
    const auto still = ReadWithPillow(Write(Format(OutputFormat::StillGif), "5.gif", Colourful(64, 48)));
    EXPECT_EQ(still.Format, "GIF");
    EXPECT_GT(coloursOf(still.Rgba), 128U);

    // And a "Best Quality" animated GIF made afterwards.
    PictureOptions gifOptions = Format(OutputFormat::AnimatedGif);
    gifOptions.Gif = GifQuality::BestQuality;
    auto gif = CreateAnimatedGif(gifOptions, 64, 48);
    writer.TakePicture(Colourful(64, 48));
    // Given an animation, the writer adds the picture it holds as a frame and reports the outcome.
    // FinishAnimatedGif then has to run before the file can be read back.
    EXPECT_EQ(writer.WritePictureFile(folder.File("6.gif"), gifOptions, gif.get()), GifFrameResult::Added);
    const auto gifPath = folder.File("6.gif");
    ASSERT_TRUE(FinishAnimatedGif(*gif, gifPath, gifOptions, {}));
    EXPECT_GT(coloursOf(ReadWithPillow(gifPath).Rgba), 128U);
}

TEST_F(PictureWriterRuns, FilesAppearWholeOrNotAtAll)
{
    // Over an existing file: replaced, and nothing else is left in the folder.
    const auto path = folder.File("pic.bmp");
    { std::ofstream(path) << "old"; }
    // The stream above was a temporary, so the old file is closed and complete before it is
    // replaced.
    Write(Format(OutputFormat::Bmp), "pic.bmp", Colourful(20, 10));
    EXPECT_EQ(ReadWithPillow(path).Width, 20);
    // Counts the folder's entries: a temporary file left beside the picture would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);

    // Into a folder that does not exist, or onto a name that is a folder: an error, no file.
    writer.TakePicture(Colourful(20, 10));
    PictureOptions png = Format(OutputFormat::Png);
    EXPECT_THROW(writer.WritePictureFile(folder.File("missing") / "a.png", png), std::runtime_error);
    std::filesystem::create_directory(folder.File("taken.png"));
    EXPECT_THROW(writer.WritePictureFile(folder.File("taken.png"), png), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("taken.png")));
    // The two entries are pic.bmp from the first part and the folder taken.png; neither failed
    // call may add a third.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 2);
}

TEST_F(PictureWriterRuns, FormatsOutsideTheTableAndMissingPicturesAreErrors)
{
    PictureOptions options = Format(OutputFormat::Png);
    // Has to stand before TakePicture, since the missing picture is the error under test.
    EXPECT_THROW(writer.WritePictureFile(folder.File("a.png"), options), std::runtime_error); // nothing taken yet
    writer.TakePicture(Colourful(8, 8));
    // From here on a picture is held, so the exception can only come from the index. FormatIndex
    // is a plain int and can hold values that no OutputFormat has.
    options.FormatIndex = 14;
    EXPECT_THROW(writer.WritePictureFile(folder.File("a.xyz"), options), std::invalid_argument);
    options.FormatIndex = -1;
    EXPECT_THROW(writer.WritePictureFile(folder.File("a.xyz"), options), std::invalid_argument);
    // The animations are assembled frame by frame, never written as one picture.
    for (const OutputFormat animation : {OutputFormat::AnimatedGif, OutputFormat::AnimatedWebp, OutputFormat::Apng}) {
        options.FormatIndex = static_cast<int>(animation);
        EXPECT_THROW(writer.EncodePicture(options), std::logic_error);
    }
    options.FormatIndex = static_cast<int>(OutputFormat::AnimatedGif);
    // The same format is accepted when an animation is passed along as the third argument; without
    // one there is nothing to add the frame to.
    EXPECT_THROW(writer.WritePictureFile(folder.File("a.gif"), options), std::logic_error);
    // Covers all the failed calls above at once: none of them may leave a file, not even an empty
    // one.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace
} // namespace velmora::imaging
