// SPDX-License-Identifier: GPL-3.0-or-later
// Every small picture size through the whole road of a picture: decoded, fitted into the preview,
// and encoded in every output format (JPEG also from the decoded planes) (common sizes by whole runs that write files); what Qt has a
// reader for is read back at its size. Sizes that are not multiples of 16 once hid a write past the end of a picture.

#include "imaging/AnimatedGif.h"
#include "imaging/modern_readback.h"
#include "imaging/PictureEncoders.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/FfmpegDecoder.h"
#include "run/RunEngine.h"
#include "run_test_host.h"
#include "support/TestClips.h"
#include "video/Preview.h"
#include "video/VideoLoader.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;
using imaging::OutputFormat;

constexpr OutputFormat kFormats[] = {OutputFormat::Jpeg,  OutputFormat::Bmp, OutputFormat::AnimatedGif,
                                     OutputFormat::StillGif, OutputFormat::Tga, OutputFormat::Tiff,
                                     OutputFormat::Pcx,   OutputFormat::Png, OutputFormat::Ico};

// The newer formats go through whole runs at the common sizes; their encoders have a size sweep of
// their own in memory.
constexpr OutputFormat kRunOnlyFormats[] = {OutputFormat::Webp, OutputFormat::Avif, OutputFormat::Jxl,
                                            OutputFormat::AnimatedWebp, OutputFormat::Apng};

// Qt reads these without extra plugins; the others are checked for their presence and size only.
bool QtReads(OutputFormat format)
{
    return format == OutputFormat::Jpeg || format == OutputFormat::Bmp || format == OutputFormat::AnimatedGif ||
           format == OutputFormat::StillGif || format == OutputFormat::Png;
}

class SizeSweep : public ::testing::Test {
protected:
    void ThroughEverything(int width, int height)
    {
        const std::string name = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(name);
        testsupport::ClipRecipe spec;
        spec.Width = width;
        spec.Height = height;
        spec.FrameCount = 2;
        const fs::path clip = folder_.File(name + ".mp4");
        testsupport::WriteClip(clip, spec);

        media::FfmpegDecoder decoder(1);
        VideoState state;
        testsupport::RunTestHost host;
        Preview preview(decoder, state, host);
        ASSERT_TRUE(LoadVideo(decoder, clip.string(), state).Ok());
        ASSERT_EQ(state.VideoWidth, width);
        ASSERT_EQ(state.VideoHeight, height);
        // Fitted into the display, scaled up or down.
        preview.ShowCurrentFrame();
        ASSERT_EQ(preview.Bitmap().Width(), width);
        ASSERT_EQ(preview.DisplayPicture().Width(), host.DisplayArea().Width);

        if (!throughRun_) {
            // Each format encodes into memory, as the run's writer does before its file is written.
            imaging::Picture decoded;
            ASSERT_TRUE(decoder.CopyToBitmap(decoded, imaging::PixelLayout::Bgr24));
            for (const OutputFormat format : kFormats) {
                imaging::PictureOptions options;
                options.FormatIndex = static_cast<int>(format);
                options.IcoSize = 16;
                std::vector<std::uint8_t> bytes;
                if (format == OutputFormat::AnimatedGif) {
                    imaging::AnimatedGif gif(options.Gif, options.GifDither, width, height);
                    gif.AddFrame(decoded, options);
                    gif.AddFrame(decoded, options);
                    bytes = gif.FinishToBytes(options, {});
                } else {
                    imaging::PictureWriter writer;
                    writer.TakePicture(decoded);
                    bytes = writer.EncodePicture(options);
                }
                ASSERT_FALSE(bytes.empty()) << static_cast<int>(format);
                if (QtReads(format)) {
                    const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
                    ASSERT_FALSE(image.isNull()) << static_cast<int>(format);
                    EXPECT_EQ(image.width(), width) << static_cast<int>(format);
                    EXPECT_EQ(image.height(), height) << static_cast<int>(format);
                }
            }
            // JPEG also straight from the decoded planes, as runs write it.
            const auto held = decoder.HoldPicture();
            ASSERT_NE(held, nullptr);
            const auto planes = held->Yuv420();
            ASSERT_TRUE(planes.has_value());
            const std::vector<std::uint8_t> bytes = imaging::JpegEncoder().Encode(*planes, imaging::SaveParameters());
            const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), width);
            EXPECT_EQ(image.height(), height);
            fs::remove(clip);
            return;
        }

        imaging::PictureWriter writer;
        PreviewFrameSource source(preview);
        RunEngine engine(source, state, writer, host);
        const fs::path out = folder_.File(name);
        fs::create_directory(out);
        std::vector<OutputFormat> runFormats(std::begin(kFormats), std::end(kFormats));
        runFormats.insert(runFormats.end(), std::begin(kRunOnlyFormats), std::end(kRunOnlyFormats));
        for (const OutputFormat format : runFormats) {
            RunSettings settings = testsupport::RunSettingsFor(out, clip, 25, format);
            // The fastest settings of the slow encoders: the sizes are what this is about.
            settings.Picture.AvifSpeed = 10;
            settings.Picture.JxlEffort = 1;
            settings.Picture.IcoSize = 16;
            const RunReport report = engine.RUN_BUTTONClick(settings);
            ASSERT_EQ(report.Outcome, RunOutcome::Finished) << static_cast<int>(format) << " " << report.FailureText;
            ASSERT_EQ(report.Failed, 0) << static_cast<int>(format);
            ASSERT_TRUE(fs::is_regular_file(report.LastFile)) << report.LastFile;
            if (QtReads(format)) {
                const QImage image(QString::fromStdString(report.LastFile));
                ASSERT_FALSE(image.isNull()) << report.LastFile;
                EXPECT_EQ(image.width(), width) << report.LastFile;
                EXPECT_EQ(image.height(), height) << report.LastFile;
            } else if (format == OutputFormat::AnimatedWebp || format == OutputFormat::Apng) {
                const auto played = testsupport::PlayWithPillow({report.LastFile});
                EXPECT_EQ(played[0].Width, width) << report.LastFile;
                EXPECT_EQ(played[0].Height, height) << report.LastFile;
                ASSERT_EQ(played[0].Frames.size(), std::size_t{2}) << report.LastFile;
            } else if (std::find(std::begin(kRunOnlyFormats), std::end(kRunOnlyFormats), format) !=
                       std::end(kRunOnlyFormats)) {
                const testsupport::PngFacts read = testsupport::ReadWithReferenceDecoder(report.LastFile);
                EXPECT_EQ(read.Width, width) << report.LastFile;
                EXPECT_EQ(read.Height, height) << report.LastFile;
            }
        }
        fs::remove_all(out);
        fs::remove(clip);
    }

    // The common sizes go through whole runs that write files; the sweep encodes into memory.
    bool throughRun_ = false;
    testsupport::ScratchFolder folder_;
};

TEST_F(SizeSweep, EveryWidthUpTo64AndHeightUpTo16)
{
    for (int height = 1; height <= 16; ++height) {
        for (int width = 1; width <= 64; ++width) {
            ThroughEverything(width, height);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST_F(SizeSweep, CommonSizesThatAreNotMultiplesOf16)
{
    throughRun_ = true;
    for (const auto& [width, height] : {std::pair{426, 240}, {427, 240}, {426, 238}, {568, 320}, {300, 168},
                                        {200, 112}, {25, 25}, {39, 39}}) {
        ThroughEverything(width, height);
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace velmora::run
