// SPDX-License-Identifier: GPL-3.0-or-later
// The writers of WebP, AVIF and JPEG XL stills and of animated WebP and APNG, read back by each
// format's reference decoder (or, for the animations, by players that are not ours): lossless
// modes exact, lossy modes within a stated mean error, the frames and delays of the animations
// exact, and every write fault leaving no file behind.
#include "modern_readback.h"

#include "imaging/AnimatedPictures.h"
#include "imaging/FileOutput.h"
#include "imaging/ModernEncoders.h"
#include "support/FileFaults.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace velmora::imaging {
namespace {

namespace fs = std::filesystem;
using testsupport::MeanAbsoluteError;
using testsupport::PlayApngWithFfmpeg;
using testsupport::PlayWithPillow;
using testsupport::ReadWithReferenceDecoder;
using testsupport::RgbBytes;

using testsupport::Varied;

// Smooth ramps with a soft ripple, like a frame of video: what lossy modes are made for.
Picture Smooth(int width, int height, int seed = 0)
{
    // Pixels are stored blue, green, red, so index 2 is red. Red climbs from 40 to at most 199
    // across the width and green from 30 to at most 209 down the height, while blue swings between
    // 68 and 188.
    Picture picture(width, height, PixelLayout::Bgr24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            // Each seed step adds 10 to the red. Seeds up to 5 stay inside a byte (199 + 50 =
            // 249); at 6 the right edge would wrap to near 0 and put a hard edge into a picture
            // that has to stay smooth.
            p[2] = static_cast<std::uint8_t>(40 + (x * 160) / width + seed * 10);
            p[1] = static_cast<std::uint8_t>(30 + (y * 180) / height);
            p[0] = static_cast<std::uint8_t>(128 + 60 * std::sin((x + y + seed * 7) / 9.0));
        }
    return picture;
}

fs::path Save(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a decoder process opens it. An existing file is truncated, which lets loops reuse one
    // name.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

struct StillCase {
    const char* Name;
    // Also picks the decoder: ReadWithReferenceDecoder goes by the file's extension and throws for
    // one it does not know.
    const char* Extension;
    std::function<std::vector<std::uint8_t>(const Picture&)> Encode;
};

SaveParameters WebpLossless()
{
    SaveParameters p;
    p.WebpLossless = true;
    return p;
}
SaveParameters JxlLossless()
{
    SaveParameters p;
    p.JxlLossless = true;
    // In lossless mode the effort changes only the time taken and the size of the file, not the
    // pixels, so a low one is enough here.
    p.JxlEffort = 3;
    return p;
}

// Each picture goes through encoder, file and outside decoder and must come back byte for byte.
// Varied gives neighbouring pixels unlike colours, so even a small loss or a shifted row shows.
TEST(ModernStills, LosslessModesAreExactInTheReferenceDecoders)
{
    testsupport::ScratchFolder folder;
    const StillCase cases[] = {
        {"WebP", "webp", [](const Picture& p) { return WebpEncoder().Encode(p, WebpLossless()); }},
        {"JPEG XL", "jxl", [](const Picture& p) { return JxlEncoder().Encode(p, JxlLossless()); }},
    };
    struct Size {
        int Width, Height;
        PixelLayout Layout;
    };
    // One pixel, odd sides, one past a block of 16 and 32, a preview frame, and a video's size.
    const Size sizes[] = {{1, 1, PixelLayout::Bgr24}, {3, 5, PixelLayout::Bgr24}, {33, 7, PixelLayout::Bgr24},
                          {17, 17, PixelLayout::Bgrx32}, {426, 240, PixelLayout::Bgr24}};
    for (const StillCase& format : cases)
        for (const Size size : sizes) {
            SCOPED_TRACE(std::string(format.Name) + " " + std::to_string(size.Width) + "x" + std::to_string(size.Height));
            const Picture picture = Varied(size.Width, size.Height, 0, size.Layout);
            const auto file = Save(folder.File(std::string("still.") + format.Extension), format.Encode(picture));
            const testsupport::PngFacts read = ReadWithReferenceDecoder(file);
            // The sides are checked before the bytes because a picture with its sides swapped, 5x3
            // for 3x5, has just as many bytes.
            ASSERT_EQ(read.Width, size.Width);
            ASSERT_EQ(read.Height, size.Height);
            // RgbBytes takes three bytes a pixel, so the fourth byte of the Bgrx32 case plays no
            // part in the comparison.
            EXPECT_EQ(read.Rgb, RgbBytes(picture));
        }
}

// Compares two settings of each format on one smooth picture: the fine one must be closer to the
// original and take more bytes than the coarse one.
TEST(ModernStills, LossyModesStayWithinTheirErrorAndFinerSettingsComeCloser)
{
    testsupport::ScratchFolder folder;
    struct LossyCase {
        const char* Name;
        const char* Extension;
        SaveParameters Coarse;
        SaveParameters Fine;
        double MaxMeanError; // of the fine setting, on the 0..255 scale
    };
    SaveParameters webpCoarse, webpFine, avifCoarse, avifFine, jxlCoarse, jxlFine;
    webpCoarse.WebpQuality = 20;
    webpFine.WebpQuality = 95;
    avifCoarse.AvifQuality = 20;
    avifFine.AvifQuality = 90;
    // Speed, like the JPEG XL effort below, is the same on both sides, so that quality alone
    // accounts for the differences measured.
    avifCoarse.AvifSpeed = avifFine.AvifSpeed = 8;
    // JPEG XL is steered by a distance from the original, where smaller is finer, so the quality
    // figures are converted first.
    jxlCoarse.JxlDistance = JxlDistanceForQuality(20);
    jxlFine.JxlDistance = JxlDistanceForQuality(95);
    jxlCoarse.JxlEffort = jxlFine.JxlEffort = 3;
    const LossyCase cases[] = {
        {"WebP", "webp", webpCoarse, webpFine, 1.5},
        {"AVIF", "avif", avifCoarse, avifFine, 1.5},
        {"JPEG XL", "jxl", jxlCoarse, jxlFine, 1.5},
    };
    const Picture picture = Smooth(426, 240);
    // Holds the same colours in four bytes a pixel. Only three bytes are copied and the fourth
    // stays as the constructor left it; the encoded files are expected not to depend on it.
    Picture bgrx(426, 240, PixelLayout::Bgrx32);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 426; ++x)
            std::memcpy(bgrx.Pixel(x, y), picture.Pixel(x, y), 3);
    const std::vector<std::uint8_t> original = RgbBytes(picture);
    for (const LossyCase& format : cases) {
        SCOPED_TRACE(format.Name);
        // Chooses the encoder by extension, with JPEG XL taking whatever is neither webp nor avif.
        // A new format in the table needs its own branch here, or it would be encoded as JPEG XL.
        auto encode = [&](const SaveParameters& parameters, const Picture& from) {
            const std::string extension = format.Extension;
            if (extension == "webp")
                return WebpEncoder().Encode(from, parameters);
            if (extension == "avif")
                return AvifEncoder().Encode(from, parameters);
            return JxlEncoder().Encode(from, parameters);
        };
        const std::vector<std::uint8_t> coarseBytes = encode(format.Coarse, picture), fineBytes = encode(format.Fine, picture);
        const auto coarse = ReadWithReferenceDecoder(Save(folder.File(std::string("coarse.") + format.Extension), coarseBytes));
        const auto fine = ReadWithReferenceDecoder(Save(folder.File(std::string("fine.") + format.Extension), fineBytes));
        ASSERT_EQ(fine.Width, 426);
        ASSERT_EQ(fine.Height, 240);
        const double fineError = MeanAbsoluteError(fine.Rgb, original);
        // The sides of the coarse picture are not asserted separately: a different byte count
        // makes MeanAbsoluteError infinite, which fails the limit of 12 below.
        const double coarseError = MeanAbsoluteError(coarse.Rgb, original);
        EXPECT_LE(fineError, format.MaxMeanError);
        EXPECT_LT(coarseError, 12.0); // still the same picture
        // Strictly less, here and for the sizes: an encoder that ignored its quality setting would
        // give equal errors and equal sizes, and fail both checks.
        EXPECT_LT(fineError, coarseError);
        EXPECT_LT(coarseBytes.size(), fineBytes.size());
        // A preview frame (four bytes a pixel) gives the very same file.
        EXPECT_EQ(encode(format.Fine, bgrx), fineBytes);
    }
}

TEST(ModernStills, TheQualityScalesMapOntoTheFormatsOwnSettings)
{
    // From 100 down to 30 the checked points lie on a line that adds 0.09 for each step of quality
    // lost: 0.1 + 10 * 0.09 = 1.0 at 90, and 0.1 + 70 * 0.09 = 6.4 at 30.
    EXPECT_DOUBLE_EQ(JxlDistanceForQuality(90), 1.0);
    EXPECT_NEAR(JxlDistanceForQuality(100), 0.1, 1e-12);
    EXPECT_NEAR(JxlDistanceForQuality(30), 6.4, 1e-12);
    // Below 30 a quadratic takes over. It gives 15.9 - 34.5 + 25 = 6.4 at 30, so it joins the line
    // without a jump, and about 6.51 at 29.
    EXPECT_NEAR(JxlDistanceForQuality(29), 53.0 / 3000 * 29 * 29 - 23.0 / 20 * 29 + 25, 1e-12);
    EXPECT_GT(JxlDistanceForQuality(1), 23.0);
    // The quantizer runs the other way from quality, with 0 the finest. The three values fit (100
    // - quality) * 63 / 100 rounded: 31.5 becomes 32 and 62.37 becomes 62.
    EXPECT_EQ(AvifQuantizerForQuality(100), 0);
    EXPECT_EQ(AvifQuantizerForQuality(50), 32);
    EXPECT_EQ(AvifQuantizerForQuality(1), 62);
}

// The values sit just outside the accepted ranges, and std::invalid_argument is the one exception
// type expected for all of them.
TEST(ModernStills, SettingsAndPicturesTheFormatsCannotHoldAreRefused)
{
    const Picture picture = Varied(4, 4);
    // Starts from the default parameters and changes a single setting, so a refusal can be put
    // down to that setting alone.
    auto with = [](const std::function<void(SaveParameters&)>& change) {
        SaveParameters parameters;
        change(parameters);
        return parameters;
    };
    EXPECT_THROW(WebpEncoder().Encode(picture, with([](SaveParameters& p) { p.WebpQuality = 0; })), std::invalid_argument);
    EXPECT_THROW(WebpEncoder().Encode(picture, with([](SaveParameters& p) { p.WebpQuality = 101; })), std::invalid_argument);
    EXPECT_THROW(AvifEncoder().Encode(picture, with([](SaveParameters& p) { p.AvifQuality = 0; })), std::invalid_argument);
    EXPECT_THROW(AvifEncoder().Encode(picture, with([](SaveParameters& p) { p.AvifSpeed = 11; })), std::invalid_argument);
    EXPECT_THROW(JxlEncoder().Encode(picture, with([](SaveParameters& p) { p.JxlEffort = 0; })), std::invalid_argument);
    // A distance of 0 is refused as a lossy setting; exact output is asked for through JxlLossless
    // instead.
    EXPECT_THROW(JxlEncoder().Encode(picture, with([](SaveParameters& p) { p.JxlDistance = 0.0; })), std::invalid_argument);
    EXPECT_THROW(JxlDistanceForQuality(0), std::invalid_argument);
    // WebP holds at most 16383 pixels a side, so 16384 is the first width that must be refused.
    EXPECT_THROW(WebpEncoder().Encode(Varied(16384, 1), {}), std::invalid_argument);
    // Named objects, because the loop below keeps pointers to them and temporaries would be gone
    // before its body ran.
    const WebpEncoder webp;
    const AvifEncoder avif;
    const JxlEncoder jxl;
    // The casts give the list one element type, without which the loop could not deduce it. An
    // empty picture must be refused by all three encoders.
    for (const PictureEncoder* encoder : {static_cast<const PictureEncoder*>(&webp), static_cast<const PictureEncoder*>(&avif),
                                          static_cast<const PictureEncoder*>(&jxl)})
        EXPECT_THROW(encoder->Encode(Picture(), {}), std::invalid_argument);
    // The animation writers check size and options when they are created, before any frame is
    // added.
    EXPECT_THROW(CreateAnimatedWebp(0, 8, {}), std::invalid_argument);
    EXPECT_THROW(CreateAnimatedWebp(16384, 8, {}), std::invalid_argument);
    // The three options are the delay in seconds, lossless or not, and the quality, so this asks
    // for a lossy animation of quality 0.
    EXPECT_THROW(CreateAnimatedWebp(8, 8, AnimationOptions{0.1, false, 0}), std::invalid_argument);
    EXPECT_THROW(CreateApng(8, 0, {}), std::invalid_argument);
}

TEST(ModernStills, AreTaggedAsSrgb)
{
    testsupport::ScratchFolder folder;
    SaveParameters fast;
    // The tags are what is tested here, not the pixels, so the fastest speed will do; 11 is
    // already refused.
    fast.AvifSpeed = 10;
    const auto avif = Save(folder.File("tagged.avif"), AvifEncoder().Encode(Smooth(16, 16), fast));
    const testsupport::ProcessResult avifInfo = testsupport::RunProcess({"avifdec", "--info", avif.string()});
    // The facts searched for below end in a line break on purpose: without it "Color Primaries: 1"
    // would also match 12 or 13.
    ASSERT_EQ(avifInfo.ExitCode, 0) << avifInfo.Err;
    // Primaries 1 (BT.709), transfer 13 (sRGB), matrix 6 (BT.601), limited range.
    for (const char* fact : {"Color Primaries: 1\n", "Transfer Char. : 13\n", "Matrix Coeffs. : 6\n", "Range          : Limited\n"})
        EXPECT_NE(avifInfo.Out.find(fact), std::string::npos) << fact << avifInfo.Out;

    // The lossy and the lossless mode must both state the same colour space, though lossy JPEG XL
    // codes its pixels in a different one internally.
    for (const bool lossless : {false, true}) {
        SaveParameters parameters;
        parameters.JxlLossless = lossless;
        const auto jxl = Save(folder.File("tagged.jxl"), JxlEncoder().Encode(Smooth(16, 16), parameters));
        const testsupport::ProcessResult jxlInfo = testsupport::RunProcess({"jxlinfo", jxl.string()});
        ASSERT_EQ(jxlInfo.ExitCode, 0) << jxlInfo.Err;
        EXPECT_NE(jxlInfo.Out.find("Color space: RGB, D65, sRGB primaries, sRGB transfer function"), std::string::npos)
            << jxlInfo.Out;
    }
}

// 4:2:0 planes of a picture as a video stores them, and the RGB they stand for.
struct VideoPlanes {
    std::vector<std::uint8_t> Luma, Cb, Cr;
    // Points into the three vectors above and owns nothing. Moving the struct keeps the pointers
    // good, but a copy's View would still point into the planes of the original, which must then
    // outlive it.
    YuvPicture420 View;
    std::vector<std::uint8_t> Rgb; // top-down RGB of the planes, by the matrix and range named
};

// Builds the planes first and then works out Rgb from their rounded bytes rather than from the
// ideal colours, so the rounding of the planes does not count as an error of the encoder or the
// reader.
VideoPlanes MakePlanes(int width, int height, YuvMatrix matrix, bool fullRange)
{
    VideoPlanes planes;
    // Odd sides round up so that the last column and row have chroma too: 17x9 pixels take 9x5
    // samples.
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    // Strides wider than the rows, as a decoder's are.
    const int lumaStride = width + 13, chromaStride = chromaWidth + 7;
    // The padding at the end of each row stays 0. An encoder that took the width for the stride
    // would read it as picture and skew the rows after it.
    planes.Luma.assign(static_cast<std::size_t>(lumaStride) * height, 0);
    planes.Cb.assign(static_cast<std::size_t>(chromaStride) * chromaHeight, 0);
    planes.Cr.assign(static_cast<std::size_t>(chromaStride) * chromaHeight, 0);
    // Limited range puts luma in 16..235 and chroma in 16..240 around 128; full range uses 0..255.
    const double low = fullRange ? 0 : 16, lumaSpan = fullRange ? 255 : 219, chromaSpan = fullRange ? 255 : 224;
    // The colour is the same everywhere: how a reader spreads the chroma samples over the
    // pixels does not matter then, and a wrong matrix or range still shifts every pixel.
    const double blueDifference = 0.2, redDifference = -0.25;
    // The luma fraction stays between 0.2 and 0.8, about 60 to 191 in limited range, so it never
    // reaches an end of the scale. 0.4 * x is a double before the division, so the ramp is not cut
    // to whole numbers.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            planes.Luma[static_cast<std::size_t>(y) * lumaStride + x] =
                static_cast<std::uint8_t>(std::lround(low + lumaSpan * (0.3 + 0.4 * x / width + 0.1 * std::sin((x + y) / 7.0))));
    for (int y = 0; y < chromaHeight; ++y)
        for (int x = 0; x < chromaWidth; ++x) {
            // In limited range Cb is 128 + 224 * 0.2 = 172.8, stored as 173, and Cr is 128 - 56 =
            // 72. In full range they are 179 and 64.
            planes.Cb[static_cast<std::size_t>(y) * chromaStride + x] = static_cast<std::uint8_t>(std::lround(128 + chromaSpan * blueDifference));
            planes.Cr[static_cast<std::size_t>(y) * chromaStride + x] = static_cast<std::uint8_t>(std::lround(128 + chromaSpan * redDifference));
        }
    // The shares of red and blue in luma, BT.709 or else BT.601. Green takes the rest, 0.7152 or
    // 0.587.
    const double kr = matrix == YuvMatrix::Bt709 ? 0.2126 : 0.299, kb = matrix == YuvMatrix::Bt709 ? 0.0722 : 0.114;
    const double kg = 1 - kr - kb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double luma = (planes.Luma[static_cast<std::size_t>(y) * lumaStride + x] - low) / lumaSpan;
            // Halving the coordinates finds the sample shared by each 2x2 block of pixels.
            const double pb = (planes.Cb[static_cast<std::size_t>(y / 2) * chromaStride + x / 2] - 128.0) / chromaSpan;
            const double pr = (planes.Cr[static_cast<std::size_t>(y / 2) * chromaStride + x / 2] - 128.0) / chromaSpan;
            // The results can leave 0..1, hence the clamp below: with BT.709 and luma 0.2, red is
            // 0.2 - 1.5748 * 0.25, about -0.19, and becomes 0.
            const double r = luma + 2 * (1 - kr) * pr, b = luma + 2 * (1 - kb) * pb;
            // Solves luma = kr * r + kg * g + kb * b for green. It needs r and b before they are
            // clamped, or green would come out wrong wherever one of them is cut.
            const double g = (luma - kr * r - kb * b) / kg;
            for (const double c : {r, g, b})
                planes.Rgb.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(c * 255), 0L, 255L)));
        }
    // Set last, once the vectors have their final size: a later reallocation would leave these
    // pointers dangling.
    planes.View = {width, height, planes.Luma.data(), lumaStride, planes.Cb.data(), chromaStride,
                   planes.Cr.data(), chromaStride, matrix, fullRange};
    return planes;
}

// Primaries and transfer are the same in every case, while matrix and range must follow the
// planes. The colours are then compared too, since a correct tag alone does not show that the
// samples were kept.
TEST(ModernStills, AnAvifOfAVideosOwnPlanesNamesTheirMatrixAndRangeAndShowsTheirColours)
{
    testsupport::ScratchFolder folder;
    struct PlanesCase {
        YuvMatrix Matrix;
        bool FullRange;
        const char* MatrixFact;
        const char* RangeFact;
    };
    const PlanesCase cases[] = {
        {YuvMatrix::Bt601, false, "Matrix Coeffs. : 6\n", "Range          : Limited\n"},
        {YuvMatrix::Bt709, false, "Matrix Coeffs. : 1\n", "Range          : Limited\n"},
        {YuvMatrix::Bt709, true, "Matrix Coeffs. : 1\n", "Range          : Full\n"},
    };
    SaveParameters fine;
    fine.AvifQuality = 95;
    fine.AvifSpeed = 8;
    // 17x9 is odd both ways, so the last chroma column and row each cover a single column and row
    // of pixels.
    for (const PlanesCase& planesCase : cases)
        for (const auto& [width, height] : {std::pair{17, 9}, std::pair{426, 240}}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + planesCase.MatrixFact +
                         planesCase.RangeFact);
            const VideoPlanes planes = MakePlanes(width, height, planesCase.Matrix, planesCase.FullRange);
            const auto file = Save(folder.File("planes.avif"), AvifEncoder().Encode(planes.View, fine));
            const testsupport::ProcessResult info = testsupport::RunProcess({"avifdec", "--info", file.string()});
            ASSERT_EQ(info.ExitCode, 0) << info.Err;
            for (const char* fact : {"Color Primaries: 1\n", "Transfer Char. : 13\n", planesCase.MatrixFact, planesCase.RangeFact})
                EXPECT_NE(info.Out.find(fact), std::string::npos) << fact << info.Out;
            const testsupport::PngFacts read = ReadWithReferenceDecoder(file);
            ASSERT_EQ(read.Width, width);
            ASSERT_EQ(read.Height, height);
            // Read with the wrong matrix or range, every pixel would be some 6 to 9 levels off.
            EXPECT_LE(MeanAbsoluteError(read.Rgb, planes.Rgb), 2.0);
        }
}

// The delay the animations share with the animated GIF, in milliseconds.
struct DelayCase {
    double Seconds;
    int Milliseconds;
};
// A tenth (the default), a quarter, and an eighth, whose half hundredth goes to the even 12.
const DelayCase kDelays[] = {{0.1, 100}, {0.25, 250}, {0.125, 120}};

// Lossless animations are played by outside programs and compared frame by frame, the APNG by two
// players and the WebP by Pillow.
TEST(ModernAnimations, FramesAndDelaysAreExactInIndependentPlayers)
{
    testsupport::ScratchFolder folder;
    constexpr int kWidth = 37, kHeight = 21, kFrames = 3;
    std::vector<Picture> pictures;
    // A seed of its own keeps each frame different: the WebP writer merges equal neighbours, and
    // the frame count would fall short. The middle frame has the other layout, so one animation
    // mixes both.
    for (int i = 0; i < kFrames; ++i)
        pictures.push_back(Varied(kWidth, kHeight, i, i == 1 ? PixelLayout::Bgrx32 : PixelLayout::Bgr24));
    for (const DelayCase delay : kDelays) {
        SCOPED_TRACE(delay.Seconds);
        const AnimationOptions options{delay.Seconds, true, 90};
        // New writers for each delay, as the delay is fixed at creation. The folder outlives the
        // round, so from the second delay on Finish also has to replace an existing file.
        auto webp = CreateAnimatedWebp(kWidth, kHeight, options);
        auto apng = CreateApng(kWidth, kHeight, options);
        for (const Picture& picture : pictures) {
            webp->AddFrame(picture);
            apng->AddFrame(picture);
        }
        const fs::path webpFile = folder.File("run.webp"), apngFile = folder.File("run.png");
        ASSERT_TRUE(webp->Finish(webpFile));
        ASSERT_TRUE(apng->Finish(apngFile));

        // Results come in the order of the files given: 0 is the WebP and 1 the APNG.
        const auto played = PlayWithPillow({webpFile, apngFile});
        const testsupport::PlayedAnimation byFfmpeg = PlayApngWithFfmpeg(apngFile, kWidth, kHeight);
        for (const testsupport::PlayedAnimation* animation : {&played[0], &played[1], &byFfmpeg}) {
            ASSERT_EQ(animation->Width, kWidth);
            ASSERT_EQ(animation->Height, kHeight);
            // Asserted rather than expected, because the loop below indexes Frames up to kFrames.
            ASSERT_EQ(animation->Frames.size(), static_cast<std::size_t>(kFrames));
            EXPECT_EQ(animation->DelaysMilliseconds, std::vector<int>(kFrames, delay.Milliseconds));
            for (int i = 0; i < kFrames; ++i)
                EXPECT_EQ(animation->Frames[static_cast<std::size_t>(i)], RgbBytes(pictures[static_cast<std::size_t>(i)])) << i;
        }
        // Checked for Pillow only: PlayApngWithFfmpeg does not read the loop count and leaves it
        // at -1.
        EXPECT_EQ(played[0].Loop, 0); // for ever
        EXPECT_EQ(played[1].Loop, 0);
    }
}

TEST(ModernAnimations, LossyWebpFramesStayWithinTheirErrorAndPicturesSitTopLeft)
{
    testsupport::ScratchFolder folder;
    constexpr int kWidth = 96, kHeight = 64;
    auto lossy = CreateAnimatedWebp(kWidth, kHeight, AnimationOptions{0.1, false, 90});
    auto apng = CreateApng(kWidth, kHeight, {});
    std::vector<Picture> pictures{Smooth(kWidth, kHeight, 0), Smooth(kWidth, kHeight, 3)};
    for (const Picture& picture : pictures)
        lossy->AddFrame(picture);
    // A larger picture is cut off, a smaller one sits on black at the top-left corner.
    const Picture larger = Varied(kWidth + 5, kHeight + 3), smaller = Varied(10, 7, 2);
    // The larger picture comes first, so it fills the screen before the smaller one. Anything of
    // it still showing around the second frame would break the checks for black below.
    apng->AddFrame(larger);
    apng->AddFrame(smaller);
    const fs::path lossyFile = folder.File("lossy.webp"), apngFile = folder.File("placed.png");
    ASSERT_TRUE(lossy->Finish(lossyFile));
    ASSERT_TRUE(apng->Finish(apngFile));

    const auto played = PlayWithPillow({lossyFile, apngFile});
    ASSERT_EQ(played[0].Frames.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_LE(MeanAbsoluteError(played[0].Frames[i], RgbBytes(pictures[i])), 2.0) << i;

    ASSERT_EQ(played[1].Frames.size(), 2u);
    EXPECT_EQ(played[1].Frames[0], RgbBytes(OnScreen(larger, kWidth, kHeight)));
    const std::vector<std::uint8_t>& placed = played[1].Frames[1];
    // Samples both sides of each edge of the 10x7 picture: row 6 and column 9 are the last inside,
    // row 7 and column 10 the first outside. The far corner of the screen is covered as well.
    for (int y : {0, 6, 7, kHeight - 1})
        for (int x : {0, 9, 10, kWidth - 1}) {
            // Three bytes a pixel, row by row: x 9, y 6 starts at byte (6 * 96 + 9) * 3 = 1755.
            const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3U;
            const bool inside = x < 10 && y < 7;
            // Null outside the small picture, which has no pixel there; the conditionals below
            // then take 0 without reading through it.
            const std::uint8_t* expected = inside ? smaller.Pixel(x, y) : nullptr;
            // The played frame is red first and the picture blue first, so offset 0 is compared
            // with byte 2.
            EXPECT_EQ(placed[at], inside ? expected[2] : 0) << x << "," << y;
            EXPECT_EQ(placed[at + 1], inside ? expected[1] : 0) << x << "," << y;
            EXPECT_EQ(placed[at + 2], inside ? expected[0] : 0) << x << "," << y;
        }
}

TEST(ModernAnimations, AnUnchangedWebpFrameLengthensTheOneBefore)
{
    testsupport::ScratchFolder folder;
    auto webp = CreateAnimatedWebp(20, 12, {});
    const Picture first = Varied(20, 12), second = Varied(20, 12, 1);
    for (const Picture* picture : {&first, &first, &first, &second})
        webp->AddFrame(*picture);
    // Counts the frames added, not those stored: four here, though the file ends up with two.
    EXPECT_EQ(webp->FrameCount(), 4);
    const fs::path file = folder.File("merged.webp");
    ASSERT_TRUE(webp->Finish(file));
    const auto played = PlayWithPillow({file});
    ASSERT_EQ(played[0].Frames.size(), 2u);
    // Three equal frames at the default 100 ms become one of 300 ms. The parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(played[0].DelaysMilliseconds, (std::vector<int>{300, 100}));
    // No mode was asked for, so this exact match also holds the default options to lossless.
    EXPECT_EQ(played[0].Frames[0], RgbBytes(first));
    EXPECT_EQ(played[0].Frames[1], RgbBytes(second));
}

TEST(ModernAnimations, WithoutAFrameOrAFinishNothingIsWritten)
{
    testsupport::ScratchFolder folder;
    // Both functions have the same signature, so one loop can put either writer through the same
    // steps.
    for (const auto create : {&CreateAnimatedWebp, &CreateApng}) {
        const fs::path path = folder.File("animation");
        {
            // The block ends the writer's life with a frame added but no Finish, which must not
            // leave a file.
            auto unfinished = create(8, 8, {});
            unfinished->AddFrame(Varied(8, 8));
        }
        EXPECT_FALSE(fs::exists(path));
        auto empty = create(8, 8, {});
        // Having no frames is reported by false and by empty bytes, not by an exception.
        EXPECT_FALSE(empty->Finish(path));
        EXPECT_TRUE(empty->FinishToBytes().empty());
        EXPECT_FALSE(fs::exists(path));
        // Into a folder that is not there: an error, and nothing stands anywhere.
        auto lost = create(8, 8, {});
        lost->AddFrame(Varied(8, 8));
        EXPECT_THROW(lost->Finish(folder.File("missing") / "animation"), FileWriteError);
        // Counts everything in the folder, so a temporary file left behind would be noticed as
        // well as the animation itself.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 0);
    }
}

// Runs five writers against six faults. Each fault must surface as a FileWriteError carrying the
// system's own message, with the folder left empty.
TEST(ModernWriters, EveryFaultedFileCallLeavesNoFileAndAnError)
{
    using testsupport::FileCallKind;
    const Picture picture = Varied(40, 24);
    SaveParameters fast;
    fast.AvifSpeed = 10;
    fast.JxlEffort = 3;
    struct WriterCase {
        const char* Name;
        std::function<void(const fs::path&)> Write;
    };
    const WriterCase writers[] = {
        {"WebP", [&](const fs::path& p) { WriteFileAtomically(p, WebpEncoder().Encode(picture, fast)); }},
        {"AVIF", [&](const fs::path& p) { WriteFileAtomically(p, AvifEncoder().Encode(picture, fast)); }},
        {"JPEG XL", [&](const fs::path& p) { WriteFileAtomically(p, JxlEncoder().Encode(picture, fast)); }},
        {"animated WebP",
         [&](const fs::path& p) {
             auto webp = CreateAnimatedWebp(40, 24, {});
             webp->AddFrame(picture);
             // A second, different frame, so that it is stored rather than merged into the first.
             webp->AddFrame(Varied(40, 24, 1));
             webp->Finish(p);
         }},
        {"APNG",
         [&](const fs::path& p) {
             auto apng = CreateApng(40, 24, {});
             apng->AddFrame(picture);
             apng->AddFrame(Varied(40, 24, 1));
             apng->Finish(p);
         }},
    };
    struct Fault {
        FileCallKind Kind;
        // Counts from 1 among the calls of this kind: Write with 3 fails the third write and lets
        // two through.
        int Number;
        int Error;
    };
    // Every kind of call, and a write in the middle of the file as well as the first.
    const Fault faults[] = {{FileCallKind::Create, 1, EACCES}, {FileCallKind::Write, 1, ENOSPC}, {FileCallKind::Write, 3, EIO},
                            {FileCallKind::Sync, 1, EIO},      {FileCallKind::Close, 1, EDQUOT}, {FileCallKind::Rename, 1, EACCES}};
    for (const WriterCase& writer : writers)
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(writer.Name) + " fault " + std::to_string(static_cast<int>(fault.Kind)) + "/" +
                         std::to_string(fault.Number));
            // Folder and call counter are new for each run, so neither leftovers nor counts carry
            // over from the fault before.
            testsupport::ScratchFolder folder;
            testsupport::FaultyFileCalls calls;
            calls.WriteChunk = 64; // many writes, so that a fault can land inside the file
            calls.Fault = testsupport::FileCallFault{fault.Kind, fault.Number, fault.Error, false};
            const fs::path path = folder.File("picture");
            {
                // The faulty calls are in force only until this block closes; the checks after it,
                // and the removal of the folder, run without them.
                const ScopedFileCalls scoped(calls);
                try {
                    writer.Write(path);
                    ADD_FAILURE() << "the fault was not reported";
                } catch (const FileWriteError& error) {
                    // The message must contain the system's text for the injected error, so that a
                    // full disk can be told from a refused permission.
                    EXPECT_NE(std::string(error.what()).find(std::strerror(fault.Error)), std::string::npos) << error.what();
                }
            }
            // Shows that the fault was really reached. A file too small for a third write would
            // fail here.
            EXPECT_GE(calls.Calls(fault.Kind), fault.Number);
            // The rename fault is the hardest case: the data is already written and closed under
            // another name, and that file has to go too.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 0);
        }
}

} // namespace
} // namespace velmora::imaging
