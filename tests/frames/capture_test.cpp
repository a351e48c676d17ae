// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's core: taking, resizing and the effect on a real decoded frame, the proposed name,
// the type of a chosen name, and writing with the save parameters the writer holds.
#include "frames/Capture.h"

#include "imaging/FileOutput.h"
#include "imaging/PictureEncoders.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/FfmpegDecoder.h"
#include "support/FileFaults.h"
#include "support/ReadBack.h"
#include "support/TestClips.h"
#include "video/VideoState.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace velmora::frames {
namespace {

namespace fs = std::filesystem;
using imaging::Interpolation;
using imaging::Picture;
using imaging::PictureWriter;
using imaging::PixelLayout;
using imaging::SaveFileType;
using imaging::SizeOptions;

// A decoder that holds one given picture: the exact colours a coded clip cannot keep.
class OnePictureDecoder final : public media::IVideoDecoder {
public:
    explicit OnePictureDecoder(Picture picture) : picture_(std::move(picture)) {}
    bool LoadFile(const std::string&) override { return true; }
    void Close() override {}
    std::int64_t FileDurationUs() const override { return 1'000'000; }
    media::VideoStreamInfo FirstVideoStreamInfo() const override { return {picture_.Width(), picture_.Height(), {25, 1}}; }
    int VideoStreamCount() const override { return 1; }
    bool Decode() override { return true; }
    std::int64_t PTS() const override { return 0; }
    bool Seek(std::int64_t) override { return true; }
    // A default-constructed Picture makes this a decoder without a frame, which is how the failing
    // case is set up.
    bool HasPicture() const override { return !picture_.Empty(); }
    // The requested layout is ignored and the picture is handed over as it is, so a test has to
    // supply one that is already in the layout the capture works in.
    bool CopyToBitmap(Picture& target, PixelLayout) const override
    {
        // The target is left untouched on failure, as a caller may still hold a picture in it.
        if (picture_.Empty())
            return false;
        target = picture_;
        return true;
    }
    std::string LastErrMsg() const override { return "no frame"; }

private:
    Picture picture_;
};

// OriginalSize has to be switched off, or the width and height given here would have no effect.
SizeOptions UserSize(int width, int height, Interpolation filter)
{
    SizeOptions size;
    size.OriginalSize = false;
    size.Width = width;
    size.Height = height;
    size.Filter = filter;
    return size;
}

// Each test starts with the decoder on the third frame of a 640 x 360 clip and with that frame's
// pixels in "frame", the reference that captures are compared with.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteClip(clip, testsupport::ClipRecipe{.Width = 640, .Height = 360, .FrameCount = 5});
        ASSERT_TRUE(decoder.LoadFile(clip.string()));
        // Frames count from 0, so three calls end on index 2. Stopping past the first frame lets a
        // test notice a capture that took the wrong one.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(decoder.Decode());
        }
        // Copying doesn't move the decoder on, so a later PrepareCapture sees this same frame.
        ASSERT_TRUE(decoder.CopyToBitmap(frame, PixelLayout::Bgr24));
        state.VideoWidth = 640;
        state.VideoHeight = 360;
    }

    // The folder is declared before the clip path that is built from it, because members are
    // initialised in order of declaration.
    testsupport::ScratchFolder scratch;
    fs::path clip = scratch.File("holiday.avi");
    media::FfmpegDecoder decoder{1};
    Picture frame;
    VideoState state;
    PictureWriter writer;
};

TEST_F(CaptureTest, SharpenAndInvertAtHalfSizeGiveTheNegativeOfTheResizedFrame)
{
    int pumped = 0;
    ASSERT_TRUE(PrepareCapture(writer, decoder, state, UserSize(320, 180, Interpolation::Sharpen), PictureEffect::Invert,
                               [&] { ++pumped; }));
    // The callback runs once for each successful preparation.
    EXPECT_EQ(pumped, 1);
    // The expected picture is resized first and inverted afterwards. The order matters with a
    // sharpening filter, whose results are limited to the byte range.
    const Picture resized = imaging::ResamplePicture(frame, 320, 180, Interpolation::Sharpen);
    ASSERT_EQ(writer.Working().Width(), 320);
    ASSERT_EQ(writer.Working().Height(), 180);
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 320; ++x) {
            for (int c = 0; c < 3; ++c) {
                // The negative of a channel is 255 minus its value, so 200 becomes 55. An
                // assertion is used so that a wrong picture stops at its first bad channel and
                // does not report up to 172800 of them.
                ASSERT_EQ(writer.Working().Pixel(x, y)[c], 255 - resized.Pixel(x, y)[c]) << x << "," << y;
            }
        }
    }
    // Reads the frame's index back from the reference picture, which proves that the comparison
    // above was made on the third frame and not on some other.
    EXPECT_EQ(testsupport::FrameIndexOf(resized), 2);
}

TEST_F(CaptureTest, OriginalSizeAfterUserValuesKeepsTheVideosSize)
{
    // The user's 320 x 180 and the filter are left in the options on purpose: with OriginalSize
    // set, the old values must not count.
    SizeOptions size = UserSize(320, 180, Interpolation::Sawtooth);
    size.OriginalSize = true;
    ASSERT_TRUE(PrepareCapture(writer, decoder, state, size, PictureEffect::None, {}));
    EXPECT_EQ(writer.Working(), frame); // resampling at its own size changes nothing
}

TEST(CaptureEffect, GrayScaleUsesTheWeightsOfTheWrittenPictures)
{
    Picture picture(5, 3, PixelLayout::Bgr24);
    // Stepping by three over the whole buffer meets the pixel starts only if rows follow one
    // another without padding; a row here is 5 x 3 = 15 bytes. Each pixel gets blue 50, green 100
    // and red 200.
    for (std::size_t i = 0; i < picture.Bytes().size(); i += 3) {
        picture.Bytes()[i] = 50;
        picture.Bytes()[i + 1] = 100;
        picture.Bytes()[i + 2] = 200;
    }
    const OnePictureDecoder decoder(picture);
    VideoState state;
    state.VideoWidth = 5;
    state.VideoHeight = 3;
    PictureWriter writer;
    ASSERT_TRUE(PrepareCapture(writer, decoder, state, SizeOptions{}, PictureEffect::GrayScale, {}));
    // An inner pixel, away from the edges, is enough because the source has one colour throughout.
    const std::uint8_t* pixel = writer.Working().Pixel(2, 1);
    // Blue 50, green 100 and red 200 have to come out as the same level, 117, in all three
    // channels.
    EXPECT_EQ(pixel[0], 117);
    EXPECT_EQ(pixel[1], 117);
    EXPECT_EQ(pixel[2], 117);
}

TEST(CaptureEffect, NoPictureLeavesTheWorkingPictureAlone)
{
    const OnePictureDecoder empty{Picture{}};
    PictureWriter writer;
    // A small picture placed beforehand shows whether a failed preparation clears or replaces what
    // the writer held.
    writer.Working() = Picture(2, 2, PixelLayout::Bgr24);
    bool pumped = false;
    EXPECT_FALSE(PrepareCapture(writer, empty, VideoState{}, SizeOptions{}, PictureEffect::Invert, [&] { pumped = true; }));
    // With no frame to copy, the preparation returns before it handles events.
    EXPECT_FALSE(pumped);
    EXPECT_EQ(writer.Working(), Picture(2, 2, PixelLayout::Bgr24));
}

TEST(CaptureNames, TheProposalIsTheVideosFileNameAndAnUnderscore)
{
    // The underscore follows the old extension, so the proposal ends in "avi_", which is no known
    // type. CompleteChosenName can then add the chosen type's extension, and the capture can't
    // take the video's own name.
    EXPECT_EQ(ProposedCaptureName("/clips/holiday.avi"), "holiday.avi_");
    EXPECT_EQ(ProposedCaptureName("movie"), "movie_");
    EXPECT_EQ(ProposedCaptureName("/a b/c.d/ferien 2024.mkv"), "ferien 2024.mkv_");
}

TEST(CaptureNames, EveryTypeAndAlternativeExtensionIsKnownInAnyCase)
{
    const std::pair<const char*, SaveFileType> cases[] = {
        {"a.jpg", SaveFileType::Jpeg}, {"a.JPEG", SaveFileType::Jpeg},     {"a.jpe", SaveFileType::Jpeg},
        {"a.jif", SaveFileType::Jpeg}, {"a.gif", SaveFileType::Gif},       {"a.tif", SaveFileType::Tiff},
        {"a.Tiff", SaveFileType::Tiff}, {"a.pcx", SaveFileType::Pcx},      {"a.png", SaveFileType::Png},
        {"a.bmp", SaveFileType::WindowsBmp}, {"a.dib", SaveFileType::WindowsBmp}, {"a.tga", SaveFileType::Tga},
        {"a.pxm", SaveFileType::Pxm},  {"a.ppm", SaveFileType::Ppm},       {"a.pgm", SaveFileType::Pgm},
        {"a.pbm", SaveFileType::Pbm},  {"a.jp2", SaveFileType::Jp2},       {"a.j2k", SaveFileType::J2k},
        {"a.jpc", SaveFileType::J2k},  {"a.j2c", SaveFileType::J2k},       {"/x.y/a.dcx", SaveFileType::Dcx},
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(SaveFileTypeForName(name), type) << name;
        // A type chosen in the dialog that does not have the extension changes nothing.
        EXPECT_EQ(SaveFileTypeForName(name, SaveFileType::Png), type) << name;
    }
    // Only a shared extension follows the chosen type.
    EXPECT_EQ(SaveFileTypeForName("a.bmp", SaveFileType::Os2Bmp), SaveFileType::Os2Bmp);
    // The extension "dib" belongs to both bitmap types. Without a chosen type it means WindowsBmp,
    // as in the table above; with Os2Bmp chosen it means that one, in any case of letters.
    EXPECT_EQ(SaveFileTypeForName("a.DIB", SaveFileType::Os2Bmp), SaveFileType::Os2Bmp);
    // Only the last extension counts, so "a.jpg.part" is unknown. ".png" is a bare name with a
    // leading dot and has no extension, and "a." has an empty one.
    for (const char* unknown : {"a.txt", "a", "a.", ".png", "holiday.avi_", "a.jpg.part"}) {
        EXPECT_FALSE(SaveFileTypeForName(unknown).has_value()) << unknown;
    }
}

TEST(CaptureNames, ANameWithoutAKnownExtensionGetsTheSelectedTypes)
{
    // Stands for the desktop's knowledge of file types. It is asked with the extension alone,
    // without its dot.
    const auto knowsText = [](const std::string& extension) { return extension == "txt" || extension == "avi"; };
    struct Case {
        const char* Typed;
        SaveFileType Selected;
        const char* Completed;
    };
    // A known extension is kept even against the selected type, as with "shot.PNG" and Jpeg. An
    // unknown one stays as part of the name, so "1.5" becomes "1.5.j2k". A trailing dot is used
    // and not doubled, and an empty name stays empty.
    const Case cases[] = {
        {"shot", SaveFileType::Png, "shot.png"},
        {"/home/u/holiday.avi_", SaveFileType::Jpeg, "/home/u/holiday.avi_.jpg"},
        {"shot.", SaveFileType::Tga, "shot.tga"},
        {"shot.PNG", SaveFileType::Jpeg, "shot.PNG"},
        {"shot.bmp", SaveFileType::Os2Bmp, "shot.bmp"},
        {"notes.txt", SaveFileType::Png, "notes.txt"}, // the desktop knows it: kept, and then not written
        {"clip.avi", SaveFileType::Png, "clip.avi"},
        {"1.5", SaveFileType::J2k, "1.5.j2k"},
        {"", SaveFileType::Png, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompleteChosenName(c.Typed, c.Selected, knowsText), c.Completed) << c.Typed;
    }
    // An empty function is allowed and means that no foreign extension is known, so "notes.txt" is
    // completed like any other name.
    EXPECT_EQ(CompleteChosenName("notes.txt", SaveFileType::Png, {}), "notes.txt.png");
    const std::string text = UnknownCaptureTypeText("notes.txt");
    EXPECT_NE(text.find("Nothing was saved: \"notes.txt\""), std::string::npos) << text;
    // The list has to name each extension in this order, so a type added to the program needs a
    // change here as well.
    EXPECT_NE(text.find("jpg, jpeg, jpe, jif, gif, tif, tiff, pcx, png, bmp, dib, tga, pxm, ppm, pgm, pbm, jp2, j2k, jpc, j2c, dcx, webp, avif, jxl."),
              std::string::npos)
        << text;
}

TEST_F(CaptureTest, TheSaveParametersAreThoseOfTheWritersEarlierWritesAndStaySo)
{
    ASSERT_TRUE(PrepareCapture(writer, decoder, state, UserSize(33, 17, Interpolation::Smooth), PictureEffect::None, {}));
    // A first capture: the defaults, no EXIF block (only a run's JPEG puts it in the parameters).
    WriteCapture(writer, scratch.File("first.jpg"), SaveFileType::Jpeg);
    WriteCapture(writer, scratch.File("first.bmp"), SaveFileType::WindowsBmp);
    EXPECT_TRUE(testsupport::ReadWithPillow(scratch.File("first.jpg")).Exif.empty());
    // In a Windows bitmap the bits per pixel are stored at offset 28: 14 bytes of file header and
    // 14 into the info header. The value 24 means true colour.
    EXPECT_EQ(testsupport::ReadBytes(scratch.File("first.bmp"))[28], 24);

    // A run of 256-colour bitmaps and JPEGs at quality 30 leaves its parameters behind.
    const Picture captured = writer.Working();
    imaging::PictureOptions bmp256;
    bmp256.FormatIndex = static_cast<int>(imaging::OutputFormat::Bmp);
    bmp256.Bmp = imaging::BmpColors::Colors256;
    // This write is what leaves the 256-colour depth in the writer's parameters; the later bitmap
    // capture is expected to pick it up.
    writer.WritePictureFile(scratch.File("run.bmp"), bmp256);
    imaging::PictureOptions jpeg30;
    jpeg30.JpegQuality = 30;
    // The JPEG comes second, so its quality joins the depth left by the bitmap. The depth has to
    // survive this write for the 8-bit check below to hold.
    writer.WritePictureFile(scratch.File("run.jpg"), jpeg30);
    // Puts the captured picture back, so the later captures start from it whatever the run left in
    // the working picture.
    writer.Working() = captured;
    // Taken as a copy before the captures, so it can serve both as the expected input of the
    // encoder and as the state to compare with at the end.
    const imaging::SaveParameters held = writer.Parameters();

    WriteCapture(writer, scratch.File("later.bmp"), SaveFileType::WindowsBmp);
    WriteCapture(writer, scratch.File("later.jpg"), SaveFileType::Jpeg);
    WriteCapture(writer, scratch.File("later.png"), SaveFileType::Png);
    // Now 8 bits per pixel, the 256-colour depth of the run, where the first capture had 24.
    EXPECT_EQ(testsupport::ReadBytes(scratch.File("later.bmp"))[28], 8);
    // EXIF tag 305 is the Software entry. The first JPEG had no EXIF block at all, so its presence
    // comes from the run.
    EXPECT_EQ(testsupport::ReadWithPillow(scratch.File("later.jpg")).Exif.at(305), "Velmora");
    // Encoding the same picture with the held parameters must give the same bytes, which covers
    // the quality of 30 and the EXIF block together.
    EXPECT_EQ(testsupport::ReadBytes(scratch.File("later.jpg")), imaging::JpegEncoder().Encode(captured, held));
    // A PNG stays true colour whatever depth the parameters hold.
    const auto png = testsupport::ReadWithLibpng(scratch.File("later.png"));
    EXPECT_EQ(png.BitDepth, 8);
    // Colour type 2 is plain RGB without a palette or alpha.
    EXPECT_EQ(png.ColorType, 2);
    // The capture read the parameters and set none of them.
    EXPECT_EQ(writer.Parameters().BitsPerSample, held.BitsPerSample);
    EXPECT_EQ(writer.Parameters().SamplesPerPixel, held.SamplesPerPixel);
    EXPECT_EQ(writer.Parameters().JpegQuality, 30);
}

TEST_F(CaptureTest, AFailedWriteLeavesNoFileAndKeepsAnOldOne)
{
    ASSERT_TRUE(PrepareCapture(writer, decoder, state, SizeOptions{}, PictureEffect::None, {}));
    const fs::path file = scratch.File("shot.ppm");
    {
        std::ofstream(file) << "old";
    }
    const fs::path fresh = scratch.File("fresh.ppm");
    testsupport::FaultyFileCalls disk;
    // The pixels take 640 x 360 x 3 = 691200 bytes and the header 15 more, so the space runs out
    // while the file is being written.
    disk.DiskBytesLeft = 1000; // a 640 x 360 pixmap needs 691215
    {
        // File calls go through the faulty disk only inside this block; the checks below it use
        // the real file system.
        const imaging::ScopedFileCalls scoped(disk);
        // A try block is used here because the text of the error matters as well as its type: it
        // has to carry the system's message for a full disk.
        try {
            WriteCapture(writer, fresh, SaveFileType::Ppm);
            FAIL() << "the write did not fail";
        } catch (const imaging::FileWriteError& error) {
            EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos) << error.what();
        }
        // The first write has used up its allowance, so the same amount is given again and this
        // one also fails partway, not at its first byte.
        disk.DiskBytesLeft = 1000;
        EXPECT_THROW(WriteCapture(writer, file, SaveFileType::Ppm), imaging::FileWriteError);
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(testsupport::ReadBytes(file), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // A write that fails partway must also remove its temporary file, which the two checks above
    // would not notice under its different name.
    for (const auto& entry : fs::directory_iterator(scratch.Path())) {
        EXPECT_FALSE(imaging::IsTemporaryFileName(entry.path().filename().string())) << entry.path();
    }
}

// Every capture type with a fault at each of its file calls: the error names the file and the
// system's reason, an older file of that name is kept as it was, and no temporary file stays.
TEST_F(CaptureTest, AFaultAtAnyFileCallOfAnyTypeKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    using testsupport::FileCallKind;
    ASSERT_TRUE(PrepareCapture(writer, decoder, state, SizeOptions{}, PictureEffect::None, {}));
    struct CallFault {
        FileCallKind Kind;
        int Error;
        bool Lasting;
    };
    // Each row pairs a kind of file call with an error the system can give for it, such as EXDEV
    // for a rename. A new kind of call needs its own row to be covered.
    const CallFault faults[] = {{FileCallKind::Write, ENOSPC, true}, {FileCallKind::Create, EROFS, true},
                                {FileCallKind::Sync, EIO, false},    {FileCallKind::Close, EDQUOT, false},
                                {FileCallKind::Rename, EXDEV, false}};
    int faultsTried = 0;
    for (const imaging::SaveFileTypeInfo& type : imaging::kSaveFileTypes) {
        const fs::path file = scratch.File("shot." + std::string(type.Extension));
        testsupport::FaultyFileCalls counted;
        {
            const imaging::ScopedFileCalls scoped(counted);
            // This first write runs without a fault and in the default chunks, and its result is
            // the reference for the type.
            WriteCapture(writer, file, type.Type);
        }
        const std::vector<std::uint8_t> whole = testsupport::ReadBytes(file);
        // About eight writes for each file, whatever its size.
        const std::size_t chunk = whole.size() / 8 + 1;
        // Clears the counts of the first write, so that Calls() below reports only the write in
        // small chunks.
        counted = {};
        // For the 691215-byte pixmap the chunk is 86401 + 1 = 86402 bytes, which makes eight
        // writes. The added 1 keeps the chunk above zero for a file of fewer than eight bytes.
        counted.WriteChunk = chunk;
        {
            const imaging::ScopedFileCalls scoped(counted);
            WriteCapture(writer, file, type.Type);
        }
        // Splitting the writes must not change the content; if it did, the counts taken here would
        // belong to a different file.
        ASSERT_EQ(testsupport::ReadBytes(file), whole) << type.Name;
        // Replaces the good capture with the older file that each failed write below has to leave
        // alone.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "old";
        for (const CallFault& fault : faults) {
            // Calls are numbered from 1 up to the count of the faultless run. The chunk size is
            // the same in both, so call k is sure to be reached and the fault to strike.
            for (int k = 1; k <= counted.Calls(fault.Kind); ++k) {
                SCOPED_TRACE(std::string(type.Name) + ", call " + std::to_string(k) + " of kind " +
                             std::to_string(static_cast<int>(fault.Kind)));
                // A new object for each round starts the call numbers afresh, so k means the k-th
                // call of this write alone.
                testsupport::FaultyFileCalls calls;
                calls.WriteChunk = chunk;
                calls.Fault = testsupport::FileCallFault{fault.Kind, k, fault.Error, fault.Lasting};
                const imaging::ScopedFileCalls scoped(calls);
                ++faultsTried;
                try {
                    WriteCapture(writer, file, type.Type);
                    // Records the failure without leaving the test, so the remaining calls and
                    // types are still tried.
                    ADD_FAILURE() << "the write did not fail";
                } catch (const imaging::FileWriteError& error) {
                    // The error has to name the file the user chose, not only the temporary one.
                    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
                    EXPECT_NE(std::string(error.what()).find(std::strerror(fault.Error)), std::string::npos)
                        << error.what();
                }
                // Checked after each fault, and the next round relies on it too, since "old" is
                // not written again.
                EXPECT_EQ(testsupport::ReadBytes(file), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
            }
        }
        // Types can share an extension, as the two bitmap types do, so the name is freed before
        // the next type's first write.
        fs::remove(file);
    }
    // One look at the end covers each type and fault, because nothing in the loop removes a stray
    // temporary file.
    for (const auto& entry : fs::directory_iterator(scratch.Path())) {
        EXPECT_FALSE(imaging::IsTemporaryFileName(entry.path().filename().string())) << entry.path();
    }
    // Puts the number of faults tried into the test report; no expectation depends on it.
    RecordProperty("faults", faultsTried);
}

} // namespace
} // namespace velmora::frames
