// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/AnimatedGif.h"
#include "imaging/GifStill.h"
#include "imaging/GifStream.h"

#include "TestPictures.h"
#include "gif_readback.h"
#include "support/TestClips.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

namespace velmora::imaging {
namespace {

using testsupport::ReadGif;
using testsupport::Gradient;

// One row of the table: the typed text, the delay in hundredths of a second, and the text handed
// back. The two results are checked separately because they can differ: "0.125" gives 12
// hundredths yet keeps its three decimals.
struct DelayCase {
    const char* Typed;
    int Hundredths;
    const char* Rewritten;
};

TEST(GifDelay, ReadsTheTypedSecondsAndGivesTheShortestText)
{
    // Text that is no number falls back to 10 hundredths and is rewritten as "0.1". Halves go to
    // the even neighbour in both directions: 12.5 becomes 12, 13.5 becomes 14.
    const DelayCase cases[] = {
        {"0.07", 7, "0.07"},     {"0.1", 10, "0.1"},   {"0.070", 7, "0.07"}, {"1.5", 150, "1.5"},
        {"5", 500, "5"},         {".5", 50, "0.5"},    {"0.125", 12, "0.125"}, // a half goes to the even neighbour
        {"0.135", 14, "0.135"},  {"abc", 10, "0.1"},   {"", 10, "0.1"},      {"1.2.3", 10, "0.1"},
        {"1000", 65535, "1000"}, // beyond what a GIF frame holds: held at the end
        // Viewers play 0 and 1 hundredth as 10: nothing is written shorter than 2.
        {"0.02", 2, "0.02"},     {"0.01", 2, "0.01"},  {"0.014", 2, "0.014"}, {"0.001", 2, "0.001"},
        {"0", 2, "0"},           {"0.03", 3, "0.03"},
    };
    // A fixed C locale keeps the dot as decimal separator whatever the machine's settings are.
    const QLocale c(QLocale::C);
    for (const DelayCase& test : cases) {
        const GifDelay delay = ParseGifDelay(test.Typed, c);
        EXPECT_EQ(delay.Hundredths, test.Hundredths) << test.Typed;
        EXPECT_EQ(delay.Text, test.Rewritten) << test.Typed;
    }
}

TEST(GifDelay, FollowsTheLocaleDecimalSeparator)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ParseGifDelay("0,07", german).Hundredths, 7);
    EXPECT_EQ(ParseGifDelay("0,07", german).Text, "0,07");
    // The dot is the German group separator, so the text is refused and the 0.1 second fallback
    // comes back, written with a comma.
    EXPECT_EQ(ParseGifDelay("1.000", german).Text, "0,1"); // grouping is not a number here
}

TEST(GifFrameProgress, SpreadsTheFramesOverTheBar)
{
    EXPECT_EQ(GifFrameProgressWidth(400, 0, 1), 0); // a single frame leaves the bar empty
    EXPECT_EQ(GifFrameProgressWidth(400, 0, 0), 0);
    EXPECT_EQ(GifFrameProgressWidth(400, 0, 11), 0);
    // The expected widths follow index / (count - 1), so the last frame fills the bar: 400 * 5 /
    // 10 = 200 here, and below 300 * 1 / 7 = 42.86 rounds to 43.
    EXPECT_EQ(GifFrameProgressWidth(400, 5, 11), 200);
    EXPECT_EQ(GifFrameProgressWidth(400, 10, 11), 400);
    EXPECT_EQ(GifFrameProgressWidth(300, 1, 8), 43);
}

// Averages the difference per colour byte, on the 0 to 255 scale. Both pictures need the same size
// and layout, since b is read at a's indices, and a must not be empty or the division is 0 / 0.
double MeanAbsoluteError(const Picture& a, const Picture& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.Bytes().size(); ++i) {
        sum += std::abs(a.Bytes()[i] - b.Bytes()[i]);
    }
    return sum / static_cast<double>(a.Bytes().size());
}

TEST(StillGif, IsARealOneFrameGifWithAnAdaptivePalette)
{
    const Picture source = Gradient(97, 61);
    const std::vector<std::uint8_t> bytes = EncodeStillGif(source);
    const testsupport::GifFile gif = ReadGif(bytes);
    EXPECT_EQ(gif.Version, "GIF89a");
    EXPECT_EQ(gif.Width, 97);
    EXPECT_EQ(gif.Height, 61);
    // ASSERT rather than EXPECT: the lines below index Frames[0].
    ASSERT_EQ(gif.Frames.size(), 1u);
    EXPECT_EQ(gif.LoopCount, -1);
    EXPECT_EQ(gif.Frames[0].TableSize, 256); // 8 bits per pixel
    std::set<std::uint32_t> used;
    for (const auto& c : gif.Frames[0].Shown) {
        // Packs the three channels into one key, so the set counts distinct colours: {1, 2, 3}
        // becomes 0x010203.
        used.insert((c.R << 16) | (c.G << 8) | c.B);
    }
    EXPECT_GT(used.size(), 128u); // the palette follows the picture's own colours
    EXPECT_LT(MeanAbsoluteError(testsupport::ShownPicture(gif, 0), source), 6.0); // dithering trades per-pixel error for smooth areas

    // Another program opens it as what its name says.
    testsupport::ScratchFolder folder;
    const auto file = folder.File("still.gif");
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the child process opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto pil = testsupport::RunProcess({testsupport::kSystemPython, "-c",
                                           "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                           "print(im.format, im.size[0], im.size[1], getattr(im, 'n_frames', 1))",
                                           file.string()});
    EXPECT_EQ(pil.ExitCode, 0);
    EXPECT_EQ(pil.Out, "GIF 97 61 1\n");
}

TEST(StillGif, KeepsTheExactColoursOfAFewColourPicture)
{
    // Two blue values by two green ones, with red constant, make four colours, one per 10 by 5
    // quarter.
    Picture source(20, 10, PixelLayout::Bgr24);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            std::uint8_t* p = source.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x < 10 ? 200 : 17);
            p[1] = static_cast<std::uint8_t>(y < 5 ? 3 : 250);
            p[2] = 99;
        }
    }
    const testsupport::GifFile gif = ReadGif(EncodeStillGif(source));
    // Exact equality, with no tolerance as for the gradient: dithering or a shifted palette entry
    // would fail here.
    EXPECT_EQ(testsupport::ShownPicture(gif, 0), source);
}

TEST(StillGif, RejectsAPictureAGifCannotHold)
{
    EXPECT_THROW(EncodeStillGif(Picture()), std::invalid_argument);
    // GIF stores its sizes in 16 bits, so 65535 is the widest possible.
    EXPECT_THROW(EncodeStillGif(Picture(70000, 1, PixelLayout::Bgr24)), std::invalid_argument);
}

TEST(GifStream, WritesExtensionsAndRefusesIndicesOutsideTheTable)
{
    // Three colours need a table of four entries, as GIF tables hold a power of two. Index 3 is
    // therefore valid and serves as the transparent one, while 4 is the first outside.
    const std::vector<Rgb> colors{{255, 0, 0}, {0, 0, 255}, {9, 9, 9}};
    const std::vector<std::uint8_t> pixels{0, 1, 2, 3, 0, 1};
    GifStreamWriter stream;
    stream.Begin(3, 2, colors);
    stream.PutLoopExtension(0);
    stream.PutControl(GifFrameControl{7, 3});
    stream.PutImage(GifImageBlock{0, 0, 3, 2, pixels, {}});
    const std::vector<std::uint8_t> wrong{0, 4};
    // The refused image must leave nothing behind: the stream is still ended below and reads back
    // as one frame with the first pixels.
    EXPECT_THROW(stream.PutImage(GifImageBlock{0, 0, 2, 1, wrong, {}}), std::invalid_argument);
    const testsupport::GifFile gif = ReadGif(stream.End());
    // Zero means repeat without end, unlike the -1 that ReadGif reports when the extension is
    // absent.
    EXPECT_EQ(gif.LoopCount, 0);
    EXPECT_EQ(gif.LoopExtensionFrame, 0);
    ASSERT_EQ(gif.Frames.size(), 1u);
    EXPECT_EQ(gif.Frames[0].Delay, 7);
    EXPECT_EQ(gif.Frames[0].Transparent, 3);
    EXPECT_EQ(gif.Frames[0].Disposal, DISPOSE_DO_NOT);
    EXPECT_EQ(gif.Frames[0].Indices, pixels);
}

} // namespace
} // namespace velmora::imaging
