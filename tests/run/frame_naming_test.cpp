// SPDX-License-Identifier: GPL-3.0-or-later
// The name template, the frame lists and the index's texts.
#include "run/FrameChoice.h"
#include "run/FrameIndex.h"
#include "run/OutputNaming.h"
#include "run/PictureNames.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace velmora::run {
namespace {

// Checks how pictures are named, how frames are chosen and how both are recorded, by comparing
// literal inputs with exact texts and numbers. A name template is checked when it is constructed
// and then rendered for one picture at a time. Frame lists are parsed into ranges, ChooseFrames
// matches ranges or times against the stream's frame stamps, and FrameIndexBytes turns picture
// records into CSV or JSON. Refused input is expected as std::invalid_argument. The tests share no
// state, so their order does not matter.
TEST(PictureNameTemplate, FieldsAreFilledAndTheDefaultGivesTheUsualNames)
{
    struct Case {
        const char* Template;
        std::int32_t Number;
        std::int32_t Count;
        std::int64_t Frame;
        std::int64_t TimeUs;
        const char* Expected;
    };
    // {n} is padded to the digits of the count, so 7 of 250 gives 007 and 4 of 20 gives 04, while
    // {frame} is padded just when a width is given. Times are cut to milliseconds, not rounded:
    // 3'723'456'789 microseconds is 01-02-03.456, and 999 microseconds is still .000.
    const Case cases[] = {
        {"{base}{n}", 7, 250, 1234, 0, "clip007"},
        {"{base}{n}", 0, 1, 0, 0, "clip0"},
        {"{base}_{frame:06}", 3, 10, 1234, 0, "clip_001234"},
        {"{base}_{frame}", 3, 10, 1234, 0, "clip_1234"},
        {"{frame:2}x", 0, 10, 5, 0, ""}, // refused below: the width needs its zero
        {"{base}-{time}-{n}", 2, 100, 9, 3'723'456'789, "clip-01-02-03.456-002"},
        {"{time}_{frame:03}", 0, 1, 1, 999, "00-00-00.000_001"},
        {"{n}{n}", 4, 20, 0, 0, "0404"},
    };
    for (const Case& c : cases) {
        if (std::string(c.Expected).empty()) {
            EXPECT_THROW(PictureNameTemplate{c.Template}, std::invalid_argument) << c.Template;
            continue;
        }
        EXPECT_EQ(PictureNameTemplate(c.Template).Render("clip", c.Number, c.Count, c.Frame, c.TimeUs), c.Expected)
            << c.Template;
    }
    // The default template is exactly today's numbering, for every count.
    for (const std::int32_t count : {1, 9, 10, 11, 100, 12345}) {
        const std::string full = PictureFileName("/o", "clip", count - 1, count, "png", false);
        // Render gives the bare name, so the folder and extension are added here to match the full
        // path from PictureFileName.
        EXPECT_EQ("/o/OutputPics/" + PictureNameTemplate().Render("clip", count - 1, count, 0, 0) + ".png", full);
    }
}

TEST(PictureNameTemplate, TemplatesThatCanGiveTwoPicturesOneNameOrLeaveTheFolderAreRefused)
{
    // A template needs {n} or {frame}, since two pictures can share the same {time}. Path
    // separators, unpaired braces, unknown fields such as {nn} and the wrongly cased {Frame} are
    // refused as well.
    for (const char* refused : {"{base}", "{base}_{time}", "shot", "", "../{n}", "a/{frame}", "{n", "n}", "{nn}",
                                "{frame:0}", "{frame:019}", "{frame:06x}", "{Frame}"}) {
        EXPECT_THROW(PictureNameTemplate{refused}, std::invalid_argument) << refused;
    }
}

TEST(FrameList, NumbersAndRangesInRisingOrder)
{
    // 31 follows directly on 20-30 but stays a range of its own, so four items give four ranges.
    const auto ranges = ParseFrameList("0,10,20-30,31");
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(ranges[2].First, 20);
    EXPECT_EQ(ranges[2].Last, 30);
    EXPECT_EQ(ranges[3].First, 31);
    struct Refused {
        const char* List;
        const char* Named; // the item the message names
    };
    // Each item must begin after the end of the one before, which rules out repeats (4,4) and
    // overlaps (15 after 10-20). An empty item is named by a pair of quotes with nothing between
    // them.
    for (const Refused& c : {Refused{"5,3", "\"3\""}, Refused{"0,10-20,15", "\"15\""}, Refused{"4,4", "\"4\""},
                             Refused{"30-20", "\"30-20\""}, Refused{"1,,2", "\"\""}, Refused{"a", "\"a\""},
                             Refused{"-3", "\"-3\""}, Refused{"1-", "\"1-\""}, Refused{"2.5", "\"2.5\""}}) {
        // EXPECT_THROW would not show the message, so the exception is caught by hand and the text
        // searched for the refused item.
        try {
            ParseFrameList(c.List);
            ADD_FAILURE() << c.List << " was taken";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.Named), std::string::npos) << c.List << ": " << error.what();
        }
    }
}

TEST(FrameList, ItemsPastTheLastFrameOrTheEndAreNamed)
{
    // Three frames, numbered 0 to 2, at 0, 40 and 80 ms; the stream ends at 120 ms.
    const std::vector<media::FrameStamp> stamps = {{0, true}, {40'000, false}, {80'000, false}};
    FrameChoice list;
    list.Mode = FrameChoiceMode::FrameList;
    // Frame 3 is one past the last, and that refuses the whole list although frames 0 to 2 exist.
    list.Frames = {{0, 0}, {1, 3}};
    EXPECT_THROW(ChooseFrames(list, stamps, 0, 120'000, 120'000), std::invalid_argument);
    list.Frames = {{1, 2}};
    EXPECT_EQ(ChooseFrames(list, stamps, 0, 120'000, 120'000).size(), 2u);

    FrameChoice times;
    times.Mode = FrameChoiceMode::TimeList;
    // While the last frame is shown, a time is that frame; after the end it is none.
    times.TimesUs = {1, 100'000};
    // Time 1 falls between frames and gives the next one, frame 1. 100'000 lies past the last
    // stamp, 80'000, but before the end, so it gives frame 2.
    const auto chosen = ChooseFrames(times, stamps, 0, 120'000, 120'000);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].Number, 1);
    EXPECT_EQ(chosen[1].Number, 2);
    times.TimesUs = {0, 120'000};
    // The texts stand beside the times in the same order; the message must quote the time as
    // written, 0.12, not as microseconds.
    times.TimeTexts = {"0", "0.12"};
    try {
        ChooseFrames(times, stamps, 0, 120'000, 120'000);
        ADD_FAILURE() << "a time at the end was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("0.12"), std::string::npos) << error.what();
    }
}

TEST(FrameIndex, RowsSayPictureFileFrameTimeAndKey)
{
    const std::vector<PictureRecord> records = {{0, "clip_000.png", 0, 0, true},
                                                {1, "a,\"b\".png", 12, 1'500'001, false}};
    const std::vector<std::uint8_t> csv = FrameIndexBytes(records, FrameIndexFormat::Csv);
    // A name holding a comma or quote is wrapped in quotes with its inner quotes doubled. Times
    // are seconds with six decimals, so 1'500'001 keeps its last microsecond.
    EXPECT_EQ(std::string(csv.begin(), csv.end()), "picture,file,frame,time,key\n"
                                                   "0,clip_000.png,0,0.000000,yes\n"
                                                   "1,\"a,\"\"b\"\".png\",12,1.500001,no\n");
    const std::vector<std::uint8_t> json = FrameIndexBytes(records, FrameIndexFormat::Json);
    const std::string text(json.begin(), json.end());
    EXPECT_NE(text.find("\"time\": 1.500001"), std::string::npos) << text;
    EXPECT_NE(text.find("\"file\": \"a,\\\"b\\\".png\""), std::string::npos) << text;
    EXPECT_EQ(FrameIndexPath("/o/OutputPics/", "clip", FrameIndexFormat::Json), "/o/OutputPics/clip.frames.json");
    EXPECT_EQ(text.find("score"), std::string::npos) << "no scores, no score column";
}

TEST(FrameIndex, ScoresComeInALastColumnAfterTheOthers)
{
    // A score of 0.0 still counts as a score and is written as 0.000; the column goes missing when
    // records carry none, as in the test above. Scores are rounded to three decimals: 12.34567
    // becomes 12.346.
    const std::vector<PictureRecord> records = {{0, "a.png", 0, 0, true, 0.0}, {1, "b.png", 7, 280'000, false, 12.34567}};
    const std::vector<std::uint8_t> csv = FrameIndexBytes(records, FrameIndexFormat::Csv);
    EXPECT_EQ(std::string(csv.begin(), csv.end()), "picture,file,frame,time,key,score\n"
                                                   "0,a.png,0,0.000000,yes,0.000\n"
                                                   "1,b.png,7,0.280000,no,12.346\n");
    const std::vector<std::uint8_t> json = FrameIndexBytes(records, FrameIndexFormat::Json);
    const std::string text(json.begin(), json.end());
    EXPECT_NE(text.find("\"score\": 12.346"), std::string::npos) << text;
    EXPECT_NE(text.find("\"key\": false"), std::string::npos) << text;
}

} // namespace
} // namespace velmora::run
