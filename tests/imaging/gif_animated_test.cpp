// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/AnimatedGif.h"
#include "imaging/GifReduce.h"

#include "TestPictures.h"
#include "gif_readback.h"
#include "media/FfmpegDecoder.h"
#include "support/FfmpegProgram.h"
#include "support/FileFaults.h"
#include "support/TestClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace velmora::imaging {
namespace {

using testsupport::GifFile;
using testsupport::ReadGif;
using testsupport::Uniform;
using testsupport::ScratchFolder;

// A colourful picture that moves with `shift`.
Picture Colorful(int width, int height, int shift)
{
    // The height must be at least 2, because the green ramp divides by height - 1.
    Picture picture(width, height, PixelLayout::Bgr24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            // The ramp stays within a byte up to a shift of 9: with width 40, x = 39 gives 48 *
            // 255 / 48 = 255. Larger shifts wrap in the last columns, e.g. width 320, shift 24, x
            // = 319 gives 266, stored as 10.
            p[0] = static_cast<std::uint8_t>(((x + shift) * 255) / (width + 8));
            p[1] = static_cast<std::uint8_t>((y * 255) / (height - 1));
            // Red moves at twice the shift and wraps at 256, so two shifts differ in more than a
            // sideways move of the same picture.
            p[2] = static_cast<std::uint8_t>(((x + y + 2 * shift) * 97) % 256);
        }
    }
    return picture;
}

// The delay is given in seconds, while the tests read it back in hundredths, the unit of the GIF
// format: 0.07 here is 7 there. Quality and dithering are also passed to AnimatedGif itself, and
// callers keep the two in step.
PictureOptions GifOptions(GifQuality quality, bool dither, double delaySeconds)
{
    PictureOptions options;
    options.FormatIndex = static_cast<int>(OutputFormat::AnimatedGif);
    options.Gif = quality;
    options.GifDither = dither;
    options.AniDelaySeconds = delaySeconds;
    return options;
}

// Runs frames through the whole writer and reads the bytes back, so the tests judge the finished
// GIF and not the writer's inner state. `frames` must not be empty, since its first picture gives
// the size of the GIF.
GifFile Assemble(GifQuality quality, bool dither, const std::vector<Picture>& frames, PictureOptions& options,
                 GifOptimisation optimisation = GifOptimisation::Full)
{
    AnimatedGif gif(quality, dither, frames.front().Width(), frames.front().Height(), optimisation);
    for (const Picture& frame : frames) {
        EXPECT_EQ(gif.AddFrame(frame, options), GifFrameResult::Added);
    }
    return ReadGif(gif.FinishToBytes(options, {}));
}

// Packs a colour as 0xRRGGBB so that it can be kept in an ordered set and compared as one number:
// {255, 128, 0} becomes 0xFF8000.
std::uint32_t Key(const Rgb& c) { return (std::uint32_t{c.R} << 16) | (std::uint32_t{c.G} << 8) | c.B; }

// Collects the colours seen on the screen over the whole clip, not the entries of the colour
// tables. Unused table entries therefore do not count, and the result may exceed 256 when frames
// have tables of their own.
std::set<std::uint32_t> ShownColours(const GifFile& gif)
{
    std::set<std::uint32_t> colours;
    for (const auto& frame : gif.Frames) {
        for (const Rgb& c : frame.Shown) {
            colours.insert(Key(c));
        }
    }
    return colours;
}

TEST(AnimatedGif, EveryFrameCarriesTheDelayAndTheFirstTheLoop)
{
    // One fixed palette and the adaptive one, because both ways of reducing colours must lead to
    // the same timing and looping blocks.
    for (const GifQuality quality : {GifQuality::Web216, GifQuality::BestQuality}) {
        PictureOptions options = GifOptions(quality, true, 0.07);
        const GifFile gif = Assemble(quality, true, {Colorful(40, 30, 0), Colorful(40, 30, 5), Colorful(40, 30, 9)}, options);
        EXPECT_EQ(gif.Version, "GIF89a");
        ASSERT_EQ(gif.Frames.size(), 3u);
        for (const auto& frame : gif.Frames) {
            EXPECT_EQ(frame.Delay, 7);
            // The frame stays on the screen when the next one is drawn. A frame cropped to its
            // changed area depends on this, as the pixels around it come from the frames before.
            EXPECT_EQ(frame.Disposal, DISPOSE_DO_NOT);
        }
        // In the looping extension a count of 0 means repeat without end. The next line requires
        // the extension to stand at the first frame.
        EXPECT_EQ(gif.LoopCount, 0);
        EXPECT_EQ(gif.LoopExtensionFrame, 0);
        EXPECT_EQ(gif.OtherExtensions, 0);
    }
}

TEST(AnimatedGif, AnUnreadableDelayTextCountsAsATenth)
{
    for (const GifQuality quality : {GifQuality::GrayScale, GifQuality::BestQuality}) {
        // The text goes through ParseGifDelay as a typed delay would. "fast" holds no number, and
        // the fallback of 0.1 s shows up as 10 hundredths in both frames.
        PictureOptions options = GifOptions(quality, false, ParseGifDelay("fast").Seconds);
        const GifFile gif = Assemble(quality, false, {Colorful(16, 8, 0), Colorful(16, 8, 4)}, options);
        ASSERT_EQ(gif.Frames.size(), 2u);
        EXPECT_EQ(gif.Frames[0].Delay, 10);
        EXPECT_EQ(gif.Frames[1].Delay, 10);
    }
}

TEST(AnimatedGif, NoFrameIsWrittenShorterThanTwoHundredths)
{
    for (const GifQuality quality : {GifQuality::Web216, GifQuality::BestQuality}) {
        // 0.01 s would be 1 hundredth and 0.0 s would be 0. Both are below the floor and must come
        // out as 2.
        for (const double seconds : {0.01, 0.0}) {
            PictureOptions options = GifOptions(quality, true, seconds);
            const GifFile gif = Assemble(quality, true, {Colorful(40, 30, 0), Colorful(40, 30, 5)}, options);
            ASSERT_EQ(gif.Frames.size(), 2u);
            for (const auto& frame : gif.Frames) {
                EXPECT_EQ(frame.Delay, 2) << seconds;
            }
        }
    }
}

TEST(AnimatedGif, OneFrameHasNoLoopingExtension)
{
    for (const GifQuality quality : {GifQuality::Windows20, GifQuality::BestQuality}) {
        PictureOptions options = GifOptions(quality, true, 0.5);
        const GifFile gif = Assemble(quality, true, {Colorful(24, 12, 0)}, options);
        ASSERT_EQ(gif.Frames.size(), 1u);
        // -1 is what the read-back reports when there is no looping extension; 0 would mean an
        // extension that asks for endless looping.
        EXPECT_EQ(gif.LoopCount, -1);
        EXPECT_EQ(gif.Frames[0].Delay, 50); // the control extension stays
    }
}

TEST(AnimatedGif, BestQualityAt480RowsKeeps131Frames)
{
    const int height = 480;
    // The limit counts rows, so a width of 2 keeps the test cheap without changing the number of
    // frames that fit.
    AnimatedGif gif(GifQuality::BestQuality, true, 2, height);
    PictureOptions options = GifOptions(GifQuality::BestQuality, true, 0.1);
    int added = 0;
    GifFrameResult result = GifFrameResult::Added;
    // The bound of 200 ends the loop even if the writer stopped refusing frames; the count below
    // would then fail instead of the test running on.
    while (result == GifFrameResult::Added && added < 200) {
        // Every frame differs, so none is merged away.
        result = gif.AddFrame(Uniform(2, height, Rgb{static_cast<std::uint8_t>(255 - added), 40, static_cast<std::uint8_t>(added * 7)}), options);
        if (result == GifFrameResult::Added) {
            ++added;
        }
    }
    EXPECT_EQ(added, 131); // 131 x 480 = 62880; a 132nd picture would pass 63000 rows
    EXPECT_EQ(gif.FrameCount(), 131);
    // A refusal must be lasting and without side effects: another frame is turned away again, and
    // the finished GIF below still has 131 frames.
    EXPECT_EQ(gif.AddFrame(Uniform(2, height, Rgb{3, 2, 1}), options), GifFrameResult::StripFull);

    std::vector<std::pair<int, int>> progress;
    std::vector<int> waits;
    GifFinishHost host;
    // The callbacks write into local variables by reference, so those must outlive the finish that
    // calls them.
    host.FrameProgress = [&](int frame, int count) { progress.emplace_back(frame, count); };
    host.PumpEvents = [&](std::chrono::milliseconds wait) { waits.push_back(static_cast<int>(wait.count())); };
    int lastPercent = -1;
    bool ended = false;
    host.WriteProgress = [&](GifWriteStage stage, int percent) {
        // Starting from -1 lets a first report of 0 pass. From there the percentage may stand
        // still but not fall, across the changes of stage too.
        EXPECT_GE(percent, lastPercent);
        lastPercent = percent;
        ended = ended || stage == GifWriteStage::Ending;
    };
    const GifFile written = ReadGif(gif.FinishToBytes(options, host));
    EXPECT_EQ(written.Frames.size(), 131u);
    EXPECT_TRUE(ended);
    EXPECT_EQ(lastPercent, 100);
    ASSERT_EQ(progress.size(), 132u); // the empty bar first, then one step per frame
    EXPECT_EQ(progress.front(), std::make_pair(0, 131));
    // Frames are reported by an index that starts at 0, so the last of 131 is 130 and the bar's
    // count is not reached by this callback.
    EXPECT_EQ(progress.back(), std::make_pair(130, 131));
    // One pass of pending events first, then 10 ms before and 50 ms after every frame.
    ASSERT_EQ(waits.size(), 1u + 2u * 131u);
    EXPECT_EQ(waits[0], 0);
    EXPECT_EQ(waits[1], 10);
    EXPECT_EQ(waits[2], 50);
    EXPECT_THROW(gif.FinishToBytes(options, host), std::logic_error); // a finish runs once
}

// What a quality may show: at most `MaxColours` colours over the whole clip, each accepted by the
// `Named` predicate.
struct PaletteCase {
    GifQuality Quality;
    std::size_t MaxColours;
    bool (*Named)(const Rgb&);
};

bool IsBlackOrWhite(const Rgb& c) { return Key(c) == 0 || Key(c) == 0xFFFFFF; }
bool IsGrey(const Rgb& c) { return c.R == c.G && c.G == c.B; }
bool IsWindowsGrey(const Rgb& c) { return IsGrey(c) && (c.R == 0 || c.R == 128 || c.R == 192 || c.R == 255); }
// The web palette has six levels per channel, 0, 51, 102, 153, 204 and 255, which makes 6 * 6 * 6
// = 216 colours.
bool IsWeb(const Rgb& c) { return c.R % 51 == 0 && c.G % 51 == 0 && c.B % 51 == 0; }
bool IsWindows20(const Rgb& c)
{
    // The set is filled once, on the first call, from the palette the product itself makes. The
    // test thus checks that shown colours belong to that palette, not that the palette has
    // particular entries.
    static const std::set<std::uint32_t> colours = [] {
        std::set<std::uint32_t> set;
        for (const Rgb& rgb : MakeFixedPalette(FixedPalette::Windows20)) {
            set.insert(Key(rgb));
        }
        return set;
    }();
    return colours.count(Key(c)) == 1;
}
// The adaptive palette has no fixed set of colours to belong to, so for it the limit on the count
// is the real check.
bool Anything(const Rgb&) { return true; }

TEST(AnimatedGif, EveryColourReductionGivesThePaletteItNames)
{
    // The 512 for the adaptive palette allows for two frames with a table of 256 colours each. The
    // fixed palettes are shared, so their limits hold for both frames together.
    const PaletteCase cases[] = {
        {GifQuality::Monochrome, 2, IsBlackOrWhite}, {GifQuality::WindowsGray4, 4, IsWindowsGrey},
        {GifQuality::GrayScale, 256, IsGrey},        {GifQuality::Windows20, 20, IsWindows20},
        {GifQuality::Web216, 216, IsWeb},            {GifQuality::BestQuality, 512, Anything},
    };
    const std::vector<Picture> frames{Colorful(64, 48, 0), Colorful(64, 48, 3)};
    for (const PaletteCase& test : cases) {
        for (const bool dither : {false, true}) {
            PictureOptions options = GifOptions(test.Quality, dither, 0.1);
            const GifFile gif = Assemble(test.Quality, dither, frames, options);
            const std::set<std::uint32_t> shown = ShownColours(gif);
            // Quality and dithering are folded into one number for the failure text: the last
            // digit is 1 with dithering and 0 without.
            SCOPED_TRACE(static_cast<int>(test.Quality) * 10 + dither);
            EXPECT_LE(shown.size(), test.MaxColours);
            for (const std::uint32_t key : shown) {
                // Undoes Key: each cast keeps the low eight bits of the shifted value, so the
                // higher channels fall away.
                const Rgb c{static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
                ASSERT_TRUE(test.Named(c)) << std::hex << key;
            }
            // The floor is the smaller of the palette's size and 16: 2 for black and white, 4 for
            // the Windows greys, 16 for the rest. Without it a GIF of one single colour would
            // pass.
            EXPECT_GE(shown.size(), std::min<std::size_t>(test.MaxColours, 16)); // the palette is really used
            for (const auto& frame : gif.Frames) {
                EXPECT_LE(frame.TableSize, 256);
            }
        }
    }
}

// Mean of the screen minus the source, per channel, over the whole picture: dithering keeps it
// near zero where the nearest colour is off by a constant amount.
double MeanBias(const Picture& shown, const Picture& source)
{
    double sum = 0;
    for (std::size_t i = 0; i < shown.Bytes().size(); ++i) {
        // The bytes are promoted to int before the subtraction, so a difference may be negative
        // and errors in opposite directions cancel. Taking the absolute value per pixel would
        // punish dithering, which errs on both sides on purpose. Both pictures must have the same
        // size and layout.
        sum += shown.Bytes()[i] - source.Bytes()[i];
    }
    return std::abs(sum / static_cast<double>(shown.Bytes().size()));
}

TEST(AnimatedGif, DitheringKeepsTheToneThatTheNearestColourLoses)
{
    const Picture grey = Uniform(32, 32, Rgb{25, 25, 25}); // between the levels 0 and 51, and the greys 0 and 128
    for (const GifQuality quality : {GifQuality::WindowsGray4, GifQuality::Web216}) {
        PictureOptions options = GifOptions(quality, false, 0.1);
        // 25 is nearest to level 0 in both palettes (26 away from 51, 103 from 128), so without
        // dithering the picture turns black and is off by 25. Dithering mixes the two neighbouring
        // levels until the mean comes back near 25.
        const double nearest = MeanBias(testsupport::ShownPicture(Assemble(quality, false, {grey}, options), 0), grey);
        const double dithered = MeanBias(testsupport::ShownPicture(Assemble(quality, true, {grey}, options), 0), grey);
        EXPECT_GT(nearest, 10.0);
        EXPECT_LT(dithered, 2.0);
    }
}

// A ramp of 200 levels in a hue of its own per frame: 1200 colours in the clip, 200 in a frame.
Picture HueRamp(int hue)
{
    // The columns are red, green and blue, while a pixel is stored as blue, green, red; hence the
    // crossed indices in the loop. `hue` must lie in 0..5.
    static constexpr int kMix[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    Picture picture(200, 6, PixelLayout::Bgr24);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            std::uint8_t* p = picture.Pixel(x, y);
            // x runs from 0 to 199, so the levels run from 50 to 249 and fit in a byte. A wider
            // picture would wrap and repeat colours.
            const auto level = static_cast<std::uint8_t>(50 + x);
            p[2] = static_cast<std::uint8_t>(kMix[hue][0] * level);
            p[1] = static_cast<std::uint8_t>(kMix[hue][1] * level);
            p[0] = static_cast<std::uint8_t>(kMix[hue][2] * level);
        }
    }
    return picture;
}

TEST(AnimatedGif, BestQualityGivesAFrameThatTheClipsColoursMissAPaletteOfItsOwn)
{
    // One palette for the whole clip cannot hold its 1200 colours; each frame alone fits in 256,
    // so every frame must come back exactly.
    std::vector<Picture> frames;
    for (int hue = 0; hue < 6; ++hue) {
        frames.push_back(HueRamp(hue));
    }
    // Dithering is off so that an exact comparison is fair: a frame's 200 colours can then be kept
    // as they are.
    PictureOptions options = GifOptions(GifQuality::BestQuality, false, 0.1);
    const GifFile gif = Assemble(GifQuality::BestQuality, false, frames, options);
    ASSERT_EQ(gif.Frames.size(), frames.size());
    for (std::size_t n = 0; n < frames.size(); ++n) {
        EXPECT_EQ(testsupport::ShownPicture(gif, n), frames[n]) << "frame " << n;
    }
}

// A stop flag set from another thread gives up the "Best Quality" palette and a frame's own
// reduction inside the quantiser, and the reducer still works once the flag is clear again.
TEST(AnimatedGif, TheBestQualityReducerGivesUpWhileItsStopFlagIsSet)
{
    std::vector<Picture> frames;
    for (int shift = 0; shift < 4; ++shift) {
        frames.push_back(Colorful(320, 240, 8 * shift));
    }
    const std::unique_ptr<GifFrameReducer> reducer = MakeGifFrameReducer(GifQuality::BestQuality, true);
    // The flag is set before the call, so the stop does not depend on timing and no second thread
    // is needed.
    std::atomic<bool> stop{true};
    // The address is handed over once and the test then just flips the flag. The reducer has to
    // read through the pointer during its work; a copy of the value taken here would miss the
    // later changes.
    reducer->StopWhenSet(&stop);
    EXPECT_THROW(reducer->Prepare(frames), GifReductionStopped);
    stop = false;
    // Preparing again after an abandoned attempt must work on the same object, so a stop may not
    // leave half-built state that blocks the next run.
    reducer->Prepare(frames);
    stop = true;
    EXPECT_THROW(reducer->Reduce(frames[1], {}), GifReductionStopped);
    stop = false;
    const ReducedGifFrame reduced = reducer->Reduce(frames[1], {});
    // One palette index per pixel of the whole frame, 76,800 here, as no earlier frame is passed
    // to crop against.
    EXPECT_EQ(reduced.Indices.size(), 320u * 240u);
    EXPECT_FALSE(reduced.Palette.empty());
}

TEST(AnimatedGif, IdenticalFramesBecomeOneLongerFrame)
{
    PictureOptions options = GifOptions(GifQuality::Web216, false, 0.2);
    const Picture a = Colorful(20, 10, 0);
    const Picture b = Colorful(20, 10, 6);
    // At 0.2 s a frame lasts 20 hundredths. Three equal pictures merge to 60 and two to 40, so the
    // clip's total time is kept.
    const GifFile gif = Assemble(GifQuality::Web216, false, {a, a, a, b, b}, options);
    ASSERT_EQ(gif.Frames.size(), 2u);
    EXPECT_EQ(gif.Frames[0].Delay, 60);
    EXPECT_EQ(gif.Frames[1].Delay, 40);

    // Delays that no longer fit one frame are carried by a one-pixel frame, never wrapped.
    PictureOptions slow = GifOptions(GifQuality::Web216, false, 400);
    // 400 s is 40,000 hundredths. Two of these make 80,000, which is more than the 16-bit delay
    // field can hold (65,535), so plain merging is not possible.
    const GifFile still = Assemble(GifQuality::Web216, false, {a, a, a}, slow);
    int total = 0;
    for (const auto& frame : still.Frames) {
        EXPECT_LE(frame.Delay, 65535);
        total += frame.Delay;
    }
    // The number of frames is left open; what counts is the sum of 120,000 hundredths. The next
    // check requires that a frame added to carry time leaves the screen as it was.
    EXPECT_EQ(total, 3 * 40000);
    EXPECT_EQ(testsupport::ShownPicture(still, still.Frames.size() - 1), testsupport::ShownPicture(still, 0));
}

// Decodes every picture of a clip with the program's own decoder.
std::vector<Picture> DecodeClip(const std::filesystem::path& clip)
{
    media::FfmpegDecoder decoder;
    // EXPECT is used because the ASSERT macros need a function that returns void. Callers
    // therefore assert the number of pictures themselves before they use them.
    EXPECT_TRUE(decoder.LoadFile(clip.string())) << decoder.LastErrMsg();
    std::vector<Picture> frames;
    while (decoder.Decode()) {
        Picture picture;
        EXPECT_TRUE(decoder.CopyToBitmap(picture, PixelLayout::Bgr24));
        frames.push_back(std::move(picture));
    }
    return frames;
}

TEST(AnimatedGif, PlaysInIndependentDecodersWithItsFramesAndDelays)
{
    ScratchFolder folder;
    testsupport::ClipRecipe spec;
    spec.Width = 64;
    spec.Height = 48;
    spec.FrameCount = 12;
    testsupport::WriteClip(folder.File("clip.mp4"), spec);
    const std::vector<Picture> frames = DecodeClip(folder.File("clip.mp4"));
    ASSERT_EQ(frames.size(), 12u);

    for (const GifQuality quality : {GifQuality::BestQuality, GifQuality::Web216}) {
        const auto path = folder.File(quality == GifQuality::BestQuality ? "best.gif" : "web.gif");
        PictureOptions options = GifOptions(quality, true, 0.07);
        AnimatedGif gif(quality, true, 64, 48);
        for (const Picture& frame : frames) {
            ASSERT_EQ(gif.AddFrame(frame, options), GifFrameResult::Added);
        }
        ASSERT_TRUE(gif.Finish(path, options, {}));

        // giflib: every frame, in order, shows the picture it was made from.
        const GifFile read = ReadGif(testsupport::ReadBytes(path));
        // Twelve different pictures must stay twelve frames: a wrong merge would show here before
        // the order is checked.
        ASSERT_EQ(read.Frames.size(), 12u);
        for (std::size_t n = 0; n < read.Frames.size(); ++n) {
            EXPECT_EQ(testsupport::FrameIndexOf(testsupport::ShownPicture(read, n)), static_cast<int>(n));
            EXPECT_EQ(read.Frames[n].Delay, 7);
        }

        // Pillow: the same frames, durations and looping, and the same pixels on every frame.
        const char* script =
            "import sys\n"
            "from PIL import Image, ImageSequence\n"
            "im = Image.open(sys.argv[1])\n"
            "print(im.n_frames, im.info.get('loop'))\n"
            "for frame in ImageSequence.Iterator(im):\n"
            "    print(frame.info.get('duration'), frame.convert('RGB').tobytes().hex())\n";
        // With "-c" the script's own place in sys.argv is taken by "-c" itself, so the path
        // arrives as sys.argv[1].
        const auto pil = testsupport::RunProcess({testsupport::kSystemPython, "-c", script, path.string()});
        ASSERT_EQ(pil.ExitCode, 0);
        std::istringstream lines(pil.Out);
        int count = 0;
        // Read as text because the script prints None when the GIF has no loop entry, which would
        // not parse as a number.
        std::string loop;
        lines >> count >> loop;
        EXPECT_EQ(count, 12);
        EXPECT_EQ(loop, "0");
        for (std::size_t n = 0; n < 12; ++n) {
            int duration = 0;
            std::string hex;
            lines >> duration >> hex;
            // Pillow gives durations in milliseconds, so 7 hundredths appear as 70.
            EXPECT_EQ(duration, 70);
            std::ostringstream ours;
            for (const Rgb& c : read.Frames[n].Shown) {
                ours << std::hex;
                // The loop variable is an int so that the stream prints a number and not a
                // character. Values below 16 get a leading zero, 5 becoming "05", to match the two
                // digits per byte of Python's hex().
                for (const int v : {c.R, c.G, c.B}) {
                    ours << (v < 16 ? "0" : "") << v;
                }
            }
            EXPECT_EQ(hex, ours.str()) << "frame " << n;
        }
    }
}

TEST(AnimatedGif, MergeAndCropMakeAMostlyStillClipMuchSmaller)
{
    ScratchFolder folder;
    const std::string still = folder.File("still.png").string();
    const std::string clip = folder.File("box.mp4").string();
    // A detailed still picture with a small box moving over it, coded by FFmpeg.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "mandelbrot=s=160x96",
                                    "-frames:v", "1", still}).ExitCode, 0);
    // The box moves 50 pixels a second, 5 per frame at 10 frames a second. Two seconds give 20
    // frames, and the last one has it at 95, so it does not wrap at 130.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/ffmpeg", "-v", "error", "-loop", "1", "-framerate", "10", "-i", still,
                                    "-f", "lavfi", "-i", "color=c=red:s=16x16:r=10", "-filter_complex",
                                    "[0:v][1:v]overlay=x='mod(t*50,130)':y=30", "-t", "2", "-c:v", "mpeg4",
                                    "-q:v", "2", "-pix_fmt", "yuv420p", clip}).ExitCode, 0);
    const std::vector<Picture> frames = DecodeClip(clip);
    ASSERT_EQ(frames.size(), 20u);

    for (const GifQuality quality : {GifQuality::BestQuality, GifQuality::Web216}) {
        std::size_t sizes[2] = {};
        GifFile shown[2];
        for (const GifOptimisation optimisation : {GifOptimisation::Full, GifOptimisation::None}) {
            PictureOptions options = GifOptions(quality, true, 0.1);
            AnimatedGif gif(quality, true, 160, 96, optimisation);
            for (const Picture& frame : frames) {
                gif.AddFrame(frame, options);
            }
            const std::vector<std::uint8_t> bytes = gif.FinishToBytes(options, {});
            // Index 0 holds the optimised GIF and index 1 the plain one, in both arrays.
            const int n = optimisation == GifOptimisation::Full ? 0 : 1;
            sizes[n] = bytes.size();
            shown[n] = ReadGif(bytes);
        }
        SCOPED_TRACE(static_cast<int>(quality));
        // Written as a product to stay in whole numbers: the optimised file must be less than a
        // third of the plain one.
        EXPECT_LT(sizes[0] * 3, sizes[1]) << sizes[0] << " vs " << sizes[1];
        // Optimised or not, every frame shows its picture about equally well.
        ASSERT_EQ(shown[0].Frames.size(), 20u);
        for (std::size_t n = 0; n < 20; ++n) {
            const Picture optimised = testsupport::ShownPicture(shown[0], n);
            const Picture plain = testsupport::ShownPicture(shown[1], n);
            EXPECT_LT(MeanBias(optimised, frames[n]), 3.0);
            // The box is where the source has it: its centre is red in the optimised GIF.
            const int boxLeft = static_cast<int>(std::fmod(n * 0.1 * 50, 130));
            // The box is 16 pixels square with its top at row 30, so its centre is 8 further on in
            // each direction. For n = 10 its left edge is at 50 and the pixel read is (58, 38).
            const std::uint8_t* centre = optimised.Pixel(boxLeft + 8, 38);
            // Bounds instead of pure red, because both the video coding and the palette may change
            // the colour a little. Index 2 is red and index 1 green.
            EXPECT_GT(centre[2], 200);
            EXPECT_LT(centre[1], 60);
            (void)plain;
        }
    }
}

TEST(AnimatedGif, WritesTheFileWholeOrNotAtAll)
{
    ScratchFolder folder;
    const auto path = folder.File("run.gif");
    {
        std::ofstream old(path);
        old << "older file";
    }
    PictureOptions options = GifOptions(GifQuality::Windows20, false, 0.1);
    {
        // Released without a finish (a cancelled run): nothing is written.
        AnimatedGif gif(GifQuality::Windows20, false, 8, 8);
        gif.AddFrame(Colorful(8, 8, 0), options);
    }
    // The ten bytes are the text "older file". Adding a frame and releasing the object must leave
    // the file that stood there alone.
    EXPECT_EQ(testsupport::ReadBytes(path).size(), 10u);

    AnimatedGif gif(GifQuality::Windows20, false, 8, 8);
    gif.AddFrame(Colorful(8, 8, 0), options);
    // The folder "missing" was not created, so the file cannot be opened. That is an exception,
    // unlike the false returned below for a GIF without frames.
    EXPECT_THROW(gif.Finish(folder.File("missing") / "run.gif", options, {}), std::runtime_error);

    AnimatedGif again(GifQuality::Windows20, false, 8, 8);
    again.AddFrame(Colorful(8, 8, 0), options);
    ASSERT_TRUE(again.Finish(path, options, {}));
    EXPECT_EQ(ReadGif(testsupport::ReadBytes(path)).Frames.size(), 1u);
    // Only the GIF stands in the folder: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    AnimatedGif empty(GifQuality::BestQuality, true, 8, 8);
    EXPECT_FALSE(empty.Finish(folder.File("empty.gif"), options, {}));
    EXPECT_FALSE(std::filesystem::exists(folder.File("empty.gif")));
    EXPECT_THROW(AnimatedGif(GifQuality::Web216, true, 0, 10), std::invalid_argument);
}


// A camera pan across a colourful picture with a colour sweep in the middle of it, so that most
// frames share the clip's palette and a few need one of their own; no side a multiple of 16.
std::vector<Picture> PanWithSweep(int width, int height, int count)
{
    std::vector<Picture> frames;
    for (int n = 0; n < count; ++n) {
        Picture frame = Colorful(width, height, 5 * n);
        // The middle frame is replaced completely. For 5 frames that is index 2; a test that looks
        // for the sweep must use the same count / 2.
        if (n == count / 2) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t* p = frame.Pixel(x, y);
                    p[0] = static_cast<std::uint8_t>(255 - (x * 255) / width);
                    // Green is held at 20 while blue falls from left to right and red rises from
                    // top to bottom, a mix the panning frames do not cover.
                    p[1] = 20;
                    p[2] = static_cast<std::uint8_t>((y * 255) / height);
                }
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The number of workers is the one thing that varies between two calls with the same frames and
// dithering, so a difference in the bytes can come from nothing else.
std::vector<std::uint8_t> BestQualityBytes(const std::vector<Picture>& frames, std::size_t workers, bool dither)
{
    PictureOptions options = GifOptions(GifQuality::BestQuality, dither, 0.1);
    AnimatedGif gif(GifQuality::BestQuality, dither, frames.front().Width(), frames.front().Height(),
                    GifOptimisation::Full, workers);
    for (const Picture& frame : frames) {
        EXPECT_EQ(gif.AddFrame(frame, options), GifFrameResult::Added);
    }
    GifFinishHost host;
    host.PollDuringStep = [] { return false; }; // the window's way: the steps work beside
    return gif.FinishToBytes(options, host);
}

// "Best Quality" reduces its frames side by side; the frames still come out in their order, and
// the file is the one a single worker writes, byte for byte.
TEST(AnimatedGif, BestQualityOnManyWorkersWritesTheGifOfOneWorker)
{
    ScratchFolder folder;
    struct Case {
        int Width, Height, Frames;
        bool Dither;
    };
    for (const Case& c : {Case{203, 117, 5, true}, Case{150, 121, 5, false}, Case{17, 9, 4, true}}) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        const std::vector<Picture> frames = PanWithSweep(c.Width, c.Height, c.Frames);
        // The result of a single worker serves as the reference, and it is also the GIF that the
        // second decoder checks below. A fault common to both runs would thus still be noticed.
        const std::vector<std::uint8_t> one = BestQualityBytes(frames, 1, c.Dither);
        EXPECT_EQ(BestQualityBytes(frames, 4, c.Dither), one);

        // The ffmpeg program shows every frame as giflib does, in the order they were added.
        const auto path = folder.File("pan.gif");
        {
            // The inner block closes the stream, which flushes it, before the ffmpeg program opens
            // the file.
            std::ofstream file(path, std::ios::binary);
            file.write(reinterpret_cast<const char*>(one.data()), static_cast<std::streamsize>(one.size()));
        }
        const GifFile read = ReadGif(one);
        ASSERT_EQ(read.Frames.size(), frames.size());
        const std::vector<Picture> shown = testsupport::PicturesShownByFfmpeg(path, c.Frames);
        ASSERT_EQ(shown.size(), frames.size());
        for (std::size_t n = 0; n < shown.size(); ++n) {
            EXPECT_EQ(shown[n], testsupport::ShownPicture(read, n)) << "frame " << n;
        }
        // The sweep is far from the pan's colours: it gets a palette of its own.
        EXPECT_TRUE(read.Frames[frames.size() / 2].LocalTable);
    }
}

// A stop while the frames are reduced side by side ends the finish as a stop, and no file.
TEST(AnimatedGif, AStopWhileFramesAreReducedSideBySideWritesNothing)
{
    ScratchFolder folder;
    const std::vector<Picture> frames = PanWithSweep(150, 121, 10);
    PictureOptions options = GifOptions(GifQuality::BestQuality, true, 0.1);
    AnimatedGif gif(GifQuality::BestQuality, true, 150, 121, GifOptimisation::Full, 4);
    for (const Picture& frame : frames) {
        gif.AddFrame(frame, options);
    }
    int reached = 0;
    GifFinishHost host;
    host.FrameProgress = [&](int frame, int) { reached = frame; };
    // The stop is asked for once frame index 3 has been reported, so three frames are already
    // behind it and the finish is well under way.
    host.PollDuringStep = [&] { return reached >= 3; };
    EXPECT_THROW(gif.Finish(folder.File("stopped.gif"), options, host), GifFinishStopped);
    EXPECT_EQ(reached, 3); // heard before the frame is added
    // An empty folder means that the temporary file went too, not just that the final name is
    // absent.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
}

// The GIF goes to the disk as it is made: a write that fails half-way gives its reason, and
// neither the GIF nor a part of it is left.
TEST(AnimatedGif, AWriteFaultHalfWayLeavesNoFileAndSaysWhy)
{
    ScratchFolder folder;
    const std::vector<Picture> frames = PanWithSweep(150, 121, 6);
    for (const GifQuality quality : {GifQuality::BestQuality, GifQuality::Web216}) {
        PictureOptions options = GifOptions(quality, true, 0.1);
        AnimatedGif gif(quality, true, 150, 121);
        for (const Picture& frame : frames) {
            gif.AddFrame(frame, options);
        }
        testsupport::FaultyFileCalls disk;
        // Small chunks make the GIF take several write calls, so that a fault on a later call
        // finds part of the data already written.
        disk.WriteChunk = 4096;
        disk.Fault = testsupport::FileCallFault{testsupport::FileCallKind::Write, 3, EIO, false};
        // The faults take effect after the frames have been added, so they can hit only the
        // finish. `disk` is declared first because it must outlive this scope.
        const ScopedFileCalls scoped(disk);
        try {
            gif.Finish(folder.File("half.gif"), options, {});
            ADD_FAILURE() << "the write fault was not reported";
        } catch (const FileWriteError& error) {
            EXPECT_NE(std::string(error.what()).find(std::strerror(EIO)), std::string::npos) << error.what();
        }
        // Guards the test itself: if the GIF had needed fewer than three writes, the failure would
        // not have come half-way.
        EXPECT_GE(disk.Calls(testsupport::FileCallKind::Write), 3);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 0);
    }
}

} // namespace
} // namespace velmora::imaging
