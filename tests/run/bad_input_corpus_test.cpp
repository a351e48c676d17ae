// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and odd inputs, made here, through the load and a short run of three output paths: the
// program says it cannot read a file, or writes whole pictures into OutputPics and nothing
// anywhere else. The sanitizers of the test build catch any bad memory access on the way.

#include "imaging/WorkingPicture.h"
#include "media/FfmpegDecoder.h"
#include "run/FrameSource.h"
#include "run/RunEngine.h"
#include "run/run_test_host.h"
#include "support/TestClips.h"
#include "video/VideoLoader.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;
using imaging::OutputFormat;

std::string ReadAll(const fs::path& file) { return testsupport::FileBytes(file); }

void WriteAll(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The damaged copies of one good file: cut at many places, single bytes flipped in the header and
// in the payload, and 32-bit fields near the start set to 0 and to 0xFFFFFFFF.
std::vector<std::pair<std::string, std::string>> DamagedCopies(const std::string& name, const std::string& good)
{
    std::vector<std::pair<std::string, std::string>> copies;
    const std::size_t size = good.size();
    const std::size_t cuts[] = {0, 1, 8, 16, 32, 64, 128, 256, 512, size / 8, size / 4, size / 2,
                                size * 3 / 4, size * 7 / 8, size - 1};
    for (const std::size_t cut : cuts) {
        copies.emplace_back("cut" + std::to_string(cut) + "-" + name, good.substr(0, std::min(cut, size)));
    }
    std::mt19937 random(20261215u);
    for (int flip = 0; flip < 20; ++flip) {
        // Half in the first 512 bytes (headers), half anywhere after them (payload, index).
        const std::size_t headerEnd = std::min<std::size_t>(512, size);
        const std::size_t at = flip < 10 ? random() % headerEnd : headerEnd + random() % (size - headerEnd);
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
        copies.emplace_back("flip" + std::to_string(at) + "-" + name, std::move(bytes));
    }
    for (const std::size_t at : {4u, 16u, 40u, 100u}) {
        for (const char fill : {'\x00', '\xFF'}) {
            std::string bytes = good;
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, fill);
            copies.emplace_back("field" + std::to_string(at) + (fill == 0 ? "zero-" : "ones-") + name, std::move(bytes));
        }
    }
    return copies;
}

class BadInputCorpusTest : public ::testing::Test {
protected:
    testsupport::ScratchFolder folder_;

    // The inputs: at least two hundred, each a path in the corpus folder.
    std::vector<fs::path> MakeCorpus()
    {
        const fs::path corpus = folder_.File("corpus");
        fs::create_directory(corpus);
        std::vector<fs::path> inputs;
        for (const char* container : {"clip.mp4", "clip.mkv", "clip.avi", "clip.mov"}) {
            const fs::path good = folder_.File(container);
            testsupport::WriteClip(good, {.Width = 64, .Height = 48, .FrameCount = 20, .GopSize = 10});
            for (auto& [name, bytes] : DamagedCopies(container, ReadAll(good))) {
                inputs.push_back(corpus / name);
                WriteAll(inputs.back(), bytes);
            }
        }
        const std::string good = ReadAll(folder_.File("clip.mp4"));
        unsigned seed = 1;
        for (const char* extension : {".mp4", ".mkv", ".avi", ".mov", ".flv", ".webm", ".ts", ".wmv"}) {
            for (const std::size_t size : {std::size_t{100}, std::size_t{70'000}}) {
                inputs.push_back(corpus / ("random" + std::to_string(size) + extension));
                testsupport::WriteRandomBytes(inputs.back(), size, seed++);
            }
        }
        for (const char* extension : {".mp4", ".mkv", ".avi", ".mov", ".flv", ".gif"}) {
            inputs.push_back(corpus / (std::string("empty") + extension));
            WriteAll(inputs.back(), {});
        }
        inputs.push_back(corpus / "sound.wav");
        testsupport::WriteAudioOnly(inputs.back(), 1.0);
        inputs.push_back(corpus / "picture.mp4");
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(QString::fromStdString(inputs.back().string()), "PNG");
        inputs.push_back(corpus / "folder.mp4");
        fs::create_directory(inputs.back());
        inputs.push_back(corpus / "fifo.mp4");
        ::mkfifo(inputs.back().c_str(), 0600);
        inputs.push_back(corpus / "dangling.mp4");
        fs::create_symlink(corpus / "nowhere.mp4", inputs.back());
        for (const char* name : {"new\nline.mp4", "\xff\xfe-invalid.mp4", "-leading-dash.mp4"}) {
            inputs.push_back(corpus / name);
            WriteAll(inputs.back(), good);
        }
        return inputs;
    }
};

TEST_F(BadInputCorpusTest, EveryInputIsRefusedOrGivesWholePicturesInOutputPicsOnly)
{
    const std::vector<fs::path> inputs = MakeCorpus();
    ASSERT_GE(inputs.size(), 200u);
    int loaded = 0;
    int picturesChecked = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const fs::path& input = inputs[i];
        SCOPED_TRACE(input.filename().string());
        media::FfmpegDecoder decoder;
        VideoState state;
        const LoadResult result = LoadVideo(decoder, input.string(), state);
        if (!result.Ok()) {
            EXPECT_FALSE(result.Message.empty()); // said, never silent
            continue;
        }
        ++loaded;
        // The first second at most, through three output paths.
        state.EndPointUs = std::min<std::int64_t>(state.DurationUs, 1'000'000);
        RecountOutputPictures(state, 5.0);
        const fs::path out = folder_.File("out" + std::to_string(i));
        fs::create_directory(out);
        for (const OutputFormat format : {OutputFormat::Jpeg, OutputFormat::Png, OutputFormat::AnimatedGif}) {
            testsupport::RunTestHost host;
            DecoderFrameSource source(decoder, state, host);
            imaging::PictureWriter writer;
            RunEngine engine(source, state, writer, host);
            RunSettings settings;
            settings.OutputFolder = out.string() + "/";
            settings.VideoPath = input.string();
            settings.PicturesPerSecond = 5;
            settings.Picture.FormatIndex = static_cast<int>(format);
            settings.Picture.Gif = imaging::GifQuality::Web216;
            host.Answers.assign(8, OverwriteAnswer::ReplaceAll);
            engine.RUN_BUTTONClick(settings);
        }
        // Nothing beside OutputPics, and every picture in it whole.
        for (const auto& entry : fs::directory_iterator(out)) {
            EXPECT_EQ(entry.path().filename(), "OutputPics");
        }
        if (!fs::exists(out / "OutputPics")) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(out / "OutputPics")) {
            // Read from the bytes: a name that is no UTF-8 cannot pass through a QString.
            const std::string bytes = ReadAll(entry.path());
            const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
            EXPECT_FALSE(image.isNull()) << entry.path().filename().string() << " is not whole";
            ++picturesChecked;
        }
    }
    // The corpus holds good files too (the odd names, most cuts near the end): the runs were run.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(picturesChecked, 0);
    RecordProperty("inputs", static_cast<int>(inputs.size()));
    RecordProperty("loaded", loaded);
    RecordProperty("pictures", picturesChecked);
}

} // namespace
} // namespace velmora::run
