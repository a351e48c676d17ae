// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/OutputNaming.h"

#include <gtest/gtest.h>

namespace velmora::run {
namespace {

// Checks the path of each output picture and the wording of the question asked before overwriting
// one. A path is put together in steps: the video's path gives the base name, the format's index
// gives the extension, and PictureFileName joins both with the folder and the padded number. The
// struct holds one row of such inputs with the path expected from them.
struct NameCase {
    const char* video;
    std::int32_t number;
    std::int32_t count;
    int format;
    const char* expected;
};

TEST(OutputNaming, PicturesAreNumberedWithTheCountsDigits)
{
    // The width comes from the count, not the highest number: 10 pictures run from 00 to 09. Just
    // the last extension is dropped, so holiday.final.mp4 keeps holiday.final.
    const NameCase cases[] = {
        {"/v/clip.avi", 0, 10, 0, "/out/OutputPics/clip00.jpg"},
        {"/v/clip.avi", 9, 10, 0, "/out/OutputPics/clip09.jpg"},
        {"/v/clip.avi", 0, 1000, 7, "/out/OutputPics/clip0000.png"},
        {"/v/clip.avi", 999, 1000, 7, "/out/OutputPics/clip0999.png"},
        {"/v/clip.avi", 8, 9, 1, "/out/OutputPics/clip8.bmp"},
        {"/v/movie", 3, 12, 7, "/out/OutputPics/movie03.png"},
        {"/v/holiday.final.mp4", 5, 250, 4, "/out/OutputPics/holiday.final005.tga"},
        {"/v/clip.mp4", 17, 40, 2, "/out/OutputPics/clip.gif"},
        {"/v/clip.mp4", 17, 40, 3, "/out/OutputPics/clip17.gif"},
        {"/v/clip.mp4", 1, 40, 42, "/out/OutputPics/clip01.gif"},
    };
    for (const auto& c : cases) {
        // Format 2 puts all pictures into one animated file, so its name has no number; format 3
        // is also a gif but numbers its files.
        const bool animated = c.format == 2;
        EXPECT_EQ(PictureFileName("/out", PictureBaseName(c.video), c.number, c.count,
                                  OutputExtensionFor(c.format), animated),
                  c.expected)
            << c.video << " #" << c.number;
    }
}

TEST(OutputNaming, ExtensionsFollowTheFormatList)
{
    const char* expected[] = {"jpg", "bmp", "gif", "gif", "tga", "tif", "pcx", "png", "ico",
                              "webp", "avif", "jxl", "webp", "png"};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(OutputExtensionFor(i), expected[i]);
    }
    // Indexes on either side of the list fall back to gif instead of failing.
    EXPECT_EQ(OutputExtensionFor(-1), "gif");
    EXPECT_EQ(OutputExtensionFor(14), "gif");
}

TEST(OutputNaming, LongNamesAreShortenedInTheOverwriteQuestion)
{
    const std::string forty(36, 'a');                // 36 + ".jpg" = 40 characters
    // Exactly 40 characters is still shown whole, and the empty hint says nothing was cut.
    const auto whole = MakeOverwriteQuestion("/o/OutputPics/" + forty + ".jpg");
    EXPECT_EQ(whole.ShownName, forty + ".jpg");
    EXPECT_TRUE(whole.Hint.empty());
    EXPECT_EQ(whole.Message, forty + ".jpg\nalready exist,overwrite currently file?");

    const std::string longName = std::string(41, 'b') + ".jpg"; // 45 characters
    const auto cut = MakeOverwriteQuestion("/o/OutputPics/" + longName);
    // The extension is cut away too, so the hint carries the full name.
    EXPECT_EQ(cut.ShownName, std::string(40, 'b') + "...");
    EXPECT_EQ(cut.Hint, longName);

    // Characters, not bytes: 41 two-byte letters are cut after the 40th letter.
    std::string umlauts;
    for (int i = 0; i < 41; ++i) {
        umlauts += "\xC3\xA4";
    }
    const auto cutUtf8 = MakeOverwriteQuestion("/o/" + umlauts);
    // 40 letters of two bytes each make 80 bytes; a cut by bytes would keep 20 letters.
    EXPECT_EQ(cutUtf8.ShownName, umlauts.substr(0, 80) + "...");
}

} // namespace
} // namespace velmora::run
