// SPDX-License-Identifier: GPL-3.0-or-later
// File names as texts and back: UTF-8 reads as itself, every other byte survives the way there
// and back.

#include "imaging/LocalFileName.h"

#include <gtest/gtest.h>

namespace velmora::imaging {
namespace {

TEST(LocalFileNameTest, EveryByteStringComesBackWhole)
{
    struct Case {
        std::string Bytes;
        bool Utf8; // read as UTF-8 is, with no byte held apart
    };
    const Case cases[] = {
        {"", true},
        {"/home/ann/holiday 1.mp4", true},
        {"caf\xC3\xA9.mp4", true},             // é in UTF-8
        {"\xF0\x9F\x8E\xA5 clip.mkv", true},    // a character beyond the 16-bit range
        {"caf\xE9.mp4", false},                 // é in Latin-1
        {"\xFF\xFE\x80", false},                // bytes that start nothing
        {"\xC0\xAF", false},                    // an overlong "/"
        {"\xED\xA0\x80", false},                // a surrogate written as UTF-8
        {"\xE2\x82", false},                    // a sequence cut short
        {"\xF4\x90\x80\x80", false},            // beyond U+10FFFF
        {"a\xE9\xC3\xA9\xE9z", false},          // both kinds side by side
    };
    for (const Case& c : cases) {
        const QString text = LocalFileNameText(c.Bytes);
        EXPECT_EQ(LocalFileNameBytes(text), c.Bytes) << c.Bytes;
        if (c.Utf8) {
            EXPECT_EQ(text, QString::fromUtf8(c.Bytes.data(), static_cast<qsizetype>(c.Bytes.size()))) << c.Bytes;
        }
    }
    // A byte that is no UTF-8 is one lone surrogate, U+DC00 plus the byte.
    const QString latin = LocalFileNameText("caf\xE9");
    ASSERT_EQ(latin.size(), 4);
    EXPECT_EQ(latin.at(3).unicode(), 0xDCE9);
    // A text from elsewhere goes out as UTF-8, a lone surrogate of its own as U+FFFD.
    EXPECT_EQ(LocalFileNameBytes(QString::fromUtf8("gr\xC3\xBC\xC3\x9F")), "gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(LocalFileNameBytes(QString(QChar(0xD800))), "\xEF\xBF\xBD");
}

} // namespace
} // namespace velmora::imaging
