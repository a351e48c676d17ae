// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli as a whole process on clips the tests make: its files are compared byte for byte
// with what the run engine writes through a test host for the same settings, and read back with
// FFmpeg's image decoders to see which frame each picture holds.

#include "cli_fixture.h"
#include "imaging/FileOutput.h"
#include "imaging/ModernEncoders.h"

#include <algorithm>
#include <csignal>
#include <utility>
#include <vector>

namespace velmora::clitest {
namespace {

// Starts the program as a child process and judges it by its exit status, its output and the files
// it leaves. Most tests make a clip, run it through Cli or RunCli, then read the folder Pics()
// back; EngineFiles supplies reference files for equal settings. A CliLaunch serves where a test
// needs a working folder, a terminal, an environment or a signal during the run. Pictures left by
// an earlier run bring the overwrite rule into play, so Pics() is cleared wherever fresh files are
// expected. The statuses expected are 0, 1 for options, 2 for the video, 3 for the folder, 4 for
// failed pictures, 5 for cancel and 130 for Ctrl-C.
TEST_F(CliTest, HelpAndVersion)
{
    const CliResult help = RunCli({"--help"}, folder_.Path());
    EXPECT_EQ(help.ExitCode, 0);
    // Besides the option names, the list asks for the section on exit statuses and for the name of
    // the output folder. Each is a plain substring search, so the layout of the help may change
    // freely.
    for (const char* option : {"--probe", "--output", "--format", "--rate", "--start", "--end", "--size",
                               "--interpolation", "--effect", "--jpeg-quality", "--bmp-colors", "--tga-colors",
                               "--tga-compress", "--tif-colors", "--tif-compression", "--ico-size", "--ico-colors",
                               "--ico-transparent", "--gif-quality", "--gif-delay", "--no-dither", "--overwrite",
                               "--json", "--quiet", "--version", "Exit status", "OutputPics"}) {
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    }
    const CliResult version = RunCli({"--version"}, folder_.Path());
    EXPECT_EQ(version.ExitCode, 0);
    // The whole output is compared: the version and one line break, with no program name before
    // it, so that a script can use it as it stands.
    EXPECT_EQ(version.Out, std::string(VELMORA_VERSION) + "\n");
}

TEST_F(CliTest, ProbePrintsTheLoadedValues)
{
    MakeClip(4);
    const CliResult json = RunCli({"--probe", "--json", video_.string()}, folder_.Path());
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const QJsonObject probe = JsonOf(json.Out);
    // The values hang together: 100 frames at 25 per second last 4 s, or 4'000'000 us, and one
    // frame lasts 1'000'000 / 25 = 40'000 us.
    EXPECT_EQ(probe.value("duration_us").toInteger(), 4'000'000);
    EXPECT_EQ(probe.value("frames_per_second").toInteger(), 25);
    EXPECT_EQ(probe.value("frame_count").toInteger(), 100);
    EXPECT_EQ(probe.value("frame_duration_us").toInteger(), 40'000);
    EXPECT_EQ(probe.value("width").toInteger(), 160);
    EXPECT_EQ(probe.value("height").toInteger(), 120);

    const CliResult text = RunCli({"--probe", video_.string()}, folder_.Path());
    EXPECT_EQ(text.ExitCode, 0);
    EXPECT_NE(text.Out.find("Original Info: 00:00:04 / 160 x 120 / 25 FPS"), std::string::npos) << text.Out;
    // A probe only reads, so it must not create the folder a run would write to.
    EXPECT_FALSE(fs::exists(folder_.File("OutputPics")));
}

TEST_F(CliTest, DefaultsWriteOneJpegPerSecondIntoTheCurrentFolder)
{
    MakeClip(4);
    CliLaunch launch;
    launch.Arguments = {"--json", video_.string()};
    // Without -o the program writes to OutputPics under its working folder. Starting it in out_
    // brings the pictures to Pics(), where the checks look.
    launch.WorkingFolder = out_;
    const CliResult result = RunCli(launch, folder_.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Err;

    const Files written = FilesIn(Pics());
    EXPECT_EQ(Names(written), (std::vector<std::string>{"clip0.jpg", "clip1.jpg", "clip2.jpg", "clip3.jpg"}));
    // The empty function changes no setting, so this holds the program's defaults to those of the
    // engine's run.
    EXPECT_EQ(written, EngineFiles([](run::RunSettings&) {}));
    // At one picture per second, each picture lies 25 frames after the one before: clip0 to clip3
    // hold the frames 0, 25, 50 and 75.
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(FrameIndexInFile(Pics() / ("clip" + std::to_string(j) + ".jpg")), 25 * j);
    }
    const QJsonObject summary = JsonOf(result.Out);
    EXPECT_EQ(summary.value("pictures_written").toInt(), 4);
    EXPECT_EQ(summary.value("skipped").toInt(), 0);
    EXPECT_EQ(summary.value("last_file").toString().toStdString(), (Pics() / "clip3.jpg").string());
    EXPECT_EQ(result.Err, ""); // no terminal: no progress
}

// Every format with its options, sizes and effects: the same bytes as the engine's run.
TEST_F(CliTest, EveryFormatWritesTheEnginesFiles)
{
    MakeClip(2);
    using imaging::BmpColors;
    using imaging::GifQuality;
    using imaging::IcoColors;
    using imaging::Interpolation;
    using imaging::TgaColors;
    using imaging::TiffColors;
    using imaging::TiffCompression;
    // One row states the same choice twice, as command-line arguments and as changes to the
    // engine's settings. The rate is in neither: the loop below adds 2 per second to both sides,
    // so a new row must not set it.
    struct Case {
        std::vector<std::string> Arguments;
        std::function<void(run::RunSettings&)> Choose;
        // The complete list of names in the output folder, so a surplus file fails the row as a
        // missing one does.
        std::vector<std::string> Expected;
        bool SameBytes = true; // false where the picture itself is random
    };
    // FormatIndex is a plain number, while OutputFormat is an enumeration, hence the cast in one
    // place.
    const auto format = [](OutputFormat f) { return static_cast<int>(f); };
    // Two seconds at two pictures per second give four pictures, numbered 0 to 3 with one digit.
    // The animated formats put all four into a single file, so their rows name just one.
    const std::vector<std::string> jpgs{"clip0.jpg", "clip1.jpg", "clip2.jpg", "clip3.jpg"};
    const std::vector<std::string> bmps{"clip0.bmp", "clip1.bmp", "clip2.bmp", "clip3.bmp"};
    const std::vector<std::string> gifs{"clip0.gif", "clip1.gif", "clip2.gif", "clip3.gif"};
    const std::vector<std::string> tgas{"clip0.tga", "clip1.tga", "clip2.tga", "clip3.tga"};
    const std::vector<std::string> tifs{"clip0.tif", "clip1.tif", "clip2.tif", "clip3.tif"};
    const std::vector<std::string> pcxs{"clip0.pcx", "clip1.pcx", "clip2.pcx", "clip3.pcx"};
    const std::vector<std::string> pngs{"clip0.png", "clip1.png", "clip2.png", "clip3.png"};
    const std::vector<std::string> icos{"clip0.ico", "clip1.ico", "clip2.ico", "clip3.ico"};
    const std::vector<std::string> webps{"clip0.webp", "clip1.webp", "clip2.webp", "clip3.webp"};
    const std::vector<std::string> avifs{"clip0.avif", "clip1.avif", "clip2.avif", "clip3.avif"};
    const std::vector<std::string> jxls{"clip0.jxl", "clip1.jxl", "clip2.jxl", "clip3.jxl"};
    // Effect names come in several letter cases here, such as "emboss", "Invert" and
    // "BLACK/WHITE", so a parser that minds the case fails. Some options do not map one to one: a
    // JPEG XL distance of 0 must set the lossless flag, and a quality of 95 must arrive as the
    // distance JxlDistanceForQuality gives for it.
    const std::vector<Case> cases{
        {{"-f", "jpg", "--jpeg-quality", "40", "--effect", "emboss"},
         [&](run::RunSettings& s) { s.Picture.JpegQuality = 40; s.Effect = PictureEffect::Emboss; }, jpgs},
        {{"-f", "bmp"}, [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Bmp); }, bmps},
        {{"-f", "bmp", "--bmp-colors", "bw-dither"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Bmp); s.Picture.Bmp = BmpColors::BlackWhiteDithered; }, bmps},
        {{"-f", "bmp", "--bmp-colors", "16", "--effect", "BLACK/WHITE"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Bmp); s.Picture.Bmp = BmpColors::Colors16; s.Effect = PictureEffect::BlackWhite; }, bmps},
        {{"-f", "bmp", "--bmp-colors", "256"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Bmp); s.Picture.Bmp = BmpColors::Colors256; }, bmps},
        {{"-f", "animated-gif"}, [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::AnimatedGif); }, {"clip.gif"}},
        {{"-f", "animated-gif", "--gif-quality", "web216", "--no-dither", "--gif-delay", "0.25"},
         [&](run::RunSettings& s) {
             s.Picture.FormatIndex = format(OutputFormat::AnimatedGif);
             s.Picture.Gif = GifQuality::Web216;
             s.Picture.GifDither = false;
             // The option is named for GIF, but the delay it sets is shared: the animated WebP and
             // APNG rows below use --gif-delay for this same field.
             s.Picture.AniDelaySeconds = 0.25;
         }, {"clip.gif"}},
        {{"-f", "animated-gif", "--gif-quality", "mono", "--size", "40x30"},
         [&](run::RunSettings& s) {
             s.Picture.FormatIndex = format(OutputFormat::AnimatedGif);
             s.Picture.Gif = GifQuality::Monochrome;
             // The arguments give a size but no --interpolation, so this row also fixes Sharpen as
             // the method the command line falls back on when it resizes.
             s.Size = {false, 40, 30, Interpolation::Sharpen};
         }, {"clip.gif"}},
        {{"-f", "still-gif", "--effect", "blue"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::StillGif); s.Effect = PictureEffect::Blue; }, gifs},
        {{"-f", "tga", "--tga-colors", "256", "--tga-compress"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Tga); s.Picture.Tga = TgaColors::Colors256; s.Picture.TgaCompressed = true; }, tgas},
        {{"-f", "tga", "--tga-colors", "mono"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Tga); s.Picture.Tga = TgaColors::Monochrome; }, tgas},
        {{"-f", "tif", "--tif-compression", "lzw"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Tiff); s.Picture.TiffCompress = TiffCompression::Lzw; }, tifs},
        {{"-f", "tif", "--tif-colors", "mono", "--tif-compression", "zip"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Tiff); s.Picture.Tiff = TiffColors::Monochrome; s.Picture.TiffCompress = TiffCompression::Zip; }, tifs},
        {{"-f", "tif", "--tif-colors", "256", "--tif-compression", "lzw"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Tiff); s.Picture.Tiff = TiffColors::Colors256; s.Picture.TiffCompress = TiffCompression::Lzw; }, tifs},
        {{"-f", "tif", "--tif-compression", "jpeg"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Tiff); s.Picture.TiffCompress = TiffCompression::Jpeg; }, tifs},
        {{"-f", "pcx", "--effect", "Invert"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Pcx); s.Effect = PictureEffect::Invert; }, pcxs},
        {{"-f", "png", "--size", "80x60", "--interpolation", "smooth", "--effect", "brighten"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Png); s.Size = {false, 80, 60, Interpolation::Smooth}; s.Effect = PictureEffect::Brighten; }, pngs},
        {{"-f", "png", "--effect", "NOISE"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Png); s.Effect = PictureEffect::Noise; }, pngs, false},
        {{"-f", "png", "--size", "100x50", "--interpolation", "sawtooth", "--effect", "grayscale"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Png); s.Size = {false, 100, 50, Interpolation::Sawtooth}; s.Effect = PictureEffect::GrayScale; }, pngs},
        {{"-f", "ico", "--ico-size", "16", "--ico-colors", "16"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Ico); s.Picture.IcoSize = 16; s.Picture.Ico = IcoColors::Colors16; }, icos},
        {{"-f", "ico", "--ico-size", "64", "--ico-colors", "16m", "--ico-transparent", "ffffff"},
         [&](run::RunSettings& s) {
             s.Picture.FormatIndex = format(OutputFormat::Ico);
             s.Picture.IcoSize = 64;
             // The option's value "16m" stands for the 32-bit icon format, whereas "16" in the row
             // before selects a palette of 16 colours.
             s.Picture.Ico = IcoColors::TrueColor32;
             s.Picture.IcoTransparent = true;
             // The option takes the colour as six hexadecimal digits without a prefix; a colour
             // word such as "white" is refused in WrongValuesAreRefusedBeforeAnyWork.
             s.Picture.IcoTransparentRgb = 0xFFFFFF;
         }, icos},
        {{"-f", "webp", "--webp-quality", "70"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Webp); s.Picture.WebpQuality = 70; }, webps},
        {{"-f", "webp", "--lossless"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Webp); s.Picture.WebpLossless = true; }, webps},
        {{"-f", "avif", "--avif-quality", "50", "--avif-speed", "9"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Avif); s.Picture.AvifQuality = 50; s.Picture.AvifSpeed = 9; }, avifs},
        {{"-f", "jxl", "--jxl-distance", "2.5", "--jxl-effort", "3"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Jxl); s.Picture.JxlDistance = 2.5; s.Picture.JxlEffort = 3; }, jxls},
        {{"-f", "jxl", "--jxl-quality", "95", "--jxl-effort", "2"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Jxl); s.Picture.JxlDistance = imaging::JxlDistanceForQuality(95); s.Picture.JxlEffort = 2; }, jxls},
        {{"-f", "jxl", "--jxl-distance", "0", "--jxl-effort", "1"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Jxl); s.Picture.JxlLossless = true; s.Picture.JxlEffort = 1; }, jxls},
        {{"-f", "animated-webp", "--webp-quality", "60", "--gif-delay", "0.25"},
         [&](run::RunSettings& s) {
             s.Picture.FormatIndex = format(OutputFormat::AnimatedWebp);
             // The same --webp-quality fills WebpQuality for still pictures and
             // AnimatedWebpQuality here. --lossless is split between two fields in the same way,
             // so the chosen format decides which one is set.
             s.Picture.AnimatedWebpQuality = 60;
             s.Picture.AniDelaySeconds = 0.25;
         }, {"clip.webp"}},
        {{"-f", "animated-webp", "--lossless"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::AnimatedWebp); s.Picture.AnimatedWebpLossless = true; }, {"clip.webp"}},
        {{"-f", "apng", "--gif-delay", "0.5"},
         [&](run::RunSettings& s) { s.Picture.FormatIndex = format(OutputFormat::Apng); s.Picture.AniDelaySeconds = 0.5; }, {"clip.png"}},
    };
    for (const Case& c : cases) {
        // Many rows begin with the same format, so the label joins all the arguments to tell in a
        // failure which row it was.
        std::string label;
        for (const std::string& argument : c.Arguments) {
            label += argument + " ";
        }
        // Without this, the pictures of the previous row would still be there: equal names would
        // be skipped, as standard input is no terminal, and other names would spoil the list.
        fs::remove_all(Pics());
        std::vector<std::string> arguments = c.Arguments;
        arguments.insert(arguments.end(), {"-r", "2"});
        const CliResult result = Cli(arguments);
        ASSERT_EQ(result.ExitCode, 0) << label << result.Err;
        const Files written = FilesIn(Pics());
        EXPECT_EQ(Names(written), c.Expected) << label;
        // The rate is set before the row's own choices, matching the "-r 2" appended to the
        // arguments above. If the two differed, even the number of pictures would not agree.
        const Files expected = EngineFiles([&](run::RunSettings& s) {
            s.Rate = run::PictureRate(2);
            c.Choose(s);
        });
        if (c.SameBytes) {
            // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print the bytes of
            // every picture when it fails.
            EXPECT_TRUE(written == expected) << label;
        } else {
            EXPECT_EQ(Names(written), Names(expected)) << label;
            // Equal bytes would mean that the noise repeats or was never applied, so here a match
            // is the failure. The names must still agree.
            EXPECT_FALSE(written == expected) << label << "noise is drawn afresh in every run";
        }
    }
}

// Clock texts are read as the time dialog reads them: no field is limited to 59.
TEST_F(CliTest, ClockFieldsAreNotLimitedTo59)
{
    // A hundred seconds in two pictures: the second lasts 99 s.
    video_ = folder_.File("long.mp4");
    // The first picture lasts 1 s at the rate of 1, and the last is stretched to 99 s, which makes
    // 100 s from just two frames.
    testsupport::WriteClip(video_, {.RateNum = 1, .FrameCount = 2, .LastFrameDurationUs = 99'000'000});
    // "00:00:90" is 90 s and "00:01:40" is 100 s, exactly the end of the clip. The window of 10 s
    // at 0.1 per second holds one picture, and 90 s lies within the second frame, index 1.
    const CliResult result = Cli({"-r", "0.1", "--start", "00:00:90", "--end", "00:01:40", "-f", "png", "--json"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(JsonOf(result.Out).value("pictures_written").toInt(), 1);
    EXPECT_EQ(FrameIndexInFile(Pics() / "long0.png"), 1);
}

// Rates and windows: the count, the names and the frame each picture holds, on the seeking path
// (0.3 per second and fewer) and on the decoding-forward path.
TEST_F(CliTest, RatesAndWindowsTakeTheFirstFrameAtOrAfterEachTime)
{
    MakeClip(10);
    // Rate and StartSeconds repeat the arguments as numbers, from which the loop works out the
    // expected frames; both must be changed together. Digits is the width of the number in the
    // file names.
    struct Case {
        std::vector<std::string> Arguments;
        double Rate;
        double StartSeconds;
        int Pictures;
        int Digits;
    };
    // The count is the window's length times the rate, rounded to the nearest whole number: 9.7 s
    // at 0.3 is 2.91, so 3. The half in 2.5 goes down to 2. The width of the names follows the
    // count and not the highest number: 10 pictures are clip00 to clip09.
    const std::vector<Case> cases{
        {{"-r", "0.3", "--start", "0.3"}, 0.3, 0.3, 3, 1},                          // 2.91 -> 3, seeking
        {{"--rate=2.5", "--start", "00:00:00.4", "--end", "2.4"}, 2.5, 0.4, 5, 1},
        {{"-r", "12", "--start", "9.5", "--end", "00:00:10"}, 12, 9.5, 6, 1},     // to the very end
        {{"-r", "0.5", "--start", "1", "--end", "6"}, 0.5, 1.0, 2, 1},             // 2.5 -> 2
        {{"-r", "1.1", "--start", "00:00:01", "--end", "00:00:10"}, 1.1, 1.0, 10, 2}, // 9.9 -> 10: two digits
    };
    for (const Case& c : cases) {
        fs::remove_all(Pics());
        std::vector<std::string> arguments = c.Arguments;
        arguments.insert(arguments.end(), {"-f", "png", "--json"});
        const CliResult result = Cli(arguments);
        ASSERT_EQ(result.ExitCode, 0) << c.Arguments[1] << result.Err;
        const Files written = FilesIn(Pics());
        ASSERT_EQ(static_cast<int>(written.size()), c.Pictures) << c.Arguments[1];
        // The step is rounded to whole microseconds once and then multiplied, so the rounding adds
        // up from picture to picture: at 1.1 per second it is 909'091 us, not 909'090.9.
        const std::int64_t stepUs = std::llround(1e6 / c.Rate);
        for (int j = 0; j < c.Pictures; ++j) {
            std::string number = std::to_string(j);
            // Pads with zeros on the left, so 3 becomes "03" where two digits are wanted. The
            // subtraction is unsigned and needs Digits to be at least the length of the number,
            // which holds for each row.
            number.insert(0, static_cast<std::size_t>(c.Digits) - number.size(), '0');
            const std::int64_t timeUs = std::llround(c.StartSeconds * 1e6) + j * stepUs;
            // The first frame at or after the time is the time in frames, rounded up: 0.3 s is 7.5
            // frames, so frame 8. The tiny amount taken off first keeps a time that falls exactly
            // on a frame from moving to the next one through a floating-point error.
            const int frame = static_cast<int>(std::ceil(static_cast<double>(timeUs) * 25.0 / 1e6 - 1e-9));
            // Ten seconds at 25 frames per second end with frame 249, so no expectation may go
            // beyond it.
            EXPECT_EQ(FrameIndexInFile(Pics() / ("clip" + number + ".png")), std::min(frame, 249))
                << c.Arguments[1] << " picture " << j;
        }
        EXPECT_EQ(JsonOf(result.Out).value("pictures_written").toInt(), c.Pictures);
    }
}

// Goes through the refusals in one table: status 1 for the command line, 2 for a video that cannot
// be loaded, 3 for an output folder that cannot be used. Apart from the status, each row must name
// its reason and leave no output folder behind.
TEST_F(CliTest, WrongValuesAreRefusedBeforeAnyWork)
{
    MakeClip(4);
    const fs::path notAFolder = folder_.File("file.txt");
    WriteBytes(notAFolder, "x");
    // A file that exists but holds one byte repeated, so that loading fails on its content. The
    // row with missing.mp4 covers the file that is not there.
    WriteBytes(folder_.File("noise.mp4"), std::string(4096, '\x5a'));
    struct Case {
        std::vector<std::string> Arguments; // the clip is added when `WithVideo`
        bool WithVideo;
        int ExitCode;
        // All of these texts must occur in the error output, in any order. They are fragments, so
        // the wording around them is free.
        std::vector<std::string> Messages;
    };
    // The time dialog's text, each of its lines under the program's name.
    const std::string timeError = "velmora-cli: Time Error: It may cause by the reasons below.\n"
                                  "velmora-cli: 1. Incorrect time format.\n"
                                  "velmora-cli: 2. Start point shouldn't be longer than End point.";
    // The clip lasts 4 s, so "4.000001" is past its end by a single microsecond, and a window from
    // 3 to 3 is refused as empty. The bare "-r" gets no video, because the path would be taken as
    // its value. TIFF with JPEG appears with its options in both orders, since the outcome must
    // not depend on which is read first. The files one.mp4 and two.mp4 are never made: status 1
    // instead of 2 shows that the refusal comes before they are opened.
    const std::vector<Case> cases{
        {{}, false, 1, {"no video given"}},
        {{"--frobnicate"}, true, 1, {"unknown option"}},
        {{"-f", "heic"}, true, 1, {"--format", "heic"}},
        {{"-f", "webp", "--webp-quality", "0"}, true, 1, {"--webp-quality", "1 to 100"}},
        {{"-f", "avif", "--avif-quality", "101"}, true, 1, {"--avif-quality", "1 to 100"}},
        {{"-f", "avif", "--avif-speed", "11"}, true, 1, {"--avif-speed", "0 to 10"}},
        {{"-f", "jxl", "--jxl-distance", "0.05"}, true, 1, {"--jxl-distance", "0.1 to 25"}},
        {{"-f", "jxl", "--jxl-distance", "26"}, true, 1, {"--jxl-distance"}},
        {{"-f", "jxl", "--jxl-quality", "0"}, true, 1, {"--jxl-quality", "1 to 100"}},
        {{"-f", "jxl", "--jxl-effort", "10"}, true, 1, {"--jxl-effort", "1 to 9"}},
        {{"-r", "0"}, true, 1, {"--rate"}},
        {{"-r", "1,5"}, true, 1, {"--rate"}},
        {{"-r", "-2"}, true, 1, {"--rate", "-2"}},
        {{"-r"}, false, 1, {"--rate needs a value"}},
        {{"--jpeg-quality", "101"}, true, 1, {"--jpeg-quality", "1 to 100"}},
        {{"--size", "0x10"}, true, 1, {"--size"}},
        {{"--size", "640"}, true, 1, {"--size"}},
        {{"--effect", "Sepia"}, true, 1, {"--effect", "Black/White"}},
        {{"--ico-size", "48"}, true, 1, {"--ico-size"}},
        {{"--ico-transparent", "white"}, true, 1, {"--ico-transparent"}},
        {{"--gif-quality", "win255"}, true, 1, {"--gif-quality"}},
        {{"--gif-delay", "abc"}, true, 1, {"--gif-delay"}},
        {{"-f", "tif", "--tif-colors", "256", "--tif-compression", "jpeg"}, true, 1, {"needs --tif-colors 24"}},
        {{"--tif-compression", "jpeg", "--tif-colors", "mono"}, true, 1, {"JPEG compression needs 24-Bit True Color"}},
        {{"--overwrite", "ask"}, true, 1, {"--overwrite ask needs a terminal"}},
        {{"--start", "1:2"}, true, 1, {timeError, "--start"}},
        {{"--start", "00:00:61"}, true, 1, {timeError, "past the end"}},
        {{"--end", "00:00:-1"}, true, 1, {timeError, "--end", "not a time"}},
        {{"--end", "00:00:4"}, true, 1, {timeError, "not a time"}},
        {{"--end", "00:00:05"}, true, 1, {timeError, "past the end"}},
        {{"--start", "4.000001"}, true, 1, {timeError, "past the end"}},
        {{"--start", "3", "--end", "3"}, true, 1, {timeError, "after its start"}},
        {{"--start", "00:00:03", "--end", "2.5"}, true, 1, {timeError}},
        // Several videos are a run of many now; a probe or a capture still takes one.
        {{"--probe", "one.mp4", "two.mp4"}, false, 1, {"--probe takes one video at a time"}},
        {{"--capture", "1", "--save", "x.png", "one.mp4", "two.mp4"}, false, 1, {"one video at a time"}},
        {{folder_.File("missing.mp4").string()}, false, 2, {"Fail to recognize the video format!", "missing.mp4"}},
        {{folder_.File("noise.mp4").string()}, false, 2, {"Fail to recognize the video format!"}},
        {{"-o", ""}, true, 3, {"Please select output folder!"}},
        {{"-o", folder_.File("nowhere").string()}, true, 3, {"Error! current path is disabled!", "does not exist"}},
        {{"-o", notAFolder.string()}, true, 3, {"Error! current path is disabled!", "is not a folder"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.Arguments;
        if (c.WithVideo) {
            arguments.push_back(video_.string());
        }
        CliLaunch launch;
        launch.Arguments = arguments;
        // Most rows give no -o, so a run that went ahead by mistake would write under the working
        // folder. With out_ as that folder, the check of Pics() below would see it.
        launch.WorkingFolder = out_;
        const CliResult result = RunCli(launch, folder_.Path());
        // The first row has no arguments at all, and front() may not be called on an empty vector.
        const std::string label = arguments.empty() ? "(none)" : arguments.front();
        EXPECT_EQ(result.ExitCode, c.ExitCode) << label << "\n" << result.Err;
        for (const std::string& message : c.Messages) {
            EXPECT_NE(result.Err.find(message), std::string::npos) << label << "\n" << result.Err;
        }
        // Nothing clears the folder between rows, so a row that creates it makes all later rows
        // fail here too; the first failure is the one to look at.
        EXPECT_FALSE(fs::exists(Pics())) << label;
    }

    // OutputPics cannot be made: a file stands in its place.
    WriteBytes(Pics(), "not a folder");
    const CliResult blocked = Cli({});
    EXPECT_EQ(blocked.ExitCode, 3);
    EXPECT_NE(blocked.Err.find("Error! current path is disabled!"), std::string::npos) << blocked.Err;
    // The file in the way must keep its content: the program may neither delete nor overwrite it
    // to make room for its folder.
    EXPECT_EQ(ReadBytes(Pics()), "not a folder");
}

// Each case starts from four old files and checks what became of each, the two counts in the
// summary, the message and the status. The answer comes from --overwrite, or from lines typed on a
// terminal when the program asks.
TEST_F(CliTest, OverwriteAnswersFromTheOptionAndTheTerminal)
{
    MakeClip(4);
    ASSERT_EQ(Cli({"-f", "png"}).ExitCode, 0);
    // These bytes are the reference for a replaced picture: the cases use the same clip and
    // format, so a rewritten file must equal its first version.
    const Files fresh = FilesIn(Pics());
    ASSERT_EQ(fresh.size(), 4u);
    // Run before each case, since the case before may have replaced some files. The name within
    // the content makes each old file different from the others.
    const auto makeOld = [&] {
        for (const auto& [name, unused] : fresh) {
            WriteBytes(Pics() / name, "old " + name);
        }
    };
    // Gives one letter per file in the order of the names, so "onoo" says that only clip1.png was
    // replaced. A file that is neither old nor fresh, such as a half-written one, shows as "?",
    // and a name missing from the first run makes at() throw.
    const auto state = [&] {
        std::string marks; // "o" for an old file, "n" for a fresh picture, per number
        for (const auto& [name, bytes] : FilesIn(Pics())) {
            marks += bytes == "old " + name ? 'o' : bytes == fresh.at(name) ? 'n' : '?';
        }
        return marks;
    };
    struct Case {
        std::vector<std::string> Arguments;
        const char* Typed; // answers on a terminal; nullptr: standard input is no terminal
        const char* Marks;
        int Written;
        int Skipped;
        // An empty text is found in any output, so the rows that leave it empty ask nothing of the
        // messages.
        const char* Message;
        int Status; // 5: stopped by cancel
    };
    // With "s", "r", "c" the first file is kept, the second replaced and the run stopped at the
    // third: "onoo", one written, two skipped. The file at which the run is cancelled thus counts
    // as skipped, also with "--overwrite cancel". In the next row "maybe" is asked again, the
    // capital "S" counts as skip, and "a" replaces all the rest.
    const std::vector<Case> cases{
        {{}, nullptr, "oooo", 0, 4, "4 pictures skipped: they exist", 0}, // default without terminal: skip
        {{"--overwrite", "skip"}, nullptr, "oooo", 0, 4, "", 0},
        {{"--overwrite", "replace"}, nullptr, "nnnn", 4, 0, "", 0},
        {{"--overwrite", "cancel"}, nullptr, "oooo", 0, 1, "stopped at the existing file clip0.png", 5},
        {{}, "s\nr\nc\n", "onoo", 1, 2, "already exist,overwrite currently file?", 5}, // default on a terminal: ask
        {{"--overwrite", "ask"}, "maybe\nS\na\n", "onnn", 3, 1, "Please answer r, a, s or c.", 0},
        {{"--overwrite", "ask"}, "r\n", "nooo", 1, 3, "3 pictures skipped: they exist", 0}, // end of input: skip, as a closed question
    };
    for (const Case& c : cases) {
        makeOld();
        CliLaunch launch;
        launch.Arguments = {"-o", out_.string(), "-f", "png", "--json"};
        // The case's options go before the video path, which is added last.
        launch.Arguments.insert(launch.Arguments.end(), c.Arguments.begin(), c.Arguments.end());
        launch.Arguments.push_back(video_.string());
        if (c.Typed != nullptr) {
            launch.StdinIsTerminal = true;
            // The answers, then the end of input (Ctrl-D on an empty line).
            launch.TerminalInput = std::string(c.Typed) + "\x04";
        }
        const CliResult result = RunCli(launch, folder_.Path());
        const std::string label = c.Typed != nullptr ? c.Typed : (c.Arguments.empty() ? "default" : c.Arguments[1]);
        EXPECT_EQ(result.ExitCode, c.Status) << label << result.Err;
        EXPECT_EQ(state(), c.Marks) << label;
        const QJsonObject summary = JsonOf(result.Out);
        EXPECT_EQ(summary.value("pictures_written").toInt(), c.Written) << label;
        EXPECT_EQ(summary.value("skipped").toInt(), c.Skipped) << label;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << label << result.Err;
    }
}

// Guards against reusing the shortened name of the overwrite question in the cancel message, where
// the user needs the full one.
TEST_F(CliTest, CancelNamesTheWholeFileWhenItsNameIsLong)
{
    const std::string base(45, 'v'); // longer than the 40 characters an overwrite question shows
    MakeClip(1, base + ".mp4");
    ASSERT_EQ(Cli({"-f", "png"}).ExitCode, 0);
    const CliResult result = Cli({"-f", "png", "--overwrite", "cancel"});
    EXPECT_EQ(result.ExitCode, 5) << result.Err;
    // The line break belongs to the searched text: it shows that the message ends with the full
    // name. The base of 45 characters and "0.png" make 50, more than the question would show.
    EXPECT_NE(result.Err.find("stopped at the existing file " + base + "0.png\n"), std::string::npos) << result.Err;
}

// Covers both directions in which a locale can do harm: reading the options and working out the
// delay stored in the GIF.
TEST_F(CliTest, NumbersKeepTheirMeaningInAGermanLocale)
{
    MakeClip(4);
    CliLaunch launch;
    launch.Arguments = {"-o", out_.string(), "-f", "animated-gif", "-r", "0.5", "--gif-delay", "0.5", "--json",
                        video_.string()};
    // German writes a decimal comma, so a parser that follows the locale would stop at the point
    // and read "0.5" as 0. LC_ALL outranks the other locale variables, including LANG.
    launch.Env = {{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}};
    const CliResult result = RunCli(launch, folder_.Path());
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(JsonOf(result.Out).value("pictures_written").toInt(), 2); // 0.5 per second over 4 s

    // Every frame of the GIF carries the delay of 0.5 s: 50 hundredths in its graphic control block.
    const std::string gif = ReadBytes(Pics() / "clip.gif");
    int frames = 0;
    // Walks through the graphic control blocks by their first three bytes. A byte of flags
    // follows, then the delay in two bytes, low byte first, at offsets 4 and 5.
    for (std::size_t at = gif.find("\x21\xF9\x04"); at != std::string::npos; at = gif.find("\x21\xF9\x04", at + 1)) {
        ASSERT_LT(at + 5, gif.size());
        // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
        // become negative and spoil the sum. For 50 the bytes are 50 and 0.
        const int delay = static_cast<unsigned char>(gif[at + 4]) | (static_cast<unsigned char>(gif[at + 5]) << 8);
        EXPECT_EQ(delay, 50);
        ++frames;
    }
    // Also keeps the loop honest: if no block were found, the checks within it would never run.
    EXPECT_EQ(frames, 2);
}

// Runs the same command twice with standard error on a terminal, so that --quiet alone accounts
// for the missing progress. The case without a terminal is checked in
// DefaultsWriteOneJpegPerSecondIntoTheCurrentFolder.
TEST_F(CliTest, ProgressGoesToATerminalOnlyAndQuietSilencesIt)
{
    MakeClip(4);
    CliLaunch launch;
    launch.Arguments = {"-o", out_.string(), "-f", "bmp", video_.string()};
    launch.StderrIsTerminal = true;
    const CliResult shown = RunCli(launch, folder_.Path());
    ASSERT_EQ(shown.ExitCode, 0) << shown.Err;
    EXPECT_NE(shown.Err.find("100 %"), std::string::npos) << shown.Err;
    EXPECT_NE(shown.Err.find("4/4 pictures"), std::string::npos) << shown.Err;

    // The second run must write its own files: with the old ones in place they would be skipped,
    // and the count at the end would prove nothing.
    fs::remove_all(Pics());
    launch.Arguments.insert(launch.Arguments.begin(), "--quiet");
    const CliResult quiet = RunCli(launch, folder_.Path());
    ASSERT_EQ(quiet.ExitCode, 0);
    // The progress line carries a percent sign, so its absence stands for the whole line, whatever
    // numbers it would have shown.
    EXPECT_EQ(quiet.Err.find('%'), std::string::npos) << quiet.Err;
    EXPECT_EQ(FilesIn(Pics()).size(), 4u);
}

TEST_F(CliTest, APictureThatCannotBeWrittenFailsTheRunButNotTheOthers)
{
    MakeClip(4);
    fs::create_directories(Pics() / "clip1.png"); // a folder where a picture should go
    // With "replace" the program does not skip the name that is taken but tries to write it, and
    // fails because a folder cannot be replaced by a picture.
    const CliResult result = Cli({"-f", "png", "--overwrite", "replace", "--json"});
    EXPECT_EQ(result.ExitCode, 4) << result.Err;
    EXPECT_NE(result.Err.find("1 of 4 pictures could not be written"), std::string::npos) << result.Err;
    // The listing holds clip1.png as well, because the folder of that name is still there; the
    // next check makes sure that it is a folder and not a picture.
    EXPECT_EQ(Names(FilesIn(Pics())), (std::vector<std::string>{"clip0.png", "clip1.png", "clip2.png", "clip3.png"}));
    EXPECT_TRUE(fs::is_directory(Pics() / "clip1.png"));
    // Shows that the pictures after the failed one keep their number and time: the fourth holds
    // frame 75, as if nothing had gone wrong.
    EXPECT_EQ(FrameIndexInFile(Pics() / "clip3.png"), 75);
    EXPECT_EQ(JsonOf(result.Out).value("pictures_written").toInt(), 3);
}

// An interrupted run must still end in order: finished pictures stay, nothing partial is left, and
// the JSON summary is printed with the true count.
TEST_F(CliTest, CtrlCDuringTheRunKeepsTheWholePicturesAndExits130)
{
    MakeClip(40);
    CliLaunch launch;
    // Forty seconds at 25 per second are 1000 pictures, which leaves time to interrupt the run
    // while it is writing.
    launch.Arguments = {"-o", out_.string(), "-f", "png", "-r", "25", "--json", video_.string()};
    launch.WhileRunning = [&](pid_t child) {
        // The signal waits for two files, so it arrives when writing is under way and not during
        // start-up. A failed ASSERT_TRUE leaves only this function: no signal is sent, the child
        // runs to its end, and the status check below fails.
        ASSERT_TRUE(WaitFor([&] { return FilesIn(Pics()).size() >= 2; }));
        ::kill(child, SIGINT);
    };
    const CliResult result = RunCli(launch, folder_.Path());
    EXPECT_EQ(result.ExitCode, 130) << result.Err;
    const Files written = FilesIn(Pics());
    EXPECT_GE(written.size(), 2u);
    // Fewer than all 1000 pictures shows that the signal really cut the run short.
    EXPECT_LT(written.size(), 1000u);
    EXPECT_TRUE(OnlyWholePictureNames(written, ".png")) << "a temporary or partial file was left";
    EXPECT_EQ(JsonOf(result.Out).value("pictures_written").toInt(), static_cast<int>(written.size()));
    // The numbers are padded to four digits, so the order of the names is the order of the
    // pictures, and the last name is the latest picture written.
    const std::string last = Names(written).back();
    // Skips the four letters of "clip" and takes the four digits. At 25 pictures per second each
    // frame gives one picture, so this number is also the frame index. Reading that frame back
    // shows that the last file is complete.
    const int number = std::stoi(last.substr(4, 4));
    EXPECT_EQ(FrameIndexInFile(Pics() / last), number);
}

TEST_F(CliTest, CtrlCAtTheOverwriteQuestionStopsWithoutTouchingTheFile)
{
    MakeClip(4);
    fs::create_directory(Pics());
    // Only the third picture exists beforehand, so the run writes two without asking and then
    // stops at the question.
    WriteBytes(Pics() / "clip2.png", "old");
    CliLaunch launch;
    launch.Arguments = {"-o", out_.string(), "-f", "png", "--overwrite", "ask", video_.string()};
    // Needed for the question to be asked at all: without a terminal on standard input,
    // "--overwrite ask" is refused with status 1.
    launch.StdinIsTerminal = true;
    // Standard error goes to a file, because the test has to read the question while the child is
    // still running.
    launch.ErrFile = folder_.File("question.txt");
    launch.WhileRunning = [&](pid_t child) {
        // Nothing is typed, so the child waits at the question for its answer.
        ASSERT_TRUE(WaitFor([&] { return ReadBytes(launch.ErrFile).find("already exist") != std::string::npos; }));
        ::kill(child, SIGINT);
    };
    const CliResult result = RunCli(launch, folder_.Path());
    EXPECT_EQ(result.ExitCode, 130) << result.Err;
    // There is no clip3.png: the interrupt ends the whole run and does not count as an answer of
    // "skip", after which the fourth picture would have been written.
    EXPECT_EQ(Names(FilesIn(Pics())), (std::vector<std::string>{"clip0.png", "clip1.png", "clip2.png"}));
    EXPECT_EQ(ReadBytes(Pics() / "clip2.png"), "old");
    EXPECT_EQ(FrameIndexInFile(Pics() / "clip1.png"), 25);
}

// The win256 quality names its file differently from the other animated GIFs, and its result must
// still equal the engine's for the same rate and effect.
TEST_F(CliTest, Windows256ColoursWritesTheEnginesGifThroughTheEncoder)
{
    MakeClip(2);
    const CliResult result = Cli({"-f", "animated-gif", "--gif-quality", "win256", "-r", "5", "--effect", "invert"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const Files engine = EngineFiles([](run::RunSettings& s) {
        s.Picture.FormatIndex = static_cast<int>(imaging::OutputFormat::AnimatedGif);
        s.Picture.Gif = imaging::GifQuality::Windows256;
        s.Rate = run::PictureRate(5);
        s.Effect = PictureEffect::Invert;
    });
    // The video's extension stays in the name here, clip.mp4.gif, where the other GIF qualities
    // give clip.gif. Checking the engine's list first also fixes the name for the comparison that
    // follows.
    ASSERT_EQ(Names(engine), std::vector<std::string>{"clip.mp4.gif"});
    EXPECT_EQ(FilesIn(Pics()), engine);
}

// Still pictures, the ordinary animated GIF and the win256 GIF must agree: an empty window is a
// success with a message, and no file is written.
TEST_F(CliTest, AWindowWithoutPicturesEndsTheSameWayOnEveryPath)
{
    MakeClip(2);
    const std::vector<std::vector<std::string>> paths = {
        {"-f", "png"}, {"-f", "animated-gif"}, {"-f", "animated-gif", "--gif-quality", "win256"}};
    // Taken by value, since the common options are appended to the list.
    for (std::vector<std::string> arguments : paths) {
        SCOPED_TRACE(arguments.back());
        // From 1 s to 1.4 s at one picture per second gives 0.4 of a picture, which rounds to
        // none. The window itself is valid, which is why the status is 0 and not 1.
        arguments.insert(arguments.end(), {"-r", "1", "--start", "1", "--end", "1.4", "--json"});
        const CliResult result = Cli(arguments);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_NE(result.Err.find("the time window holds no picture at this rate; nothing was written"),
                  std::string::npos)
            << result.Err;
        // The default of -1 makes a missing or non-numeric field fail; a plain toInt() would
        // return 0 and pass.
        EXPECT_EQ(JsonOf(result.Out).value("pictures_written").toInt(-1), 0);
        EXPECT_EQ(FilesIn(Pics()), Files{});
    }
}

// Limits that belong to the win256 encoder alone are checked ahead of the run, with status 1 like
// any wrong option.
TEST_F(CliTest, WhatTheGifEncoderCannotTakeIsRefusedBeforeTheRun)
{
    MakeClip(1);
    // Each reason starts with the short name of the option to blame, -r or -s, even where the long
    // one was given, as with --size.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"-r", "1000"}, "option -r: a GIF shows at most 100 frames per second"},
        {{"-r", "5", "--size", "16384x16384"}, "option -s: \"16384x16384\" is larger than the GIF encoder takes"},
    };
    // The binding makes a copy, so the options common to both rows can be put in front of the
    // arguments.
    for (auto [arguments, reason] : refused) {
        SCOPED_TRACE(reason);
        arguments.insert(arguments.begin(), {"-f", "animated-gif", "--gif-quality", "win256"});
        const CliResult result = Cli(arguments);
        EXPECT_EQ(result.ExitCode, 1) << result.Err;
        EXPECT_NE(result.Err.find("velmora-cli: the \"win256\" animated GIF cannot be written: " + reason),
                  std::string::npos)
            << result.Err;
        // The refusal comes before the output folder is made, so a wrong choice leaves no trace.
        EXPECT_FALSE(fs::exists(Pics()));
    }
    // The fastest rate a GIF shows is written, with every picture counted.
    const CliResult fastest = Cli({"-f", "animated-gif", "--gif-quality", "win256", "-r", "100", "--end", "0.2", "--json"});
    ASSERT_EQ(fastest.ExitCode, 0) << fastest.Err;
    // At 100 per second, 0.2 s holds 20 pictures, though the clip has only 5 frames in that time;
    // repeated frames count too. Each is shown for one hundredth of a second, the smallest step of
    // a GIF delay.
    EXPECT_EQ(JsonOf(fastest.Out).value("pictures_written").toInt(), 20);
    EXPECT_EQ(Names(FilesIn(Pics())), std::vector<std::string>{"clip.mp4.gif"});
}

// The GIF is built under a temporary name, so an interrupt must remove that file as well as
// prevent the final one.
TEST_F(CliTest, CtrlCStopsTheEncoderAndLeavesNoGif)
{
    MakeClip(30);
    CliLaunch launch;
    // Thirty seconds at 25 per second are 750 pictures, each blurred, which gives the test time to
    // catch the encoder at work.
    launch.Arguments = {"-o", out_.string(), "-f", "animated-gif", "--gif-quality", "win256", "-r", "25",
                        "--effect", "blur", video_.string()};
    launch.WhileRunning = [&](pid_t child) {
        // Interrupted while the worker writes the GIF under its temporary name.
        ASSERT_TRUE(WaitFor([&] {
            // The folder is listed again at each try, until a temporary name shows that encoding
            // has begun. A signal sent earlier would find nothing to clean up, and the test would
            // pass without testing the removal.
            const Files files = FilesIn(Pics());
            return std::any_of(files.begin(), files.end(),
                               [](const auto& file) { return imaging::IsTemporaryFileName(file.first); });
        }));
        ::kill(child, SIGINT);
    };
    const CliResult result = RunCli(launch, folder_.Path());
    EXPECT_EQ(result.ExitCode, 130) << result.Err;
    // Unlike a run of single pictures, which keeps what is finished, an interrupted GIF leaves
    // nothing: neither clip.mp4.gif nor its temporary file.
    EXPECT_EQ(FilesIn(Pics()), Files{});
}

} // namespace
} // namespace velmora::clitest
