// SPDX-License-Identifier: GPL-3.0-or-later
// Videos of a high dynamic range through every way a picture leaves the program: the preview, a
// run of PNG pictures, the capture, the animated GIF picture by picture and through the encoder
// all show one frame in the same colours, tone mapped close to the ordinary clip they were made
// from; --tonemap off gives the samples as they are. The probe tells the colours and the light.

#include "cli_fixture.h"

#include "support/FfmpegProgram.h"
#include "support/HdrClips.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velmora::clitest {
namespace {

using imaging::Picture;

constexpr std::int64_t kFrameUs = 470000; // a little before its time (0.48 s at 25 fps)

class CliHdr : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<testsupport::ScratchFolder>();
        clips_ = testsupport::WriteHdrClips(folder_->Path());
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // The frame as the window's preview shows it (its own size, before fitting).
    static Picture PreviewPicture(const fs::path& clip)
    {
        media::FfmpegDecoder decoder;
        VideoState state;
        testsupport::RunTestHost host;
        Preview preview(decoder, state, host);
        EXPECT_TRUE(LoadVideo(decoder, clip.string(), state).Ok());
        EXPECT_TRUE(preview.MYSeek(kFrameUs));
        return preview.Bitmap();
    }

    // The picture a run writes of the frame (a time window of that frame alone, at the clip's
    // rate); the first picture of an animated GIF.
    Picture RunPicture(const fs::path& clip, std::vector<std::string> arguments)
    {
        const fs::path out = scratch_.File("run");
        fs::remove_all(out);
        fs::create_directory(out);
        arguments.insert(arguments.end(),
                         {"-r", "25", "--start", "0.47", "--end", "0.51", "-o", out.string(), clip.string()});
        const CliResult result = RunCli(arguments, scratch_.Path());
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        const Files files = FilesIn(out / "OutputPics");
        EXPECT_EQ(files.size(), 1U);
        if (files.empty()) {
            return Picture(1, 1, imaging::PixelLayout::Bgr24);
        }
        return testsupport::PicturesShownByFfmpeg(out / "OutputPics" / files.begin()->first, 1).at(0);
    }

    Picture CapturedPicture(const fs::path& clip)
    {
        const fs::path shot = scratch_.File(clip.stem().string() + "-shot.png");
        const CliResult result = RunCli({"--capture", "0.47", "--save", shot.string(), clip.string()}, scratch_.Path());
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        return testsupport::PicturesShownByFfmpeg(shot, 1).at(0);
    }

    static inline std::unique_ptr<testsupport::ScratchFolder> folder_;
    static inline testsupport::HdrClips clips_;
    testsupport::ScratchFolder scratch_;
};

// The mean colour of each block of `side` x `side` pixels: a GIF's dithered fixed palette
// compared by the colours it makes, not its dots.
Picture Blocks(const Picture& picture, int side)
{
    Picture blocks(picture.Width() / side, picture.Height() / side, imaging::PixelLayout::Bgr24);
    for (int by = 0; by < blocks.Height(); ++by) {
        for (int bx = 0; bx < blocks.Width(); ++bx) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int y = 0; y < side; ++y) {
                    for (int x = 0; x < side; ++x) {
                        sum += picture.Pixel(bx * side + x, by * side + y)[channel];
                    }
                }
                blocks.Pixel(bx, by)[channel] = static_cast<std::uint8_t>((sum + side * side / 2) / (side * side));
            }
        }
    }
    return blocks;
}

TEST_F(CliHdr, EveryWayShowsTheFrameInTheSameToneMappedColours)
{
    const Picture sdr = RunPicture(clips_.Sdr, {"-f", "png"});
    for (const auto& clip : {clips_.Pq, clips_.Hlg}) {
        SCOPED_TRACE(clip.filename().string());
        const Picture picture = RunPicture(clip, {"-f", "png"});
        EXPECT_LT(testsupport::MeanDeltaE2000(sdr, picture), 5.0);
        EXPECT_GT(testsupport::MeanDeltaE2000(sdr, RunPicture(clip, {"-f", "png", "--tonemap", "off"})), 15.0);

        EXPECT_EQ(MeanAbsoluteDifference(PreviewPicture(clip), picture), 0.0) << "the preview";
        EXPECT_EQ(MeanAbsoluteDifference(CapturedPicture(clip), picture), 0.0) << "the capture";

        // A GIF's 256 colours are near the picture's, not the same; the encoder's fixed palette
        // is dithered.
        EXPECT_LT(testsupport::MeanDeltaE2000(RunPicture(clip, {"-f", "animated-gif"}), picture), 2.0)
            << "the GIF picture by picture";
        const Picture encoded = Blocks(RunPicture(clip, {"-f", "animated-gif", "--gif-quality", "win256"}), 4);
        EXPECT_LT(testsupport::MeanDeltaE2000(encoded, Blocks(picture, 4)), 3.0) << "the encoder's GIF";
        const Picture encodedUnmapped =
            Blocks(RunPicture(clip, {"-f", "animated-gif", "--gif-quality", "win256", "--tonemap", "off"}), 4);
        EXPECT_GT(testsupport::MeanDeltaE2000(encodedUnmapped, Blocks(picture, 4)), 10.0);
    }
}

TEST_F(CliHdr, ProbeTellsTheColoursAndTheLight)
{
    const CliResult json = RunCli({"--probe", "--json", clips_.Pq.string()}, scratch_.Path());
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const QJsonObject pq = JsonOf(json.Out);
    EXPECT_EQ(pq["transfer"].toString(), "smpte2084");
    EXPECT_EQ(pq["primaries"].toString(), "bt2020");
    EXPECT_EQ(pq["matrix"].toString(), "bt2020nc");
    EXPECT_EQ(pq["range"].toString(), "tv");
    EXPECT_EQ(pq["bits_per_sample"].toInt(), 10);
    EXPECT_TRUE(pq["high_dynamic_range"].toBool());
    EXPECT_DOUBLE_EQ(pq["mastering_max_nits"].toDouble(), 1000.0);
    EXPECT_DOUBLE_EQ(pq["mastering_min_nits"].toDouble(), 0.005);
    EXPECT_EQ(pq["max_content_light_nits"].toInt(), 1000);
    EXPECT_EQ(pq["max_frame_average_light_nits"].toInt(), 400);

    const CliResult text = RunCli({"--probe", clips_.Hlg.string()}, scratch_.Path());
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    for (const char* line : {"transfer: arib-std-b67\n", "primaries: bt2020\n", "matrix: bt2020nc\n", "range: tv\n",
                             "bits_per_sample: 10\n", "high_dynamic_range: yes\n"}) {
        EXPECT_NE(text.Out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(text.Out.find("mastering"), std::string::npos) << "no light metadata where the stream has none";

    const CliResult sdr = RunCli({"--probe", clips_.Sdr.string()}, scratch_.Path());
    EXPECT_NE(sdr.Out.find("transfer: bt709\nprimaries: bt709\nmatrix: bt709\nrange: tv\nbits_per_sample: 8\n"
                           "high_dynamic_range: no\n"),
              std::string::npos)
        << sdr.Out;
}

// The first picture of a file as 16-bit samples through the ffmpeg program, in `format` (rgb48le
// or gbrp10le), as raw bytes.
std::vector<std::uint16_t> RawSamples(const fs::path& file, const std::string& format)
{
    const CliResult ffmpeg = testsupport::RunProcess(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", format, "-"});
    EXPECT_EQ(ffmpeg.ExitCode, 0) << ffmpeg.Err;
    std::vector<std::uint16_t> samples(ffmpeg.Out.size() / 2);
    std::memcpy(samples.data(), ffmpeg.Out.data(), samples.size() * 2);
    return samples;
}

// The one picture a run wrote into `out`; an empty path when it wrote none or more.
fs::path OnlyPicture(const fs::path& out)
{
    const Files files = FilesIn(out / "OutputPics");
    EXPECT_EQ(files.size(), 1U);
    return files.size() == 1 ? out / "OutputPics" / files.begin()->first : fs::path();
}

// The data of a PNG's first chunk of `type`; empty when it has none.
std::string PngChunk(const std::string& png, const std::string& type)
{
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const auto byte = [&](std::size_t index) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[index])); };
        const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (png.compare(at + 4, 4, type) == 0) {
            return png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    return {};
}

TEST_F(CliHdr, SixteenBitPngKeepsTheTenBitSamplesAndTheirColourDescription)
{
    const fs::path rgb10 = scratch_.File("rgb10.mkv");
    testsupport::WriteRgb10Clip(rgb10);
    const fs::path out = scratch_.File("deep");
    fs::create_directory(out);
    const CliResult result =
        RunCli({"-f", "png", "--depth", "16", "-r", "25", "--end", "0.04", "-o", out.string(), rgb10.string()}, scratch_.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const fs::path png = OnlyPicture(out);
    ASSERT_FALSE(png.empty()) << result.Out;

    const std::string bytes = ReadBytes(png);
    const std::string header = PngChunk(bytes, "IHDR");
    ASSERT_EQ(header.size(), 13U);
    EXPECT_EQ(header[8], 16) << "16 bits a sample";
    EXPECT_EQ(header[9], 2) << "RGB";
    EXPECT_EQ(PngChunk(bytes, "cICP"), std::string("\x09\x10\x00\x01", 4)) << "BT.2020, PQ, RGB, full range";

    // Every 10-bit sample of the source, its bits repeated to fill 16, as PNG keeps a depth.
    const std::vector<std::uint16_t> written = RawSamples(png, "rgb48le");
    const std::vector<std::uint16_t> source = RawSamples(rgb10, "gbrp10le"); // planes G, B, R
    const std::size_t pixels = 320U * 180U;
    ASSERT_EQ(written.size(), pixels * 3);
    ASSERT_EQ(source.size(), pixels * 3);
    std::size_t differing = 0;
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        const std::uint16_t g = source[pixel];
        const std::uint16_t b = source[pixels + pixel];
        const std::uint16_t r = source[2 * pixels + pixel];
        const auto widened = [](std::uint16_t sample) { return static_cast<std::uint16_t>(sample << 6 | sample >> 4); };
        differing += written[3 * pixel] != widened(r) || written[3 * pixel + 1] != widened(g) ||
                     written[3 * pixel + 2] != widened(b);
    }
    EXPECT_EQ(differing, 0U);
}

TEST_F(CliHdr, SixteenBitPngOfYuvVideoHoldsItsOwnColoursAndOrdinaryVideoKeepsEightBits)
{
    // The PQ clip's 4:2:0 samples made RGB: within a step of 10 bits of the ffmpeg program's own
    // conversion, and nothing like the tone mapped picture.
    const fs::path out = scratch_.File("deep");
    fs::create_directory(out);
    ASSERT_EQ(RunCli({"-f", "png", "--depth", "16", "-r", "25", "--end", "0.04", "-o", out.string(), clips_.Pq.string()},
                     scratch_.Path())
                  .ExitCode,
              0);
    const fs::path png = OnlyPicture(out);
    ASSERT_FALSE(png.empty());
    const std::vector<std::uint16_t> written = RawSamples(png, "rgb48le");
    const std::vector<std::uint16_t> reference = RawSamples(clips_.Pq, "rgb48le");
    ASSERT_EQ(written.size(), reference.size());
    double difference = 0.0;
    for (std::size_t index = 0; index < written.size(); ++index) {
        difference += std::abs(static_cast<double>(written[index]) - reference[index]);
    }
    EXPECT_LT(difference / static_cast<double>(written.size()), 64.0);
    EXPECT_EQ(PngChunk(ReadBytes(png), "cICP"), std::string("\x09\x10\x00\x01", 4));

    // An 8-bit video has no deeper samples to keep: the same PNG as without --depth.
    const fs::path eight = scratch_.File("eight");
    fs::create_directory(eight);
    for (const char* depth : {"8", "16"}) {
        fs::create_directory(eight / depth);
        ASSERT_EQ(RunCli({"-f", "png", "--depth", depth, "-r", "25", "--end", "0.04", "--overwrite", "replace", "-o",
                          (eight / depth).string(), clips_.Sdr.string()},
                         scratch_.Path())
                      .ExitCode,
                  0);
    }
    const std::string eightBits = ReadBytes(OnlyPicture(eight / "8"));
    EXPECT_FALSE(eightBits.empty());
    EXPECT_EQ(ReadBytes(OnlyPicture(eight / "16")), eightBits);
}

// Whether every 16-bit sample of a picture file is the 10-bit sample of the FFV1 clip's first
// frame, its bits repeated to fill 16; the count of pixels that differ.
std::size_t PixelsNotWidenedFrom(const fs::path& picture, const fs::path& rgb10)
{
    const std::vector<std::uint16_t> written = RawSamples(picture, "rgb48le");
    const std::vector<std::uint16_t> source = RawSamples(rgb10, "gbrp10le"); // planes G, B, R
    const std::size_t pixels = 320U * 180U;
    EXPECT_EQ(written.size(), pixels * 3);
    EXPECT_EQ(source.size(), pixels * 3);
    if (written.size() != pixels * 3 || source.size() != pixels * 3) {
        return pixels;
    }
    const auto widened = [](std::uint16_t sample) { return static_cast<std::uint16_t>(sample << 6 | sample >> 4); };
    std::size_t differing = 0;
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        differing += written[3 * pixel] != widened(source[2 * pixels + pixel]) ||
                     written[3 * pixel + 1] != widened(source[pixel]) ||
                     written[3 * pixel + 2] != widened(source[pixels + pixel]);
    }
    return differing;
}

// What ImageMagick reads of a picture file: its bits a sample, its ICC profile's description.
std::string DepthAndProfile(const fs::path& picture)
{
    const CliResult identify =
        testsupport::RunProcess({"identify", "-format", "%z %[icc:description]", picture.string()});
    EXPECT_EQ(identify.ExitCode, 0) << identify.Err;
    return identify.Out;
}

TEST_F(CliHdr, SixteenBitTiffAndCaptureKeepTheTenBitSamplesOfAnOrdinaryVideo)
{
    const fs::path rgb10 = scratch_.File("sdr10.mkv");
    testsupport::WriteSdrRgb10Clip(rgb10);
    const fs::path out = scratch_.File("deep");
    fs::create_directory(out);
    for (const char* compression : {"none", "lzw", "zip", "jpeg"}) {
        SCOPED_TRACE(compression);
        const CliResult result = RunCli({"-f", "tif", "--tif-compression", compression, "--depth", "16", "-r", "25",
                                         "--end", "0.04", "--overwrite", "replace", "-o", out.string(), rgb10.string()},
                                        scratch_.Path());
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        const fs::path tiff = OnlyPicture(out);
        ASSERT_FALSE(tiff.empty()) << result.Out;
        EXPECT_EQ(PixelsNotWidenedFrom(tiff, rgb10), 0U);
        EXPECT_EQ(DepthAndProfile(tiff), "16 BT.709");
    }

    // The capture of the first frame, of either deep type.
    for (const char* name : {"shot.tif", "shot.png"}) {
        SCOPED_TRACE(name);
        const fs::path shot = scratch_.File(name);
        const CliResult result =
            RunCli({"--capture", "0", "--save", shot.string(), "--depth", "16", rgb10.string()}, scratch_.Path());
        ASSERT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(PixelsNotWidenedFrom(shot, rgb10), 0U);
        EXPECT_EQ(DepthAndProfile(shot).substr(0, 2), "16");
    }
    EXPECT_EQ(PngChunk(ReadBytes(scratch_.File("shot.png")), "cICP"), std::string("\x01\x01\x00\x01", 4))
        << "BT.709, BT.709, RGB, full range";

    // Without --depth 16 the capture is the 8-bit picture.
    const fs::path eight = scratch_.File("eight.tif");
    ASSERT_EQ(RunCli({"--capture", "0", "--save", eight.string(), rgb10.string()}, scratch_.Path()).ExitCode, 0);
    EXPECT_EQ(DepthAndProfile(eight), "8 ");
}

TEST_F(CliHdr, SixteenBitTiffOfPqOrHlgVideoIsTheToneMappedEightBitPicture)
{
    for (const auto& clip : {clips_.Pq, clips_.Hlg}) {
        SCOPED_TRACE(clip.filename().string());
        std::string pictures[2];
        for (const int depth : {8, 16}) {
            const fs::path out = scratch_.File("tif" + std::to_string(depth));
            fs::remove_all(out);
            fs::create_directory(out);
            ASSERT_EQ(RunCli({"-f", "tif", "--depth", std::to_string(depth), "-r", "25", "--end", "0.04", "-o",
                              out.string(), clip.string()},
                             scratch_.Path())
                          .ExitCode,
                      0);
            pictures[depth / 16] = ReadBytes(OnlyPicture(out));
        }
        EXPECT_FALSE(pictures[0].empty());
        EXPECT_EQ(pictures[1], pictures[0]);

        // The capture likewise, where a PNG keeps the depth.
        const fs::path tiff = scratch_.File("hdr.tif");
        const fs::path png = scratch_.File("hdr.png");
        for (const fs::path& shot : {tiff, png}) {
            ASSERT_EQ(RunCli({"--capture", "0", "--save", shot.string(), "--depth", "16", "--overwrite", "replace",
                              clip.string()},
                             scratch_.Path())
                          .ExitCode,
                      0);
        }
        EXPECT_EQ(DepthAndProfile(tiff), "8 ");
        EXPECT_EQ(DepthAndProfile(png), "16 ");
    }
}

} // namespace
} // namespace velmora::clitest
