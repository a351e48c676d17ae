// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and odd inputs, made here, through the load and a short run of three output paths: the
// program says it cannot read a file, or writes whole pictures into OutputPics and nothing
// anywhere else. The sanitizers of the test build catch any bad memory access on the way.

#include "imaging/PictureWriter.h"
#include "media/FfmpegDecoder.h"
#include "run/FrameSource.h"
#include "run/RunEngine.h"
#include "run/run_test_host.h"
#include "support/BadInputs.h"
#include "support/TestClips.h"
#include "video/VideoLoader.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::run {
namespace {

namespace fs = std::filesystem;
using imaging::OutputFormat;

std::string ReadAll(const fs::path& file) { return testsupport::FileBytes(file); }

class BadInputCorpusTest : public ::testing::Test {
protected:
    testsupport::ScratchFolder folder_;

    std::vector<fs::path> MakeCorpus()
    {
        const fs::path corpus = folder_.File("corpus");
        fs::create_directory(corpus);
        return testsupport::MakeBadInputs(corpus, folder_.Path());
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
            RunSettings settings = testsupport::RunSettingsFor(out, input, 5, format);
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
