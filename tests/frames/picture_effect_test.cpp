// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/PictureEffect.h"

#include "EffectPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using imaging::Picture;
using imaging::PixelLayout;
using testsupport::Filled;
using testsupport::GetPixel;
using testsupport::Grey;
using testsupport::PaddingKept;
using testsupport::Rgb;

// Checks the effects whose result for a pixel does not depend on its neighbours, mostly through a
// table of one colour in and one colour out. Each table row becomes a parameterised test that
// fills a picture, runs ApplyPictureEffect on it in place and reads back every pixel. Brighten is
// also held against its formula over the whole range of levels, while Noise, being random, is
// checked by its range, its spread and its independence between calls and threads. Loops over
// effects cast 0 .. PictureEffectCount - 1 to the enum, so the enumerators must be contiguous from
// 0.
constexpr PixelLayout BothLayouts[] = {PixelLayout::Bgrx32, PixelLayout::Bgr24};

TEST(EffectCaptions, EveryEffectHasItsCaption)
{
    // Listed in enumerator order, since the index is cast straight to PictureEffect. A new or
    // moved effect must change this list in the same place.
    const std::vector<std::string> captions{"None", "Black/White", "GrayScale", "Emboss", "Invert", "Blur",
                                            "Sharpen", "Noise", "Brighten", "Red", "Green", "Blue"};
    // Fatal on purpose: with fewer captions than effects, the loop below would index past the end
    // of the vector.
    ASSERT_EQ(captions.size(), static_cast<std::size_t>(PictureEffectCount));
    for (int index = 0; index < PictureEffectCount; ++index) {
        EXPECT_EQ(EffectCaption(static_cast<PictureEffect>(index)), captions[static_cast<std::size_t>(index)]);
    }
}

TEST(EffectCaptions, EveryEffectLeavesAnEmptyPictureAlone)
{
    for (int index = 0; index < PictureEffectCount; ++index) {
        for (PixelLayout layout : BothLayouts) {
            // No columns, no rows, and a default-built picture. The loop variable is a copy, so
            // the effect may write to it.
            for (Picture picture : {Picture(0, 5, layout), Picture(5, 0, layout), Picture()}) {
                const Picture before = picture;
                ApplyPictureEffect(static_cast<PictureEffect>(index), picture);
                EXPECT_EQ(picture, before);
            }
        }
    }
}

// One pixel colour in, one out, for the effects that work pixel by pixel. A case without a layout
// holds for both.
struct PixelCase {
    // Looked up through EffectNamed, so it must match the effect's caption letter for letter.
    const char* caption;
    std::optional<PixelLayout> onlyLayout;
    Rgb in;
    Rgb out;
};

// GoogleTest finds this operator by argument-dependent lookup and prints a failing case with it
// instead of dumping its raw bytes, so it has to stay in the namespace of PixelCase.
std::ostream& operator<<(std::ostream& out, const PixelCase& c)
{
    return out << c.caption << ' ' << (c.onlyLayout ? testsupport::LayoutName(*c.onlyLayout) : "both") << ' ' << c.in;
}

constexpr std::optional<PixelLayout> Both = std::nullopt;
constexpr std::optional<PixelLayout> FrameOnly = PixelLayout::Bgrx32;
constexpr std::optional<PixelLayout> PictureOnly = PixelLayout::Bgr24;

// The weighted GrayScale rows drop the fraction: {10, 20, 30} gives (210 + 1420 + 240) / 100 =
// 18.7, hence 18. In the Black/White rows s counts 77 per red level and 150 per green level (255 *
// 77 = 19635, 255 * 150 = 38250), and the switch to white falls between grey 127 and grey 128.
const PixelCase PixelCases[] = {
    {"None", Both, {10, 20, 30}, {10, 20, 30}},
    // Equal thirds with the grey ramp (preview and encoder frames).
    {"GrayScale", FrameOnly, {200, 100, 50}, Grey(115)},
    {"GrayScale", FrameOnly, {10, 20, 30}, Grey(18)},
    {"GrayScale", FrameOnly, {255, 255, 255}, Grey(255)},
    {"GrayScale", FrameOnly, {128, 128, 128}, Grey(128)},
    {"GrayScale", FrameOnly, {0, 0, 0}, Grey(0)},
    {"GrayScale", FrameOnly, {3, 3, 3}, Grey(2)},           // n = 3
    {"GrayScale", FrameOnly, {255, 255, 250}, Grey(253)},   // n = 85 + 85 + 84 = 254
    // 21/71/8 weights (working picture of the run and the capture).
    {"GrayScale", PictureOnly, {200, 100, 50}, Grey(117)},
    {"GrayScale", PictureOnly, {10, 20, 30}, Grey(18)},
    {"GrayScale", PictureOnly, {255, 255, 255}, Grey(255)},
    {"GrayScale", PictureOnly, {0, 0, 255}, Grey(20)},
    {"Black/White", Both, Grey(127), Grey(0)},
    {"Black/White", Both, Grey(128), Grey(255)},
    {"Black/White", Both, {255, 0, 0}, Grey(0)},            // s = 19635
    {"Black/White", Both, {0, 255, 0}, Grey(255)},          // s = 38250
    {"Black/White", Both, {0, 0, 255}, Grey(0)},
    {"Black/White", Both, Grey(255), Grey(255)},
    {"Brighten", Both, Grey(0), Grey(0)},
    {"Brighten", Both, Grey(1), Grey(2)},
    {"Brighten", Both, Grey(64), Grey(112)},
    {"Brighten", Both, Grey(128), Grey(192)},
    {"Brighten", Both, Grey(200), Grey(243)},
    {"Brighten", Both, Grey(254), Grey(255)},
    {"Brighten", Both, Grey(255), Grey(255)},
    {"Brighten", Both, {0, 64, 255}, {0, 112, 255}},
    {"Invert", Both, {0, 100, 255}, {255, 155, 0}},
    {"Red", Both, {10, 20, 30}, {10, 0, 0}},
    {"Green", Both, {10, 20, 30}, {0, 20, 0}},
    {"Blue", Both, {10, 20, 30}, {0, 0, 30}},
};

// The effect the table names by its caption.
PictureEffect EffectNamed(std::string_view caption)
{
    for (int index = 0; index < PictureEffectCount; ++index) {
        if (EffectCaption(static_cast<PictureEffect>(index)) == caption) {
            return static_cast<PictureEffect>(index);
        }
    }
    // A non-fatal failure, because GoogleTest's fatal ones can only be used in functions returning
    // void. The test is already marked as failed when None is handed back to let it run on.
    ADD_FAILURE() << "no effect " << caption;
    return PictureEffect::None;
}

// Holds no state; it only ties the TEST_P below to the PixelCase parameter.
class PixelEffect : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelEffect, TurnsEveryPixelOfTheColourIntoTheResult)
{
    const PixelCase& c = GetParam();
    for (PixelLayout layout : BothLayouts) {
        if (c.onlyLayout && *c.onlyLayout != layout) {
            continue;
        }
        // Wide enough for the loops' bulk and their tails.
        Picture picture = Filled(layout, 37, 3, c.in);
        ApplyPictureEffect(EffectNamed(c.caption), picture);
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                // Fatal, so a wrong effect reports its first bad pixel rather than up to 37 * 3 =
                // 111 of them.
                ASSERT_EQ(GetPixel(picture, x, y), c.out) << testsupport::LayoutName(layout) << " at " << x << ',' << y;
            }
        }
        EXPECT_TRUE(PaddingKept(picture));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PixelEffect, ::testing::ValuesIn(PixelCases));

TEST(Brighten, IsTheRoundedScreenBlendForEveryLevel)
{
    // One row in which x is also the grey level, so a single call covers all 256 inputs.
    Picture picture(256, 1, PixelLayout::Bgr24);
    for (int level = 0; level < 256; ++level) {
        testsupport::SetPixel(picture, level, 0, Grey(level));
    }
    ApplyPictureEffect(PictureEffect::Brighten, picture);
    for (int level = 0; level < 256; ++level) {
        // Level 64 gives 255 - 191 * 191 / 255 = 111.94, rounded to 112 as in the table. No level
        // lands exactly on a half: that would need twice a square to equal an odd multiple of 255.
        // The expected value therefore does not hang on how ties are rounded.
        const double screen = 255.0 - (255.0 - level) * (255.0 - level) / 255.0;
        EXPECT_EQ(GetPixel(picture, level, 0), Grey(static_cast<int>(std::lround(screen)))) << level;
    }
}

TEST(Noise, AddsOneOffsetPerPixelWithinRangeToAllThreeChannels)
{
    // Green at 128 never clamps, so it shows the pixel's offset; red at 5 and blue at 250 clamp
    // for the offsets that would leave 0 .. 255.
    const Rgb colour{5, 128, 250};
    for (PixelLayout layout : BothLayouts) {
        Picture picture = Filled(layout, 64, 64, colour);
        ApplyPictureEffect(PictureEffect::Noise, picture);
        std::set<int> offsetsSeen;
        int neighboursEqual = 0;
        // Outside -25 .. 24, so the first pixel can't count as a repeat.
        int previousOffset = 1000;
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                const Rgb c = GetPixel(picture, x, y);
                const int offset = c.g - colour.g;
                ASSERT_GE(offset, -25);
                ASSERT_LE(offset, 24);
                // The offset read from green must explain red and blue as well, which fails if the
                // channels draw separately. With -25, red is 5 - 25 = -20 and clamps to 0; with
                // 24, blue is 274 and clamps to 255.
                ASSERT_EQ(c.r, std::clamp(colour.r + offset, 0, 255));
                ASSERT_EQ(c.b, std::clamp(colour.b + offset, 0, 255));
                offsetsSeen.insert(offset);
                neighboursEqual += offset == previousOffset ? 1 : 0;
                previousOffset = offset;
            }
        }
        // 4096 draws from 50 values: every value turns up, and a neighbour repeats about 1 in 50.
        EXPECT_EQ(offsetsSeen.size(), 50U) << testsupport::LayoutName(layout);
        // Even draws would give about 4095 / 50 = 82 repeats. The bound of 300 leaves ample room
        // for chance, yet catches an offset shared by runs of neighbouring pixels.
        EXPECT_LT(neighboursEqual, 300) << testsupport::LayoutName(layout);
        EXPECT_TRUE(PaddingKept(picture));
    }
}

TEST(Noise, DrawsAfreshOnEveryCallAndOnEveryThread)
{
    const Picture source = Filled(PixelLayout::Bgrx32, 32, 8, Grey(128));
    Picture first = source;
    Picture second = source;
    ApplyPictureEffect(PictureEffect::Noise, first);
    ApplyPictureEffect(PictureEffect::Noise, second);
    // Fails if the generator is seeded the same way on each call. Over 256 pixels, two independent
    // draws practically never agree.
    EXPECT_NE(first, second);

    // The encoder applies effects on its own thread while the window does on the main one.
    Picture onWorker = source;
    // The worker touches only onWorker, which was copied before the thread started, and the main
    // thread writes only onMain, so the pictures themselves are not shared between the two running
    // calls.
    std::thread worker([&onWorker] { ApplyPictureEffect(PictureEffect::Noise, onWorker); });
    Picture onMain = source;
    ApplyPictureEffect(PictureEffect::Noise, onMain);
    // Must come before onWorker is read below; otherwise the comparison would race with the
    // worker's writes.
    worker.join();
    // Shows that the worker's call did change its picture; without it, an effect that did nothing
    // on that thread would still pass the next check.
    EXPECT_NE(onWorker, source);
    // Would fail if each thread had its own generator but all of them started from the same seed.
    EXPECT_NE(onWorker, onMain);
}

} // namespace
} // namespace velmora
